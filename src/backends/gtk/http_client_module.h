#pragma once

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

// The HTTP client lives in a module of its own (libcurl with its TLS, IDN, SSH, LDAP and
// Kerberos libraries, ~25 in all), so that the dynamic loader does not map them before the
// first frame. The module is a shared object in the module folder that exports
//
//   extern "C" veranto::platform::HttpClient* veranto_curl_module_make_client();
//
// returning a client the caller owns (see backends/curl/curl_http_client.h).
inline constexpr const char* kHttpClientModuleFile = "libveranto_curl.so";
inline constexpr const char* kHttpClientModuleMake = "veranto_curl_module_make_client";

// $VERANTO_MODULE_DIR when set (a build tree keeps both modules in <build>/lib/veranto),
// else the installed folder, <libdir>/veranto.
std::string httpClientModulePath();

// The app's HTTP client: a stand-in that loads the module on a thread of its own the first
// time it is needed, then hands every request to the module's client.
//
//   auto http = std::make_shared<ModuleHttpClient>(httpClientModulePath());
//   http->send(request, completion);  // never blocks on the load
//   http->preload();                  // or load it now, ahead of the first request
//
// Requests sent before the module has loaded wait for it and then go out; each completion
// runs once, on a thread of the client (the loader's or the module client's), as with the
// module's client itself. When the module cannot be loaded, every request completes with
// an error instead (the ones sent after that from inside send()).
//
// Destruction waits for a load in progress, then destroys the module's client, which
// cancels the requests still in flight; do not destroy it from inside a completion.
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
  using Waiting = std::pair<platform::HttpRequest, std::function<void(platform::HttpReply)>>;

  void startLoadingLocked(std::unique_lock<std::mutex>& lock);
  void load();

  const std::string modulePath_;
  std::mutex mutex_;
  bool loadStarted_ = false;                      // guarded by mutex_
  std::unique_ptr<platform::HttpClient> client_;  // guarded by mutex_; set once, when loaded
  std::optional<std::string> loadError_;          // guarded by mutex_; set when the load failed
  std::vector<Waiting> waiting_;                  // guarded by mutex_
  std::thread loader_;
};

}  // namespace veranto::gtk
