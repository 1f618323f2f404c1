#pragma once

// Real WebKit under Xvfb: temporary XDG folders for the whole program, a bounded spin of
// the GLib main context, loopback page servers on 127.0.0.1 and 127.0.0.2 (two hosts
// without DNS), a window that shows an engine, and a probe for script results.

#include <gtk/gtk.h>
#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backends/webkit/webkit_module_impl.h"
#include "platform/script_value.h"

namespace veranto::test {

// Spins the default main context until `done` holds or `seconds` have passed; true when
// it held. Every wait in these tests goes through here. The default bound only ends a wait
// that would never end: a web process starting in its sandbox on a machine where every core
// is busy (ASan on top) takes tens of seconds, and a wait that holds returns at once.
constexpr double kWaitSeconds = 60;
bool spinUntil(const std::function<bool()>& done, double seconds = kWaitSeconds);
// Runs what is due now and a few more turns: events the engine has queued.
void drainMainContext();

// The temporary folder that $XDG_CONFIG_HOME, $XDG_DATA_HOME and $XDG_CACHE_HOME point into.
const std::string& temporaryHome();

// Pages served on a loopback address. Handlers run on the server's thread.
class PageServer {
 public:
  explicit PageServer(const std::string& address = "127.0.0.1");
  ~PageServer();

  // `path` answers with `html` (text/html, status 200).
  void page(const std::string& path, std::string html);
  // `path` answers with a file to save: `body`, named `fileName` by Content-Disposition.
  void attachment(const std::string& path, std::string body, std::string fileName);
  // `path` answers only after `seconds` (or when the server stops).
  void slowPage(const std::string& path, std::string html, double seconds);
  std::string url(const std::string& path) const;
  const std::string& address() const { return address_; }
  int port() const { return port_; }
  int requests(const std::string& path) const;

 private:
  struct Route {
    std::string html;
    double delay = 0;
    std::string attachmentName;  // not empty: a download
  };
  class Server;
  std::unique_ptr<Server> server_;
  std::string address_;
  int port_ = -1;
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> requests_;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

// A port on which nothing listens (connection refused).
int refusedPort();

// A shown window holding the engine's widget.
class EngineWindow {
 public:
  explicit EngineWindow(GtkWidget* child);
  ~EngineWindow();
  GtkWindow* window() const { return window_; }

 private:
  GtkWindow* window_;
};

// The result of one evaluation, waited for.
struct Evaluated {
  bool completed = false;
  std::optional<platform::ScriptValue> result;
  std::optional<platform::ScriptError> error;
};
Evaluated evaluate(platform::WebViewEngine& engine, const std::string& source,
                   double seconds = kWaitSeconds);
// The text a script yields, or "<no text>".
std::string evaluateText(platform::WebViewEngine& engine, const std::string& source);

// Waits until the page at `url` has finished loading (document.readyState "complete" and
// the engine's URL is `url`).
bool waitForPage(webkit::WebKitWebViewEngine& engine, const std::string& url,
                 double seconds = kWaitSeconds);

// The pids of the WebKit web processes under this test process.
std::vector<int> webProcessPids();
// The same as a set, and those of them that are not in `before`: the ones a test started,
// not an earlier test's that are still on their way out (a test kills only its own).
std::set<int> currentWebProcesses();
std::set<int> newWebProcesses(const std::set<int>& before);
// Those of every WebKit process (web, network) whose name starts with `prefix`.
std::vector<int> webKitProcessPids(const std::string& prefix);

webkit::WebKitModuleOptions ephemeralOptions();

}  // namespace veranto::test

namespace veranto::platform {
// Equal values, with dictionary keys in any order: WebKit does not keep the page's key
// order on the way to the native side.
bool sameValue(const ScriptValue& a, const ScriptValue& b);
bool sameValue(const std::optional<ScriptValue>& a, const std::optional<ScriptValue>& b);
// Readable values in failure messages: {"a": 1, "b": [true, null]}.
std::string describe(const ScriptValue& value);
void PrintTo(const ScriptValue& value, std::ostream* out);
}  // namespace veranto::platform
