#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "platform/http_client.h"

namespace veranto::curl {

// The HTTP client on libcurl: every request gets an easy handle of its own on a worker
// thread of its own, so send() never blocks the caller.
//
//   auto http = std::make_shared<CurlHttpClient>();
//   http->send(request, [](platform::HttpReply reply) { /* on the worker thread */ });
//
// What it does with a request:
// - request.timeoutSeconds is a total deadline for the whole exchange (connect, TLS, a
//   server that trickles bytes); a value that is not positive and finite means 60 s.
// - Method and headers go out exactly as given; libcurl adds only Host (and "Accept: */*"
//   when the request has no Accept of its own), never a User-Agent or an "Expect:".
//   A method or header holding a control character is refused with an error.
// - Only http and https. Redirects are followed, as the phone's shared session does, up to
//   kMaxRedirects; more end in an error. A request sent over https is never redirected
//   to plain http (the phone's platform blocks plain http); one sent over http (a
//   loopback development server) may go to either.
// - TLS certificates and host names are always verified, TLS 1.2 at least, against the
//   system's certificate authorities or those of Options::certificateAuthorities.
// - Nothing is cached, so both cache policies behave alike.
//
// The reply: on success the status code and the body (empty when the server sent none).
// On a transport error the error text, the status code if a response head had arrived,
// and no body. A body above kMaxReplyBodyBytes is not read further and ends in an error.
//
// The completion runs once, on the request's worker thread. Destruction cancels the
// requests still in flight (their completions run with an error) and joins every worker
// before it returns, so no worker outlives the client; do not destroy the client from
// inside one of its completions.
class CurlHttpClient final : public platform::HttpClient {
 public:
  static constexpr long kMaxRedirects = 5;

  struct Options {
    // A PEM file of the only certificate authorities to trust; empty: the system's.
    std::string certificateAuthorities;
  };

  CurlHttpClient() : CurlHttpClient(Options{}) {}
  explicit CurlHttpClient(Options options);
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  void send(platform::HttpRequest request,
            std::function<void(platform::HttpReply)> completion) override;

 private:
  struct Worker;

  void run(Worker& worker, const platform::HttpRequest& request,
           const std::function<void(platform::HttpReply)>& completion);
  platform::HttpReply perform(Worker& worker, const platform::HttpRequest& request);
  void joinFinishedLocked();

  const Options options_;
  std::mutex mutex_;
  std::list<Worker> workers_;  // guarded by mutex_; list nodes stay put while threads run
  std::atomic<bool> stopping_ = false;
};

}  // namespace veranto::curl
