/*
 * Probes the demo store over plain sockets and runs its program as a child process. connectError
 * and rawGet open a new socket for each call and share no state. StoreProcess puts the child's
 * stdout on a pipe; readLine cuts it into lines, and portOfListeningLine takes the port from the
 * first. waitExit collects the exit status and sets exited_, after which neither signal() nor the
 * destructor uses the process id, which the system may give to another process.
 */
#include "demo/support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/time.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace veranto::demo::testing {

int connectError(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  // Takes addresses only and never asks a name server: "localhost" ends in EADDRNOTAVAIL.
  hints.ai_flags = AI_NUMERICHOST;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    return EADDRNOTAVAIL;
  }
  int error = 0;
  int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = errno;
  } else {
    // errno is copied at once, as the close below may change it.
    if (::connect(fd, found->ai_addr, found->ai_addrlen) != 0) error = errno;
    ::close(fd);
  }
  freeaddrinfo(found);
  return error;
}

int rawGet(int port, const std::string& target, const std::vector<std::string>& headers) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Limits each single send or receive to 5 s, not the exchange as a whole.
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const std::string& header : headers)
      request += header + "\r\n";
    request += "Connection: close\r\n\r\n";
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would kill the test
    // program with SIGPIPE. A partial send leaves the reply empty, which gives -1.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
      char chunk[4096];
      ssize_t got;
      // Reads until the server closes the connection, as the request asks it to; an error or
      // timeout ends the loop too.
      while ((got = ::recv(fd, chunk, sizeof chunk, 0)) > 0) {
        reply.append(chunk, static_cast<size_t>(got));
      }
    }
  }
  ::close(fd);
  // "HTTP/1.1 200 OK"
  if (reply.size() < 12 || reply.compare(0, 5, "HTTP/") != 0) return -1;
  size_t space = reply.find(' ');
  if (space == std::string::npos) return -1;
  // In "HTTP/1.1 200 OK" the space is at index 8, and atoi reads from index 9 up to the next
  // space: 200.
  return std::atoi(reply.c_str() + space + 1);
}

int portOfListeningLine(const std::string& line) {
  static const std::string kPrefix = "demo-store listening on http://127.0.0.1:";
  if (line.rfind(kPrefix, 0) != 0 || line.size() == kPrefix.size()) return -1;
  std::string digits = line.substr(kPrefix.size());
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
  }
  return std::stoi(digits);
}

StoreProcess::StoreProcess(const std::vector<std::string>& args) {
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of any program started later. The copy that dup2 makes
  // for the child's stdout does not have the flag and stays open.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  std::vector<std::string> argv = {VERANTO_DEMO_STORE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  // The pointers lead into argv's strings, so argv must not change before the spawn.
  for (std::string& arg : argv)
    raw.push_back(arg.data());
  raw.push_back(nullptr);
  int spawned = posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  // With the parent's writing end closed, the child's exit brings end of file to readLine.
  stdout_ = pipeFds[0];
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + argv[0]);
  }
}

StoreProcess::~StoreProcess() {
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (stdout_ >= 0) ::close(stdout_);
}

std::optional<std::string> StoreProcess::readLine(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // One read may bring several lines, so the buffer is searched before the clock or the pipe is
    // looked at. Text without a line feed at end of file is not returned.
    if (size_t end = buffered_.find('\n'); end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd waitFor{stdout_, POLLIN, 0};
    // Covers a timeout and an interrupted poll alike: the next round works out the time left.
    if (::poll(&waitFor, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    ssize_t got = ::read(stdout_, chunk, sizeof chunk);
    if (got <= 0) return std::nullopt;
    buffered_.append(chunk, static_cast<size_t>(got));
  }
}

void StoreProcess::signal(int sig) const {
  if (pid_ > 0 && !exited_) ::kill(pid_, sig);
}

// Yields a status only once: the child is then reaped, and a further call finds nothing and waits
// out its timeout.
std::optional<int> StoreProcess::waitExit(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exited_ = true;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace veranto::demo::testing
