#pragma once

#include <glib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/http_client.h"

namespace veranto::gtk {

// The HTTP client lives in a module of its own (libsoup 3 and the libraries it brings), so
// that the dynamic loader does not map them before the first frame. Once WebKit is loaded
// they are mapped already and the module adds only its own code. The module is a shared
// object in the module folder that exports
//
//   extern "C" veranto::platform::HttpClient* veranto_soup_module_make_client();
//
// returning a client the caller owns, to be used on the thread that made it (see
// backends/soup/soup_http_client.h).
inline constexpr const char* kHttpClientModuleFile = "libveranto_soup.so";
inline constexpr const char* kHttpClientModuleMake = "veranto_soup_module_make_client";

// $VERANTO_MODULE_DIR when set (a build tree keeps both modules in <build>/lib/veranto),
// else the installed folder, <libdir>/veranto.
std::string httpClientModulePath();

// The app's HTTP client: a stand-in, used on the main thread, that loads the module on a
// thread of its own the first time it is needed, then makes the module's client on the
// main context and hands every request to it.
//
//   auto http = std::make_shared<ModuleHttpClient>(httpClientModulePath());
//   http->send(request, completion);  // never blocks on the load
//   http->preload();                  // or load it now, ahead of the first request
//
// Requests sent before the module has loaded wait for it and then go out; each completion
// runs once, on the main thread, never from inside send(). When the module cannot be
// loaded, every request completes with an error instead.
//
// Destruction waits for a load in progress, runs the completions of the requests still
// waiting with an error, then destroys the module's client, which cancels those in flight
// (and runs their completions); do not destroy it from inside a completion.
class ModuleHttpClient final : public platform::HttpClient {
 public:
  explicit ModuleHttpClient(std::string modulePath);
  ~ModuleHttpClient() override;
  ModuleHttpClient(const ModuleHttpClient&) = delete;
  ModuleHttpClient& operator=(const ModuleHttpClient&) = delete;

  void send(platform::HttpRequest request,
            std::function<void(platform::HttpReply)> completion) override;

  // Starts loading the module now if that has not begun yet.
  void preload();

 private:
  using Make = platform::HttpClient* (*)();
  using Waiting = std::pair<platform::HttpRequest, std::function<void(platform::HttpReply)>>;

  void startLoading();
  void load();    // on the loader thread
  void loaded();  // on the main context, once load() has ended
  void scheduleFlush();
  void flushWaiting();
  static gboolean onLoaded(gpointer data);
  static gboolean onFlush(gpointer data);

  const std::string modulePath_;
  GMainContext* const context_;
  std::mutex mutex_;                 // guards what the loader thread shares: the three below
  Make make_ = nullptr;              // set by load() when the module and its entry were found
  std::string loadError_;            // set by load() when not
  GSource* loadedSource_ = nullptr;  // runs loaded() on the main context
  GSource* flushSource_ = nullptr;   // fails the waiting requests once the load has failed
  bool loadStarted_ = false;
  std::unique_ptr<platform::HttpClient> client_;
  std::optional<std::string> failure_;  // every request fails with it
  std::vector<Waiting> waiting_;
  std::thread loader_;
};

}  // namespace veranto::gtk
