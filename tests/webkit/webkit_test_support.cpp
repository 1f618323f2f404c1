#include "webkit_test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "support/temporary_folder.h"

namespace veranto::test {
namespace {
// `condition` looked at no more than every 20 ms (a look through /proc costs more than a
// turn of the loop).
std::function<bool()> everyFewMilliseconds(std::function<bool()> condition) {
  auto next = std::make_shared<std::chrono::steady_clock::time_point>();
  return [condition = std::move(condition), next] {
    const auto now = std::chrono::steady_clock::now();
    if (now < *next) return false;
    *next = now + std::chrono::milliseconds(20);
    return condition();
  };
}

// Starts the helper that removes `folder` once this process's WebKit processes have
// ended, handing it a pidfd of each; false when there are none or it could not start.
bool removeOnceWebKitIsGone(const std::filesystem::path& folder) {
  std::vector<int> pidfds;
  for (int pid : webKitProcessPids("WebKit")) {
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) continue;
    // Far above the helper's descriptors 3.., so that no source is another's target.
    pidfds.push_back(fcntl(fd, F_DUPFD_CLOEXEC, 512));
    close(fd);
    if (pidfds.back() < 0) pidfds.pop_back();
  }
  if (pidfds.empty()) return false;
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
      G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  for (std::size_t i = 0; i < pidfds.size(); ++i)
    g_subprocess_launcher_take_fd(launcher, pidfds[i], static_cast<int>(3 + i));
  const std::string count = std::to_string(pidfds.size());
  GError* error = nullptr;
  GSubprocess* helper = g_subprocess_launcher_spawn(launcher, &error, VERANTO_REMOVE_WHEN_GONE,
                                                    folder.c_str(), count.c_str(), nullptr);
  g_object_unref(launcher);  // closes this process's copies of the pidfds
  if (helper == nullptr) {
    g_error_free(error);
    return false;
  }
  g_object_unref(helper);
  return true;
}

// Made before the first test: the XDG folders point into a fresh temporary folder (so
// nothing touches the real home) and GTK is up on the Xvfb display.
class WebKitEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = std::make_unique<testsupport::TemporaryFolder>("veranto-webkit-test");
    home_ = folder_->string();
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
      const std::string folder = home_ + "/" + name;
      g_mkdir_with_parents(folder.c_str(), 0700);
      setenv(name, folder.c_str(), 1);
    }
    // The desktop app loads the build's module (the test's own copy of the engine is
    // linked in): set here, before GTK's threads read the environment.
    if (g_getenv("VERANTO_MODULE_DIR") == nullptr) {
      gchar* folder = g_path_get_dirname(VERANTO_WEBKIT_MODULE);
      g_setenv("VERANTO_MODULE_DIR", folder, TRUE);
      g_free(folder);
    }
    g_unsetenv("GTK_THEME");
    // GLX rather than EGL first: the same software GL, without Mesa's EGL probe, which
    // leaks from a driver it unloads (see lsan.supp).
    g_setenv("GDK_DEBUG", "gl-glx", FALSE);
    gtk_init();
  }
  void TearDown() override {
    // WebKit's processes write into the folder until they have gone, and those of a web
    // context that lives as long as this process (the desktop app's) go only with it
    // (ending them sooner crashes WebKit in this process): a helper removes the folder once
    // every one has ended, and this process waits for none of them.
    if (removeOnceWebKitIsGone(folder_->path())) {
      folder_->release();
    } else {
      spinUntil(everyFewMilliseconds([] { return webProcessPids().empty(); }), 2);
      for (int attempt = 0; attempt < 20; ++attempt) {
        std::error_code error;
        std::filesystem::remove_all(folder_->path(), error);
        if (!error) break;
        spinUntil([] { return false; }, 0.05);
      }
    }
    folder_.reset();
  }
  static std::string home_;
  std::unique_ptr<testsupport::TemporaryFolder> folder_;
};
std::string WebKitEnvironment::home_;

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new WebKitEnvironment);

gboolean wake(gpointer) {
  return G_SOURCE_REMOVE;
}

}  // namespace

const std::string& temporaryHome() {
  return WebKitEnvironment::home_;
}

bool spinUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool held = done();
  while (!held && std::chrono::steady_clock::now() < deadline) {
    // A short tick so that a blocking iteration comes back to look at the clock, armed
    // anew for each turn: a repeating one is due at every turn of a busy machine's loop,
    // and a due source keeps every source of a lower priority (WebKit's own) from running.
    GSource* tick = g_timeout_source_new(10);
    g_source_set_callback(tick, wake, nullptr, nullptr);
    g_source_attach(tick, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    g_source_destroy(tick);
    g_source_unref(tick);
    held = done();
  }
  return held;
}

void drainMainContext() {
  for (int turn = 0; turn < 20; ++turn) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
}

// --- PageServer ---

