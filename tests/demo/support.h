#pragma once

// Helpers for the demo store tests: a raw TCP connect probe, and the store binary run as a
// child process with its stdout read line by line under a deadline.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace veranto::demo::testing {

// 0 when a TCP connection to host:port succeeds (it is closed at once), else the errno of
// the failed connect (ECONNREFUSED when nothing listens there).
int connectError(const std::string& host, int port);

// One request written by hand over a fresh connection ("Connection: close"), with exactly
// the given header lines; the reply's status code, or -1. Free of any HTTP library, so it
// can run on many threads at once under ThreadSanitizer.
int rawGet(int port, const std::string& target, const std::vector<std::string>& headers = {});

// The port of a "demo-store listening on http://127.0.0.1:PORT" line, or -1.
int portOfListeningLine(const std::string& line);

class StoreProcess {
 public:
  // Starts the built veranto-demo-store with these arguments; stdout is captured.
  explicit StoreProcess(const std::vector<std::string>& args);
  ~StoreProcess();  // kills the process if it is still running
  StoreProcess(const StoreProcess&) = delete;
  StoreProcess& operator=(const StoreProcess&) = delete;

  // The next line on stdout without its line feed; nothing at end of file or after the
  // timeout.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout);
  void signal(int sig) const;
  // The exit status, or nothing if it has not exited within the timeout; -1 when it ended
  // by a signal.
  std::optional<int> waitExit(std::chrono::milliseconds timeout);

 private:
  int pid_ = -1;
  int stdout_ = -1;
  std::string buffered_;
  bool exited_ = false;
};

}  // namespace veranto::demo::testing
