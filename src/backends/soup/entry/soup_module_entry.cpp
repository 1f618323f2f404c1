// The one symbol libveranto_soup.so exports: a new libsoup HTTP client, owned by the caller
// (delete it through platform::HttpClient), or null when it could not be made. Call it on
// the thread whose main context is to run the client's requests.
#include <new>

#include "backends/soup/soup_http_client.h"

extern "C" __attribute__((visibility("default"))) veranto::platform::HttpClient*
veranto_soup_module_make_client() {
  return new (std::nothrow) veranto::soup::SoupHttpClient();
}
