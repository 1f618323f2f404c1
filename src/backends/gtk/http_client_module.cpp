#include "backends/gtk/http_client_module.h"

#include <gmodule.h>

#include <cstdio>

#include "backends/gtk/glib_debug_log.h"

#include <system_error>

#ifndef VERANTO_INSTALL_MODULEDIR
#define VERANTO_INSTALL_MODULEDIR "/usr/lib/veranto"
#endif

namespace veranto::gtk {

using platform::HttpReply;
using platform::HttpRequest;

std::string httpClientModulePath() {
  const std::string file = std::string("/") + kHttpClientModuleFile;
  if (const char* overridden = g_getenv("VERANTO_MODULE_DIR"); overridden && *overridden) {
    return overridden + file;
  }
  return VERANTO_INSTALL_MODULEDIR + file;
}

namespace {
HttpReply failure(const std::string& error) {
  HttpReply reply;
  reply.error = error;
  return reply;
}

// Opens the module (kept loaded for the life of the process: the client's code is in it)
// and makes its client; null with `error` set when either fails.
std::unique_ptr<platform::HttpClient> makeModuleClient(const std::string& path,
                                                       std::string& error) {
  GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
  if (module == nullptr) {
    error = "cannot load the HTTP client module " + path + ": " + g_module_error();
    return nullptr;
  }
  gpointer symbol = nullptr;
  if (!g_module_symbol(module, kHttpClientModuleMake, &symbol) || symbol == nullptr) {
    error = "the HTTP client module " + path + " has no " + kHttpClientModuleMake;
    g_module_close(module);
    return nullptr;
  }
  g_module_make_resident(module);
  using Make = platform::HttpClient* (*)();
  std::unique_ptr<platform::HttpClient> client(reinterpret_cast<Make>(symbol)());
  if (!client) error = "the HTTP client module " + path + " could not make its client";
  return client;
}
}  // namespace

ModuleHttpClient::ModuleHttpClient(std::string modulePath) : modulePath_(std::move(modulePath)) {}

ModuleHttpClient::~ModuleHttpClient() {
  // Only send() and preload() start the loader, and they are not called any more.
  if (loader_.joinable()) loader_.join();
  client_.reset();  // cancels the requests in flight and waits for their completions
}

void ModuleHttpClient::send(HttpRequest request, std::function<void(HttpReply)> completion) {
  std::unique_lock lock(mutex_);
  if (client_) {
    // Set once and kept until destruction, so it can be used without the lock.
    platform::HttpClient* client = client_.get();
    lock.unlock();
    client->send(std::move(request), std::move(completion));
    return;
  }
  if (loadError_) {
    const std::string error = *loadError_;
    lock.unlock();
    completion(failure(error));
    return;
  }
  waiting_.emplace_back(std::move(request), std::move(completion));
  startLoadingLocked(lock);
}

void ModuleHttpClient::preload() {
  std::unique_lock lock(mutex_);
  startLoadingLocked(lock);
}

void ModuleHttpClient::startLoadingLocked(std::unique_lock<std::mutex>& lock) {
  if (loadStarted_) return;
  loadStarted_ = true;
  try {
    loader_ = std::thread([this] { load(); });
  } catch (const std::system_error&) {
    // Without a thread the module loads here, on the caller's.
    lock.unlock();
    load();
  }
}

void ModuleHttpClient::load() {
  std::string error;
  std::unique_ptr<platform::HttpClient> made = makeModuleClient(modulePath_, error);
  platform::HttpClient* client = made.get();
  std::vector<Waiting> waiting;
  {
    std::lock_guard lock(mutex_);
    if (made) {
      client_ = std::move(made);
    } else {
      loadError_ = error;
    }
    waiting.swap(waiting_);
  }
  if (client != nullptr) {
    VERANTO_DEBUG("loaded the HTTP client module %s", modulePath_.c_str());
  } else {
    // Every request fails now: the update check never runs, which only stderr tells.
    std::fprintf(stderr, "veranto: %s\n", error.c_str());
  }
  for (auto& [request, completion] : waiting) {
    if (client != nullptr) {
      client->send(std::move(request), std::move(completion));
    } else {
      completion(failure(error));
    }
  }
}

}  // namespace veranto::gtk
