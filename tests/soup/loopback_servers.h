#pragma once

// Servers on 127.0.0.1 (ephemeral ports) for the HTTP client tests: a cpp-httplib server
// (plain or TLS with a certificate made on the spot), and a raw socket server for replies
// no well-behaved server would send. Every server stops and joins in its destructor.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/url.h"

namespace veranto::test {

// A one-way flag that threads can wait on. The servers' handlers wait on their server's
// "stopping" flag instead of sleeping, so that teardown is prompt.
class Flag {
 public:
  void set();
  bool isSet() const;
  // Waits up to `duration`; true once set.
  bool waitFor(std::chrono::milliseconds duration);

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

class LoopbackHttpServer {
 public:
  // `routes` registers the handlers before the server starts listening.
  explicit LoopbackHttpServer(std::function<void(httplib::Server&, Flag&)> routes,
                              std::unique_ptr<httplib::Server> server = nullptr);
  ~LoopbackHttpServer();

  int port() const { return port_; }

 private:
  std::unique_ptr<httplib::Server> server_;
  Flag stopping_;
  int port_ = -1;
  std::thread thread_;
};

// An HTTPS server whose certificate is self-signed, for `subjectAltName` ("DNS:name" or
// "IP:address"). The certificate in PEM goes to `certificatePem` when given, for a client
// that is to trust it.
std::unique_ptr<httplib::Server> makeSelfSignedTlsServer(const std::string& subjectAltName,
                                                         std::string* certificatePem = nullptr);

// Accepts connections one after another and hands each to `handler` on the server's
// thread; the connection is closed when the handler returns.
class RawServer {
 public:
  using Handler = std::function<void(int fd, Flag& stopping)>;
  explicit RawServer(Handler handler);
  ~RawServer();

  int port() const { return port_; }
  int connections() const { return connections_; }

 private:
  void run();

  Handler handler_;
  Flag stopping_;
  int listenFd_ = -1;
  int port_ = -1;
  std::atomic<int> connections_ = 0;
  std::thread thread_;
};

// The request head (up to and without the blank line); none when the peer sent none
// within a few seconds or the server is stopping.
std::optional<std::string> readRequestHead(int fd, Flag& stopping);
bool writeAll(int fd, std::string_view bytes);

// A port on 127.0.0.1 where nothing listens (bound once, then released).
int unusedPort();

base::Url loopbackUrl(int port, const std::string& path,
                      const std::vector<base::QueryItem>& query = {},
                      const std::string& scheme = "http");

}  // namespace veranto::test
