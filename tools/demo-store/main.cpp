// veranto-demo-store: the demo storefront and the app's update endpoint on 127.0.0.1.
//
// The first line on stdout is "demo-store listening on http://127.0.0.1:PORT"; then one
// line per request (also appended to --log FILE). SIGTERM or SIGINT stops it (exit 0).
// With --refuse or --accept-after it holds the port without listening, so connections are
// refused, until SIGUSR1 or the delay; then it accepts. Run with --help for the options.

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "demo_store.h"

namespace {

using veranto::demo::DemoStore;
using veranto::demo::DemoStoreOptions;
using veranto::demo::PortReservation;

// parseCommandLine() matches the options by hand, so an option added there needs its line here
// too.
constexpr const char* kUsage = R"(usage: veranto-demo-store [options]

A demo storefront and the app's update endpoint, on 127.0.0.1 only.

  --port N             listen on port N (default: a free port, printed at start)
  --update-reply FILE  answer /api/v1/app/update with the JSON text in FILE
  --update-json TEXT   answer /api/v1/app/update with TEXT
                       (default: {"success":true,"update_available":false})
  --update-status N    the update endpoint's HTTP status (default: 200)
  --site DIR           serve the pages from DIR instead of the built-in copy
  --log FILE           append the request log to FILE as well as to stdout
  --refuse             refuse connections until SIGUSR1 arrives
  --accept-after SECS  refuse connections for SECS seconds (or until SIGUSR1)
  -h, --help           show this help

The first line on stdout is "demo-store listening on http://127.0.0.1:PORT" (also while
refusing); after it, one line per request. SIGTERM or SIGINT stops the store.
)";

// The defaults are what applies when an option is absent; a repeated option keeps its last value.
// acceptAfter is optional because 0 is a valid delay, and when it is given together with refuse,
// the delay applies.
struct CommandLine {
  int port = 0;
  std::optional<std::string> updateReplyFile;
  std::optional<std::string> updateJson;
  int updateStatus = 200;
  std::string siteDir;
  std::optional<std::string> logFile;
  bool refuse = false;
  std::optional<double> acceptAfter;
};

// Exits with 2 for a bad command line, while failures at run time exit with 1.
[[noreturn]] void usageError(const std::string& message) {
  std::fprintf(stderr, "veranto-demo-store: %s\n(see --help)\n", message.c_str());
  std::exit(2);
}

// Accepts `text` only if all of it is a decimal number within low..high, and leaves `out` alone
// otherwise. "80x" fails because strtol stops at the x. An empty text needs its own check: strtol
// would give 0 with `end` already on the terminator, which would pass as port 0.
bool parseInt(const std::string& text, long low, long high, int& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

CommandLine parseCommandLine(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> inlineValue;
    // Only the first '=' splits, so a value may hold more of them: "--update-json=a=b" becomes
    // "--update-json" and "a=b".
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = arg.substr(eq + 1);
      arg.resize(eq);
    }
    // Advances `i` when the value is a separate argument, so call it at most once per option and
    // only for options that take a value.
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= argc) usageError(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (arg == "--port") {
      if (!parseInt(value(), 0, 65535, line.port)) usageError("--port needs 0-65535");
    } else if (arg == "--update-reply") {
      line.updateReplyFile = value();
    } else if (arg == "--update-json") {
      line.updateJson = value();
    } else if (arg == "--update-status") {
      if (!parseInt(value(), 100, 599, line.updateStatus)) {
        usageError("--update-status needs an HTTP status (100-599)");
      }
    } else if (arg == "--site") {
      line.siteDir = value();
    } else if (arg == "--log") {
      line.logFile = value();
    } else if (arg == "--refuse" && !inlineValue) {
      line.refuse = true;
    } else if (arg == "--accept-after") {
      std::string text = value();
      char* end = nullptr;
      double seconds = std::strtod(text.c_str(), &end);
      // strtod also reads "nan" and "inf". A NaN would slip through both range comparisons, hence
      // the isfinite test.
      if (text.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 ||
          seconds > 86400) {
        usageError("--accept-after needs a number of seconds (0-86400)");
      }
      line.acceptAfter = seconds;
    } else {
      // Reached without a call to value(), so argv[i] is still the argument as typed, including
      // any "=value" that was cut off above.
      usageError("unknown option " + std::string(argv[i]));
    }
  }
  if (line.updateReplyFile && line.updateJson) {
    usageError("give --update-reply or --update-json, not both");
  }
  return line;
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

// What the signal thread tells the main thread: stop, or start accepting.
class Control {
 public:
  explicit Control(DemoStore& store) : store_(store) {}

  // The flag is set before the store is stopped, so when bind() fails because of a stop, main()
  // already sees stopping() as true. The mutex is released first because store_.stop() may wait
  // for the accept loop to start, and the main thread must be able to use this object meanwhile.
  void requestStop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    store_.stop();
  }

  void requestAccept() {
    {
      std::lock_guard lock(mutex_);
      accepting_ = true;
    }
    changed_.notify_all();
  }

  bool stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
  }

  // Waits for SIGUSR1 or the delay (none: SIGUSR1 only). False when a stop came first.
  bool waitForAccept(std::optional<double> seconds) {
    // The flags remember a signal that arrived before the wait began, so it is not lost. Running
    // out of time counts as permission to accept, and a stop wins when both flags are set.
    std::unique_lock lock(mutex_);
    auto ready = [this] { return stopping_ || accepting_; };
    if (seconds) {
      changed_.wait_for(lock, std::chrono::duration<double>(*seconds), ready);
    } else {
      changed_.wait(lock, ready);
    }
    return !stopping_;
  }

 private:
  DemoStore& store_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool accepting_ = false;
};

