#include "support/private_desktop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/temporary_folder.h"

namespace veranto::testsupport {
namespace {

// Xvfb compiles its keymap at start-up: a few hundred milliseconds, more on a busy machine.
constexpr int kStartTimeoutMs = 20000;

// A server started for the test process, in a process group of its own (so that what it
// starts in turn, such as the bus's activated services, ends with it).
struct Server {
  pid_t pid = -1;
  std::string name;
};

// Starts `argv` with `reportFd` as its descriptor 3, the only one besides the standard ones
// (on /dev/null); it is killed when this process ends.
Server spawn(const std::vector<std::string>& argv, int reportFd) {
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (reportFd != 3) {
      dup2(reportFd, 3);
    } else {
      fcntl(3, F_SETFD, 0);
    }
    close_range(4, ~0U, 0);
    execvp(args[0], args.data());
    _exit(127);
  }
  return Server{pid, argv[0]};
}

// The first line the server writes on the pipe, once it is ready; empty if it failed.
std::string readReport(int fd, const Server& server) {
  std::string line;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  if (line.find('\n') == std::string::npos) {
    std::fprintf(stderr, "%s did not start\n", server.name.c_str());
    return {};
  }
  return line.substr(0, line.find('\n'));
}

// Starts the server ("{fd}" in an argument names the descriptor it reports on) and returns
// its report.
std::string start(const std::vector<std::string>& argv, Server& server) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  std::vector<std::string> args = argv;
  for (std::string& arg : args) {
    if (const auto at = arg.find("{fd}"); at != std::string::npos) arg.replace(at, 4, "3");
  }
  server = spawn(args, pipeFds[1]);
  close(pipeFds[1]);
  std::string report = server.pid > 0 ? readReport(pipeFds[0], server) : std::string();
  close(pipeFds[0]);
  return report;
}

// Ends the server's process group: politely first, then for sure.
void stop(Server& server) {
  if (server.pid <= 0) return;
  kill(-server.pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (waitpid(server.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-server.pid, SIGKILL);
      waitpid(server.pid, &status, 0);
      break;
    }
    usleep(2000);
  }
  // Whatever the server started and left behind in its group.
  kill(-server.pid, SIGKILL);
  server.pid = -1;
}

class Desktop final : public ::testing::EmptyTestEventListener {
 public:
  void OnTestProgramStart(const ::testing::UnitTest&) override {
    folder_ = std::make_unique<TemporaryFolder>("veranto-desktop");
    const std::string runtime = (*folder_ / "runtime").string();
    mkdir(runtime.c_str(), 0700);
    const std::string display = start(
        {"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, xvfb_);
    if (display.empty()) fail();
    desktop_.display = ":" + display;
    desktop_.runtimeDir = runtime;
    // No thread runs yet: the environment is safe to change. It is the bus's too, and that
    // of what the bus starts: the accessibility bus launcher names its bus after the runtime
    // folder and the display, so with those of the machine every test process's launcher
    // would bind the same socket, each taking it from the one before, and an app would talk
    // to another test's accessibility bus until that test ended and closed it.
    setenv("DISPLAY", desktop_.display.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XAUTHORITY");
    unsetenv("AT_SPI_BUS_ADDRESS");
    // dbus-daemon reports its address with a guid; clients find it by the path alone.
    const std::string bus =
        start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--nosyslog",
               "--print-address={fd}", "--address=unix:path=" + (*folder_ / "bus").string()},
              bus_);
    if (bus.empty()) fail();
    desktop_.busAddress = bus;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    // The bus first: its clients (the accessibility bus among them) go with it, before
    // the display they were started for. A GIO connection of this process to it (GSettings,
    // read by the desktop's proxy resolver) ends the process with SIGTERM when the bus
    // closes; the tests are over, and it is the tests' own bus that closes.
    signal(SIGTERM, SIG_IGN);
    stop(bus_);
    stop(xvfb_);
    folder_.reset();
  }

  PrivateDesktop desktop_;

 private:
  [[noreturn]] static void fail() {
    std::fprintf(stderr, "The test's own X server and session bus could not start.\n");
    std::_Exit(1);
  }

  std::unique_ptr<TemporaryFolder> folder_;
  Server xvfb_;
  Server bus_;
};

Desktop* const desktop = [] {
  auto* made = new Desktop;
  ::testing::UnitTest::GetInstance()->listeners().Append(made);
  return made;
}();

}  // namespace

const PrivateDesktop& privateDesktop() {
  return desktop->desktop_;
}

}  // namespace veranto::testsupport