// httplib closes a connection whose first request has not come within its keep-alive
// time-out (about 10 ms at 0). A network process on a busy machine sends later than that on
// a connection it opened ahead of use, and libsoup does not retry on a connection it has
// never used: the load failed with "Connection terminated unexpectedly". Here a connection
// waits for its request until the server stops, and the stop ends every such wait at once.
class PageServer::Server final : public httplib::Server {
 public:
  Server() {
    if (pipe2(stop_, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
  }
  ~Server() override {
    for (int fd : stop_)
      close(fd);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // The pipe stays readable from here on: every wait, current or later, ends.
  void endWaits() {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(stop_[1], &byte, 1);
  }

 private:
  // One request per connection, however late it comes. A connection opened ahead of use
  // holds one of httplib's threads (at least 8) until it is used or the server stops; these
  // tests have at most two connections open to a server at once.
  bool process_and_close_socket(socket_t sock) override {
    bool served = false;
    if (waitReadable(sock, -1)) {
      Connection connection(*this, sock);
      bool closed = false;
      served = process_request(connection, true, closed, nullptr);
    }
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return served;
  }

  // True when `fd` is readable (or closed by its peer) before the stop and within
  // `timeoutMs` (-1: no bound).
  bool waitReadable(int fd, int timeoutMs) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    int ready = 0;
    do {
      ready = poll(fds, 2, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && fds[1].revents == 0 && fds[0].revents != 0;
  }

  class Connection final : public httplib::Stream {
   public:
    Connection(const Server& server, int fd) : server_(server), fd_(fd) {}
    bool is_readable() const override { return server_.waitReadable(fd_, kTimeoutMs); }
    bool is_writable() const override {
      pollfd fds{fd_, POLLOUT, 0};
      return poll(&fds, 1, kTimeoutMs) > 0 && (fds.revents & POLLOUT) != 0;
    }
    ssize_t read(char* ptr, size_t size) override {
      if (!is_readable()) return -1;
      return recv(fd_, ptr, size, 0);
    }
    ssize_t write(const char* ptr, size_t size) override {
      if (!is_writable()) return -1;
      return send(fd_, ptr, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
      name(getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
      name(getsockname, ip, port);
    }
    socket_t socket() const override { return fd_; }

   private:
    // Within a request the client is not waited for without a bound.
    static constexpr int kTimeoutMs = 10000;
    void name(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
      sockaddr_storage address{};
      socklen_t length = sizeof address;
      char host[NI_MAXHOST] = "";
      char service[NI_MAXSERV] = "";
      if (get(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
          getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service,
                      sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
      ip = host;
      port = std::atoi(service);
    }
    const Server& server_;
    int fd_;
  };

  int stop_[2] = {-1, -1};
};

PageServer::PageServer(const std::string& address)
    : server_(std::make_unique<Server>()), address_(address) {
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    Route route;
    bool found = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++requests_[request.path];
      if (auto it = routes_.find(request.path); it != routes_.end()) {
        route = it->second;
        found = true;
      }
    }
    if (!found) {
      response.status = 404;
      response.set_content("not here", "text/plain");
      return;
    }
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(route.delay);
    while (!stopping_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!route.attachmentName.empty()) {
      response.set_header("Content-Disposition",
                          "attachment; filename=\"" + route.attachmentName + "\"");
      response.set_content(route.html, "application/octet-stream");
      return;
    }
    response.set_content(route.html, "text/html; charset=utf-8");
  });
  port_ = server_->bind_to_any_port(address_.c_str());
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PageServer::~PageServer() {
  stopping_ = true;
  server_->endWaits();
  server_->stop();
  thread_.join();
}

void PageServer::page(const std::string& path, std::string html) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = Route{std::move(html), 0, {}};
}

void PageServer::attachment(const std::string& path, std::string body, std::string fileName) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = Route{std::move(body), 0, std::move(fileName)};
}

void PageServer::slowPage(const std::string& path, std::string html, double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = Route{std::move(html), seconds, {}};
}

std::string PageServer::url(const std::string& path) const {
  return "http://" + address_ + ":" + std::to_string(port_) + path;
}

int PageServer::requests(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = requests_.find(path);
  return it == requests_.end() ? 0 : it->second;
}

int refusedPort() {
  // Bound and closed again: nothing listens there for the moment.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// --- EngineWindow ---

EngineWindow::EngineWindow(GtkWidget* child) {
  window_ = GTK_WINDOW(gtk_window_new());
  g_object_ref_sink(window_);
  gtk_window_set_default_size(window_, 390, 844);
  gtk_window_set_child(window_, child);
  gtk_window_present(window_);
}

EngineWindow::~EngineWindow() {
  gtk_window_set_child(window_, nullptr);
  gtk_window_destroy(window_);
  g_object_unref(window_);
}

// --- Scripts ---

Evaluated evaluate(platform::WebViewEngine& engine, const std::string& source, double seconds) {
  auto state = std::make_shared<Evaluated>();
  engine.evaluateJavaScript(source, [state](std::optional<platform::ScriptValue> result,
                                            std::optional<platform::ScriptError> error) {
    state->completed = true;
    state->result = std::move(result);
    state->error = std::move(error);
  });
  spinUntil([&] { return state->completed; }, seconds);
  return *state;
}

std::string evaluateText(platform::WebViewEngine& engine, const std::string& source) {
  Evaluated evaluated = evaluate(engine, source);
  if (!evaluated.result || !evaluated.result->isText()) return "<no text>";
  return evaluated.result->textValue();
}

bool waitForPage(webkit::WebKitWebViewEngine& engine, const std::string& url, double seconds) {
  return spinUntil(
      [&] {
        const char* uri = webkit_web_view_get_uri(engine.webView());
        if (!uri || url != uri || webkit_web_view_is_loading(engine.webView())) return false;
        // The document that answers is the new one (not the one still shown while the
        // load starts), and it has loaded.
        return evaluateText(engine, "location.href + ' ' + document.readyState") ==
               url + " complete";
      },
      seconds);
}

// --- Web processes ---

namespace {
struct ProcessInfo {
  std::string name;
  int parent = 0;
};

std::optional<ProcessInfo> processInfo(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  const auto open = line.find('(');
  const auto close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  ProcessInfo info;
  info.name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 2));
  char state = 0;
  rest >> state >> info.parent;
  return info;
}
}  // namespace

std::vector<int> webProcessPids() {
  // The name is cut to 15 characters.
  return webKitProcessPids("WebKitWebProces");
}

std::set<int> currentWebProcesses() {
  auto pids = webProcessPids();
  return {pids.begin(), pids.end()};
}

std::set<int> newWebProcesses(const std::set<int>& before) {
  std::set<int> fresh;
  for (int pid : webProcessPids())
    if (!before.count(pid)) fresh.insert(pid);
  return fresh;
}

std::vector<int> webKitProcessPids(const std::string& prefix) {
  std::vector<int> pids;
  const int self = static_cast<int>(getpid());
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  while (dirent* entry = readdir(proc)) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    auto info = processInfo(pid);
    if (!info || info->name.rfind(prefix, 0) != 0) continue;
    // Ours when this process is among its ancestors (through the sandbox's processes).
    int ancestor = info->parent;
    for (int depth = 0; depth < 8 && ancestor > 1; ++depth) {
      if (ancestor == self) {
        pids.push_back(pid);
        break;
      }
      auto up = processInfo(ancestor);
      if (!up) break;
      ancestor = up->parent;
    }
  }
  closedir(proc);
  return pids;
}

webkit::WebKitModuleOptions ephemeralOptions() {
  webkit::WebKitModuleOptions options;
  options.storage = webkit::WebKitModuleOptions::Storage::ephemeral;
  return options;
}

}  // namespace veranto::test

namespace veranto::platform {

std::string describe(const ScriptValue& value) {
  switch (value.kind()) {
    case ScriptValue::Kind::null:
      return "null";
    case ScriptValue::Kind::boolean:
      return value.booleanValue() ? "true" : "false";
    case ScriptValue::Kind::number: {
      std::ostringstream out;
      out << value.numberValue();
      return out.str();
    }
    case ScriptValue::Kind::text:
      return "\"" + value.textValue() + "\"";
    case ScriptValue::Kind::array: {
      std::string out = "[";
      for (const auto& item : value.arrayValue())
        out += (out.size() > 1 ? ", " : "") + describe(item);
      return out + "]";
    }
    case ScriptValue::Kind::dictionary: {
      std::string out = "{";
      for (const auto& [key, item] : value.dictionaryValue())
        out += (out.size() > 1 ? ", \"" : "\"") + key + "\": " + describe(item);
      return out + "}";
    }
    case ScriptValue::Kind::other:
      return "<other>";
  }
  return "?";
}

bool sameValue(const ScriptValue& a, const ScriptValue& b) {
  if (a.kind() != b.kind()) return false;
  if (a.isArray()) {
    const auto& left = a.arrayValue();
    const auto& right = b.arrayValue();
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
      if (!sameValue(left[i], right[i])) return false;
    }
    return true;
  }
  if (a.isDictionary()) {
    if (a.dictionaryValue().size() != b.dictionaryValue().size()) return false;
    for (const auto& [key, value] : a.dictionaryValue()) {
      const ScriptValue* other = b.find(key);
      if (!other || !sameValue(value, *other)) return false;
    }
    return true;
  }
  return a == b;
}

bool sameValue(const std::optional<ScriptValue>& a, const std::optional<ScriptValue>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || sameValue(*a, *b);
}

void PrintTo(const ScriptValue& value, std::ostream* out) {
  *out << describe(value);
}

}  // namespace veranto::platform
