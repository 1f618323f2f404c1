// veranto-bench-run: runs one program for scripts/bench and prints what it measured, one
// "key=value" per line.
//
//   veranto-bench-run [--wait MARK]... [--timeout S] [--settle S] [--idle S] [--memory]
//                     [--env K=V]... -- PROGRAM ARGS...
//
// The program runs in a process group of its own with VERANTO_BENCH_T0 set to the
// CLOCK_MONOTONIC time (ns) taken just before it is executed; its "mark NAME MS" lines are
// printed as "NAME=MS". Once every --wait mark has arrived (or at once without any), it
// waits --settle seconds, then counts the main thread's context switches (voluntary and
// not: each is a wake-up) over --idle seconds and prints "idle-wakeups=N" and
// "idle-wakeups-per-s=X"; with --memory it prints the peak resident sizes (VmHWM, KiB) of
// the program ("rss-ui-kb"), of its WebKit web and network processes ("rss-web-kb",
// "rss-network-kb") and of the program with all its descendants ("rss-all-kb"). Then it
// ends the group. Exit status 0 when every mark came in time, 1 otherwise.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <dirent.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Options {
  std::vector<std::string> waitFor;
  double timeout = 30;
  double settle = 0;
  double idle = 0;
  bool memory = false;
  std::vector<std::string> env;
  std::vector<char*> command;
};

[[noreturn]] void usage() {
  std::fputs(
      "usage: veranto-bench-run [--wait MARK]... [--timeout S] [--settle S] [--idle S]\n"
      "                         [--memory] [--env K=V]... -- PROGRAM ARGS...\n",
      stderr);
  std::exit(2);
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A field of /proc/PID/status in its own unit (kB for sizes), or -1.
long statusField(pid_t pid, const std::string& task, const char* name) {
  std::string path =
      "/proc/" + std::to_string(pid) + (task.empty() ? "" : "/task/" + task) + "/status";
  std::istringstream status(readFile(path));
  std::string line;
  const size_t length = std::strlen(name);
  while (std::getline(status, line)) {
    if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':') {
      return std::strtol(line.c_str() + length + 1, nullptr, 10);
    }
  }
  return -1;
}

long wakeups(pid_t pid) {
  const std::string task = std::to_string(pid);  // the main thread
  return statusField(pid, task, "voluntary_ctxt_switches") +
         statusField(pid, task, "nonvoluntary_ctxt_switches");
}

std::string processName(pid_t pid) {
  std::string name = readFile("/proc/" + std::to_string(pid) + "/comm");
  while (!name.empty() && (name.back() == '\n'))
    name.pop_back();
  return name;
}

// Every process below `root`, from the parent links in /proc/*/stat.
std::vector<pid_t> descendants(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      pid_t pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
      if (pid <= 0) continue;
      std::string stat = readFile("/proc/" + std::string(entry->d_name) + "/stat");
      size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(stat.substr(close + 2));
      std::string state;
      pid_t parent = 0;
      rest >> state >> parent;
      children.emplace(parent, pid);
    }
    closedir(proc);
  }
  std::vector<pid_t> found;
  std::vector<pid_t> pending{root};
  while (!pending.empty()) {
    pid_t pid = pending.back();
    pending.pop_back();
    auto [begin, end] = children.equal_range(pid);
    for (auto it = begin; it != end; ++it) {
      found.push_back(it->second);
      pending.push_back(it->second);
    }
  }
  return found;
}

void printMemory(pid_t pid) {
  long ui = statusField(pid, "", "VmHWM");
  long web = 0;
  long network = 0;
  long all = ui;
  int webProcesses = 0;
  for (pid_t child : descendants(pid)) {
    long peak = statusField(child, "", "VmHWM");
    if (peak < 0) continue;
    all += peak;
    std::string name = processName(child);
    if (name.rfind("WebKitWebProces", 0) == 0) {
      web += peak;
      ++webProcesses;
    } else if (name.rfind("WebKitNetworkPr", 0) == 0) {
      network += peak;
    }
  }
  std::printf(
      "rss-ui-kb=%ld\nrss-web-kb=%ld\nrss-network-kb=%ld\nrss-all-kb=%ld\n"
      "web-processes=%d\n",
      ui, web, network, all, webProcesses);
}

