// The network monitor in a real network namespace: veranto-netns-probe runs the app's
// NetworkMonitor on the Linux path monitor inside the namespace and prints each observer
// call; the test changes the namespace's links and routes with `ip` and waits (bounded)
// for the line it expects. Each expected line also carries the synchronous reachability
// answer, asked in the same observer call. Needs root and `ip netns`; skipped otherwise.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kWaitMs = 5000;

std::vector<char*> argvOf(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

// Waits at most `ms` for the child to end; kills it after that. Its exit status, or -1.
int reap(pid_t pid, int ms) {
  // glibc 2.36's <sys/pidfd.h> lacks C linkage for C++: the system call directly.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd ready{pidfd, POLLIN, 0};
    if (poll(&ready, 1, ms) == 0) kill(pid, SIGKILL);
    close(pidfd);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a command (no shell) with its output discarded; its exit status, or -1.
int run(std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  auto argv = argvOf(args);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  return reap(pid, kWaitMs);
}

// The probe, with a pipe on its standard input (closing it ends the probe) and one on its
// standard output.
class Probe {
 public:
  bool start(const std::string& netns) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> args = {"ip", "netns", "exec", netns, VERANTO_NETNS_PROBE};
    auto argv = argvOf(args);
    const int error = posix_spawnp(&pid_, "ip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
    if (error != 0) pid_ = -1;
    return error == 0;
  }

  // Reads lines until one equals `expected`, for at most 5 s; false if none came.
  bool waitForLine(const std::string& expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (true) {
      for (; next_ < lines.size(); ++next_) {
        if (lines[next_] == expected) {
          ++next_;
          return true;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0 || output_ < 0) return false;
      pollfd ready{output_, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
      char buffer[4096];
      const ssize_t got = read(output_, buffer, sizeof buffer);
      if (got <= 0) {
        close(output_);
        output_ = -1;
        continue;  // what was read so far may still hold it
      }
      partial_.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
        lines.push_back(partial_.substr(0, end));
        partial_.erase(0, end + 1);
      }
    }
  }

  // Closes its input and waits (bounded) for it to end; its exit status, or -1.
  int stop() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    const int status = pid_ > 0 ? reap(pid_, kWaitMs) : -1;
    pid_ = -1;
    if (output_ >= 0) close(output_);
    output_ = -1;
    return status;
  }
  ~Probe() { stop(); }

  std::string seen() const {
    std::string text;
    for (const auto& line : lines)
      text += "  " + line + "\n";
    return text.empty() ? "  (nothing)\n" : text;
  }

  std::vector<std::string> lines;

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::size_t next_ = 0;
  std::string partial_;
};

class NetnsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0)
      GTEST_SKIP() << "network namespace tests need root; run the tests as root to include them";
    static std::atomic<int> counter{0};
    name_ = "veranto-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    if (run({"ip", "netns", "add", name_}) != 0)
      GTEST_SKIP() << "`ip netns add` failed: network namespaces are unavailable here";
    created_ = true;
  }
  void TearDown() override {
    probe_.stop();
    if (created_) run({"ip", "netns", "delete", name_});  // takes the veth pair with it
  }

  // `ip -n NAME args...` in the namespace.
  bool ip(std::vector<std::string> args) {
    args.insert(args.begin(), {"ip", "-n", name_});
    return run(args) == 0;
  }
  bool addVethPair() {
    return ip({"link", "add", "vr0", "type", "veth", "peer", "name", "vr1"}) &&
           ip({"address", "add", "10.231.0.1/24", "dev", "vr0"}) &&
           ip({"link", "set", "vr0", "up"}) && ip({"link", "set", "vr1", "up"});
  }

  std::string name_;
  bool created_ = false;
  Probe probe_;
};

TEST_F(NetnsTest, OfflineThenOnlineOverEthernetThenOfflineAgain) {
  ASSERT_TRUE(probe_.start(name_));
  // The observer's first call comes at once; the first path update follows it.
  ASSERT_TRUE(probe_.waitForLine("initial online=0 label=No connection reachable=0"))
      << probe_.seen();
  ASSERT_TRUE(probe_.waitForLine("update online=0 label=No connection reachable=0"))
      << probe_.seen();

  ASSERT_TRUE(addVethPair());
  ASSERT_TRUE(ip({"route", "add", "default", "via", "10.231.0.2", "dev", "vr0"}));
  ASSERT_TRUE(probe_.waitForLine("update online=1 label=Ethernet reachable=1")) << probe_.seen();

  // The links stay up with their carrier: Ethernet without internet.
  ASSERT_TRUE(ip({"route", "delete", "default"}));
  ASSERT_TRUE(probe_.waitForLine("update online=0 label=Ethernet (no internet) reachable=0"))
      << probe_.seen();

  ASSERT_TRUE(ip({"link", "delete", "vr0"}));  // the peer goes with it
  ASSERT_TRUE(probe_.waitForLine("update online=0 label=No connection reachable=0"))
      << probe_.seen();

  EXPECT_EQ(probe_.stop(), 0) << probe_.seen();  // a clean exit (also: no sanitizer report)
}

// Routing events come for much that leaves the path as it was (the loopback link, its
// addresses and routes); none of them is handed to the main queue, whose thread would
// otherwise wake for nothing.
TEST_F(NetnsTest, RoutingEventsThatLeaveThePathAsItWasHandNothingOff) {
  ASSERT_TRUE(probe_.start(name_));
  ASSERT_TRUE(probe_.waitForLine("update online=0 label=No connection reachable=0"))
      << probe_.seen();
  ASSERT_TRUE(ip({"link", "set", "lo", "up"}));
  ASSERT_TRUE(ip({"address", "add", "10.232.0.1/32", "dev", "lo"}));
  ASSERT_TRUE(ip({"route", "add", "10.232.1.0/24", "dev", "lo"}));
  ASSERT_TRUE(ip({"route", "delete", "10.232.1.0/24", "dev", "lo"}));
  // The next change that counts, and nothing between it and the first update.
  ASSERT_TRUE(addVethPair());
  ASSERT_TRUE(probe_.waitForLine("update online=0 label=Ethernet (no internet) reachable=0"))
      << probe_.seen();
  const std::vector<std::string> expected = {
      "initial online=0 label=No connection reachable=0",
      "update online=0 label=No connection reachable=0",
      "update online=0 label=Ethernet (no internet) reachable=0"};
  EXPECT_EQ(probe_.lines, expected) << probe_.seen();
  EXPECT_EQ(probe_.stop(), 0) << probe_.seen();
}

TEST_F(NetnsTest, AnIPv6DefaultRouteAloneIsOnline) {
  ASSERT_TRUE(probe_.start(name_));
  ASSERT_TRUE(probe_.waitForLine("update online=0 label=No connection reachable=0"))
      << probe_.seen();
  ASSERT_TRUE(addVethPair());
  ASSERT_TRUE(probe_.waitForLine("update online=0 label=Ethernet (no internet) reachable=0"))
      << probe_.seen();
  if (!ip({"-6", "route", "add", "default", "dev", "vr0"}))
    GTEST_SKIP() << "no IPv6 in this namespace";
  ASSERT_TRUE(probe_.waitForLine("update online=1 label=Ethernet reachable=1")) << probe_.seen();
  EXPECT_EQ(probe_.stop(), 0) << probe_.seen();
}

}  // namespace
