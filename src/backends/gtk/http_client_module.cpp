#include "backends/gtk/http_client_module.h"

#include <gmodule.h>

#include <cstdio>
#include <system_error>

#include "backends/gtk/glib_debug_log.h"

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

void dropSource(GSource*& source) {
  if (source == nullptr) return;
  g_source_destroy(source);
  g_source_unref(source);
  source = nullptr;
}
}  // namespace

ModuleHttpClient::ModuleHttpClient(std::string modulePath)
    : modulePath_(std::move(modulePath)), context_(g_main_context_ref_thread_default()) {}

ModuleHttpClient::~ModuleHttpClient() {
  // Only send() and preload() start the loader, and they are not called any more.
  if (loader_.joinable()) loader_.join();
  dropSource(loadedSource_);
  dropSource(flushSource_);
  const std::string error = failure_.value_or("cancelled: the HTTP client is shutting down");
  for (auto& [request, completion] : std::exchange(waiting_, {}))
    completion(failure(error));
  client_.reset();  // cancels the requests in flight and runs their completions
  g_main_context_unref(context_);
}

void ModuleHttpClient::send(HttpRequest request, std::function<void(HttpReply)> completion) {
  if (client_) return client_->send(std::move(request), std::move(completion));
  waiting_.emplace_back(std::move(request), std::move(completion));
  if (failure_) return scheduleFlush();
  startLoading();
}

void ModuleHttpClient::preload() {
  startLoading();
}

void ModuleHttpClient::startLoading() {
  if (loadStarted_) return;
  loadStarted_ = true;
  try {
    loader_ = std::thread([this] { load(); });
  } catch (const std::system_error&) {
    load();  // without a thread the module loads here; the requests still go out later
  }
}

// Opens the module (kept loaded for the life of the process: the client's code is in it)
// and finds its entry. The client itself is made on the main context, where it is used.
void ModuleHttpClient::load() {
  Make make = nullptr;
  std::string error;
  if (GModule* module = g_module_open(modulePath_.c_str(), G_MODULE_BIND_LOCAL);
      module == nullptr) {
    error = "cannot load the HTTP client module " + modulePath_ + ": " + g_module_error();
  } else if (gpointer symbol = nullptr;
             !g_module_symbol(module, kHttpClientModuleMake, &symbol) || symbol == nullptr) {
    error = "the HTTP client module " + modulePath_ + " has no " + kHttpClientModuleMake;
    g_module_close(module);
  } else {
    g_module_make_resident(module);
    make = reinterpret_cast<Make>(symbol);
  }
  std::lock_guard lock(mutex_);
  make_ = make;
  loadError_ = std::move(error);
  // Destroyed by the destructor (after it has joined this thread) if it has not run.
  loadedSource_ = g_idle_source_new();
  g_source_set_callback(loadedSource_, &ModuleHttpClient::onLoaded, this, nullptr);
  g_source_attach(loadedSource_, context_);
}

gboolean ModuleHttpClient::onLoaded(gpointer data) {
  static_cast<ModuleHttpClient*>(data)->loaded();
  return G_SOURCE_REMOVE;
}

void ModuleHttpClient::loaded() {
  Make make = nullptr;
  std::string error;
  {
    std::lock_guard lock(mutex_);
    g_source_unref(std::exchange(loadedSource_, nullptr));
    make = make_;
    error = loadError_;
  }
  if (make != nullptr) {
    client_.reset(make());
    if (!client_) error = "the HTTP client module " + modulePath_ + " could not make its client";
  }
  if (client_) {
    VERANTO_DEBUG("loaded the HTTP client module %s", modulePath_.c_str());
  } else {
    // Every request fails now: the update check never runs, which only stderr tells.
    std::fprintf(stderr, "veranto: %s\n", error.c_str());
    failure_ = error;
  }
  flushWaiting();
}

void ModuleHttpClient::scheduleFlush() {
  if (flushSource_ != nullptr) return;
  flushSource_ = g_idle_source_new();
  g_source_set_callback(flushSource_, &ModuleHttpClient::onFlush, this, nullptr);
  g_source_attach(flushSource_, context_);
}

gboolean ModuleHttpClient::onFlush(gpointer data) {
  auto* self = static_cast<ModuleHttpClient*>(data);
  g_source_unref(std::exchange(self->flushSource_, nullptr));
  self->flushWaiting();
  return G_SOURCE_REMOVE;
}

void ModuleHttpClient::flushWaiting() {
  for (auto& [request, completion] : std::exchange(waiting_, {})) {
    if (client_) {
      client_->send(std::move(request), std::move(completion));
    } else {
      completion(failure(*failure_));
    }
  }
}

}  // namespace veranto::gtk