Options parse(int argc, char** argv) {
  Options options;
  int i = 1;
  auto value = [&]() -> const char* {
    if (i + 1 >= argc) usage();
    return argv[++i];
  };
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    } else if (arg == "--wait") {
      options.waitFor.emplace_back(value());
    } else if (arg == "--timeout") {
      options.timeout = std::strtod(value(), nullptr);
    } else if (arg == "--settle") {
      options.settle = std::strtod(value(), nullptr);
    } else if (arg == "--idle") {
      options.idle = std::strtod(value(), nullptr);
    } else if (arg == "--memory") {
      options.memory = true;
    } else if (arg == "--env") {
      options.env.emplace_back(value());
    } else {
      usage();
    }
  }
  for (; i < argc; ++i)
    options.command.push_back(argv[i]);
  if (options.command.empty()) usage();
  options.command.push_back(nullptr);
  return options;
}

// Reads the program's output until every awaited mark is in or the deadline passes.
class MarkReader {
 public:
  explicit MarkReader(int fd) : fd_(fd) {}

  // Reads for up to `seconds`; false at end of output.
  bool pump(double seconds) {
    pollfd entry{fd_, POLLIN, 0};
    int ready = poll(&entry, 1, static_cast<int>(seconds * 1000));
    if (ready <= 0) return true;
    char chunk[4096];
    ssize_t count = read(fd_, chunk, sizeof chunk);
    if (count <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(count));
    size_t newline;
    while ((newline = buffer_.find('\n')) != std::string::npos) {
      handle(buffer_.substr(0, newline));
      buffer_.erase(0, newline + 1);
    }
    return true;
  }

  bool has(const std::string& name) const { return seen_.count(name) != 0; }

 private:
  void handle(const std::string& line) {
    std::istringstream words(line);
    std::string word, name, ms;
    if (!(words >> word >> name >> ms) || word != "mark") return;
    if (!seen_.insert(name).second) return;  // the first of each name counts
    std::printf("%s=%s\n", name.c_str(), ms.c_str());
    std::fflush(stdout);
  }

  int fd_;
  std::string buffer_;
  std::set<std::string> seen_;
};

void endGroup(pid_t pid) {
  kill(-pid, SIGTERM);
  for (int i = 0; i < 40; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      kill(-pid, SIGKILL);  // whatever of the group is left
      return;
    }
    usleep(50 * 1000);
  }
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse(argc, argv);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 1;
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    setpgid(0, 0);
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    for (const std::string& assignment : options.env)
      putenv(strdup(assignment.c_str()));
    timespec t0{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    char origin[32];
    std::snprintf(origin, sizeof origin, "%lld",
                  static_cast<long long>(t0.tv_sec) * 1000000000LL + t0.tv_nsec);
    setenv("VERANTO_BENCH_T0", origin, 1);
    execvp(options.command[0], options.command.data());
    std::perror("exec");
    _exit(127);
  }
  setpgid(pid, pid);
  close(pipeFds[1]);
  signal(SIGPIPE, SIG_IGN);

  MarkReader reader(pipeFds[0]);
  const double deadline = now() + options.timeout;
  bool open = true;
  auto allSeen = [&] {
    for (const auto& name : options.waitFor)
      if (!reader.has(name)) return false;
    return true;
  };
  while (open && !allSeen() && now() < deadline)
    open = reader.pump(deadline - now());
  bool ok = allSeen();
  if (!ok) {
    for (const auto& name : options.waitFor)
      if (!reader.has(name)) std::printf("missing=%s\n", name.c_str());
  }

  // Keep reading (and discarding nothing) while settling and idling.
  auto wait = [&](double seconds) {
    const double until = now() + seconds;
    while (open && now() < until)
      open = reader.pump(until - now());
    if (!open) {
      while (now() < until)
        usleep(static_cast<useconds_t>((until - now()) * 1e6));
    }
  };
  if (ok && options.settle > 0) wait(options.settle);
  if (ok && options.idle > 0) {
    long before = wakeups(pid);
    const double start = now();
    wait(options.idle);
    long after = wakeups(pid);
    const double span = now() - start;
    if (before >= 0 && after >= 0) {
      std::printf("idle-wakeups=%ld\nidle-wakeups-per-s=%.3f\n", after - before,
                  static_cast<double>(after - before) / span);
    }
  }
  if (options.memory) printMemory(pid);
  std::fflush(stdout);
  endGroup(pid);
  close(pipeFds[0]);
  return ok ? 0 : 1;
}
