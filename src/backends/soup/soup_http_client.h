#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/http_client.h"

namespace veranto::soup {

struct ClientCore;

// The HTTP client on libsoup 3, the HTTP stack WebKit already maps: one session, with the
// desktop's proxy settings and TLS database, driven by asynchronous calls on the main
// context of the thread that made the client (no thread of its own).
//
//   auto http = std::make_unique<SoupHttpClient>();  // on the main thread
//   http->send(request, [](platform::HttpReply reply) { /* later, on the main thread */ });
//
// What it does with a request:
// - request.timeoutSeconds is a total deadline for the whole exchange (connect, TLS, a
//   server that trickles bytes): libsoup's own time-outs are per read, so a timer of the
//   client's cancels the exchange. A value that is not positive and finite means 60 s.
// - Method and headers go out exactly as given; libsoup adds only Host. A method or
//   header holding a control character, or a name that is not a token, is refused.
// - Only http and https. Redirects are followed up to kMaxRedirects; more end in an error.
//   A request sent over https is never redirected to plain http (the phone's platform
//   blocks plain http); one sent over http (a loopback development server) may go to either.
// - TLS certificates and host names are always verified, against the desktop's
//   certificate authorities or those of Options::certificateAuthorities.
// - Nothing is cached, so both cache policies behave alike.
//
// The reply: on success the status code and the body (empty when the server sent none).
// On a transport error the error text, the status code if a response head had arrived,
// and no body. A body above kMaxReplyBodyBytes is not read further and ends in an error.
//
// The completion runs once, on the client's thread from its main context, never from
// inside send(). Destruction cancels the requests still in flight and runs their
// completions with an error before it returns; what libsoup still holds of them goes on
// the context's next iterations, without touching the client.
class SoupHttpClient final : public platform::HttpClient {
 public:
  static constexpr int kMaxRedirects = 5;

  struct Options {
    // A PEM file of the only certificate authorities to trust; empty: the desktop's.
    std::string certificateAuthorities;
  };

  SoupHttpClient() : SoupHttpClient(Options{}) {}
  explicit SoupHttpClient(const Options& options);
  ~SoupHttpClient() override;
  SoupHttpClient(const SoupHttpClient&) = delete;
  SoupHttpClient& operator=(const SoupHttpClient&) = delete;

  void send(platform::HttpRequest request,
            std::function<void(platform::HttpReply)> completion) override;

  // Exchanges of every client of the process that libsoup has not let go of yet: zero
  // once the main context has run their last callbacks (tests wait for it).
  static std::size_t exchangesAlive();

 private:
  std::unique_ptr<ClientCore> core_;
};

}  // namespace veranto::soup