// Takes SIGINT, SIGTERM and SIGUSR1 on a thread of its own (they are blocked everywhere
// else), so the store is stopped outside a signal handler. SIGUSR2 ends the thread.
class SignalThread {
 public:
  // Threads inherit the mask of the thread that creates them, so this has to run before the first
  // one starts. A signal left unblocked in some thread could take its default action there instead
  // of reaching sigwait().
  static void blockSignals(sigset_t& set) {
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2})
      sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
  }

  SignalThread(const sigset_t& set, Control& control)
      : set_(set), thread_([this, &control] { run(control); }) {}

  ~SignalThread() {
    // Being blocked, SIGUSR2 stays pending if the thread is still busy with an earlier signal, and
    // the next sigwait() picks it up.
    pthread_kill(thread_.native_handle(), SIGUSR2);
    thread_.join();
  }

 private:
  void run(Control& control) {
    while (true) {
      int sig = 0;
      if (sigwait(&set_, &sig) != 0) continue;
      if (sig == SIGUSR2) return;
      if (sig == SIGUSR1) {
        control.requestAccept();
      } else {
        control.requestStop();
      }
    }
  }

  // Declared before thread_ so that it is initialised before run() starts reading it.
  sigset_t set_;
  std::thread thread_;
};

// Flushed at once because stdout to a pipe is buffered, and a program that started the store waits
// for this line to learn the port.
void announce(int port) {
  std::printf("demo-store listening on http://%s:%d\n",
              std::string(veranto::demo::kLoopbackHost).c_str(), port);
  std::fflush(stdout);
}

// Goes to stderr to keep stdout to the address line and the request lines.
void note(const char* text) {
  std::fprintf(stderr, "demo-store: %s\n", text);
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line = parseCommandLine(argc, argv);

  DemoStoreOptions options;
  options.updateStatus = line.updateStatus;
  options.siteDir = line.siteDir;
  if (line.updateJson) options.updateBody = *line.updateJson;
  // Read once at the start, so later edits to the file do not change the reply.
  if (line.updateReplyFile) {
    auto body = readFile(*line.updateReplyFile);
    if (!body) {
      std::fprintf(stderr, "veranto-demo-store: cannot read %s: %s\n",
                   line.updateReplyFile->c_str(), std::strerror(errno));
      return 1;
    }
    options.updateBody = std::move(*body);
  }
  if (!nlohmann::json::accept(options.updateBody)) {
    note("warning: the update reply is not valid JSON; it is sent as it is");
  }

  FILE* logFile = nullptr;
  if (line.logFile) {
    logFile = std::fopen(line.logFile->c_str(), "a");
    if (!logFile) {
      std::fprintf(stderr, "veranto-demo-store: cannot open %s: %s\n", line.logFile->c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  // The store makes these calls one at a time, so lines from parallel requests do not mix. Each
  // line is flushed so that a reader following the log sees it right away.
  options.log = [logFile](const std::string& request) {
    std::fprintf(stdout, "%s\n", request.c_str());
    std::fflush(stdout);
    if (logFile) {
      std::fprintf(logFile, "%s\n", request.c_str());
      std::fflush(logFile);
    }
  };

  // A closed stdout (the reader went away) must not kill the store.
  signal(SIGPIPE, SIG_IGN);
  sigset_t signals;
  SignalThread::blockSignals(signals);  // before any other thread exists

  int status = 0;
  {
    // The order of these three matters: they are destroyed in reverse, so the signal thread is
    // joined before the Control and the store it uses go away.
    DemoStore store(std::move(options));
    Control control(store);
    SignalThread signalThread(signals, control);

    bool bound = false;
    if (line.refuse || line.acceptAfter) {
      // With port 0 the kernel picks the number here, and the store later binds that same number.
      PortReservation hold(line.port);
      const int port = hold.port();
      if (port < 0) {
        std::fprintf(stderr, "veranto-demo-store: cannot bind 127.0.0.1:%d: %s\n", line.port,
                     std::strerror(errno));
        status = 1;
      } else {
        announce(port);
        note(line.acceptAfter ? "refusing connections for a while (SIGUSR1 accepts at once)"
                              : "refusing connections until SIGUSR1");
        const bool accept = control.waitForAccept(line.acceptAfter);
        // The store cannot bind the port while the reservation still holds it.
        hold.release();
        // If 40123 was announced, only 40123 will do. bind() also gives -1 after a stop, which the
        // branch below tells apart from a port that could not be taken, so that a stop still exits
        // with 0.
        bound = accept && store.bind(port) == port;
        if (bound) {
          note("accepting connections");
        } else if (accept && !control.stopping()) {
          std::fprintf(stderr, "veranto-demo-store: cannot bind 127.0.0.1:%d\n", port);
          status = 1;
        }
      }
    } else {
      const int port = store.bind(line.port);
      bound = port > 0;
      if (bound) {
        announce(port);
      } else {
        std::fprintf(stderr, "veranto-demo-store: cannot bind 127.0.0.1:%d\n", line.port);
        status = 1;
      }
    }

    // A stop that came while refusing leaves nothing to serve: exit 0.
    if (bound && !store.serve()) {
      // A stop between bind() and serve() does not lead here, since serve() then returns true
      // without accepting.
      note("the server stopped with an error");
      status = 1;
    }
  }
  // Closed only after the block above has destroyed the store, whose log callback writes to this
  // file.
  if (logFile) std::fclose(logFile);
  return status;
}
