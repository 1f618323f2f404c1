#pragma once

// The demo store: a small storefront and the app's update endpoint on 127.0.0.1, for running
// the app against and for the loopback tests.
//
//   DemoStore store({.updateBody = R"({"success":true,"update_available":false})",
//                    .log = [](const std::string& line) { ... }});
//   int port = store.bind(0);   // 0: an ephemeral port; -1 on failure
//   std::thread server([&] { store.serve(); });
//   ...
//   store.stop();               // from any thread; serve() returns
//   server.join();
//
// Every request is logged as one line (see formatRequestLine below).

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
class Server;
}

namespace veranto::demo {

inline constexpr std::string_view kLoopbackHost = "127.0.0.1";
inline constexpr std::string_view kDefaultUpdateReply =
    R"({"success":true,"update_available":false})";

struct DemoStoreOptions {
  // Body and status of every "/api/v1/app/update" reply (sent as application/json).
  std::string updateBody = std::string(kDefaultUpdateReply);
  int updateStatus = 200;
  // The pages' folder; empty means the copy built into the program.
  std::filesystem::path siteDir;
  // Called with each request's line, one call at a time (never concurrently), before its
  // reply is sent.
  std::function<void(const std::string&)> log;
};

// One log line: method, raw path, raw query, the Accept and User-Agent headers and the
// status, e.g.
//   GET /api/v1/app/update query="platform=ios&version_code=45" accept="application/json"
//   user-agent="veranto-ios/2.0" status=200
// (one line). A header that was not sent reads as -, and bytes outside printable ASCII,
// quotes and backslashes are escaped, so a request can never break the line apart.
std::string formatRequestLine(std::string_view method, std::string_view target,
                              const std::optional<std::string>& accept,
                              const std::optional<std::string>& userAgent, int status);

class DemoStore {
 public:
  explicit DemoStore(DemoStoreOptions options);
  ~DemoStore();
  DemoStore(const DemoStore&) = delete;
  DemoStore& operator=(const DemoStore&) = delete;

  // Binds 127.0.0.1:port (0 picks a free port) and starts listening; returns the port, or -1
  // when the port cannot be bound. Connections queue from here on; serve() answers them.
  int bind(int port);
  // Accepts and answers requests until stop(). Returns false if it was never bound or could
  // not serve.
  bool serve();
  // Safe from any thread, before or during serve(); serve() returns soon after.
  void stop();

 private:
  void installRoutes();

  DemoStoreOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::mutex logMutex_;
  std::mutex stateMutex_;
  std::condition_variable stateChanged_;
  bool bound_ = false;
  bool stopping_ = false;
  bool serving_ = false;
};

// A port held on 127.0.0.1 without listening: connections to it are refused (the kernel
// answers with a reset) and no other program can take it. Used to start the store
// "offline" on the port it will serve on later.
class PortReservation {
 public:
  // port 0 picks a free one; port() is -1 when binding failed.
  explicit PortReservation(int port);
  ~PortReservation();
  PortReservation(const PortReservation&) = delete;
  PortReservation& operator=(const PortReservation&) = delete;

  int port() const { return port_; }
  // Gives the port up (before the store binds it).
  void release();

 private:
  int fd_ = -1;
  int port_ = -1;
};

}  // namespace veranto::demo
