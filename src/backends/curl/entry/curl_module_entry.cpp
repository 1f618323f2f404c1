// The one symbol libveranto_curl.so exports: a new libcurl HTTP client, owned by the caller
// (delete it through platform::HttpClient), or null when it could not be made.
#include <new>

#include "backends/curl/curl_http_client.h"

extern "C" __attribute__((visibility("default"))) veranto::platform::HttpClient*
veranto_curl_module_make_client() {
  return new (std::nothrow) veranto::curl::CurlHttpClient();
}
