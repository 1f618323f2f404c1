/*
 * Sets up the state that the module's web views have in common and creates views on top of it. The
 * constructor builds it once through makeShared: context, network session, settings and options.
 * Each engine is then made with the same shared pointer, so a change to that state reaches all of
 * them.
 */
#include "backends/webkit/webkit_module_impl.h"

#include <glib.h>

#include <utility>

#include "backends/webkit/app_scheme.h"

namespace veranto::webkit {
namespace {

// GLib allocates the joined path, so it is copied and freed; a base of "/home/user/.cache" gives
// "/home/user/.cache/veranto".
std::string inFolder(const char* base) {
  char* path = g_build_filename(base, "veranto", nullptr);
  std::string result(path);
  g_free(path);
  return result;
}

// Takes the options by value because empty directories are filled in below, and the completed copy
// is what the engines later see.
std::shared_ptr<WebKitShared> makeShared(WebKitModuleOptions options) {
  auto shared = std::make_shared<WebKitShared>();
  shared->context = webkit_web_context_new();
  registerAppScheme(shared->context);

  // An ephemeral session takes no directories, so any that are set are ignored.
  if (options.storage == WebKitModuleOptions::Storage::ephemeral) {
    shared->session = webkit_network_session_new_ephemeral();
  } else {
    // The shop's cookies and login live here and survive restarts.
    if (options.dataDirectory.empty()) options.dataDirectory = defaultDataDirectory();
    if (options.cacheDirectory.empty()) options.cacheDirectory = defaultCacheDirectory();
    shared->session =
        webkit_network_session_new(options.dataDirectory.c_str(), options.cacheDirectory.c_str());
  }

  shared->settings = webkit_settings_new();
  // The store has one back gesture of its own; the page may ask for the camera.
  webkit_settings_set_enable_back_forward_navigation_gestures(shared->settings, FALSE);
  webkit_settings_set_enable_media_stream(shared->settings, TRUE);
  webkit_settings_set_enable_developer_extras(shared->settings, options.developerTools);
  webkit_settings_set_javascript_can_open_windows_automatically(shared->settings, FALSE);

  // The move has to follow the last read of options above, and routeDownloads comes after it so
  // that it finds the session and the options in place.
  shared->options = std::move(options);
  shared->routeDownloads();
  return shared;
}

}  // namespace

std::string defaultDataDirectory() {
  return inFolder(g_get_user_data_dir());
}

std::string defaultCacheDirectory() {
  return inFolder(g_get_user_cache_dir());
}

WebKitModuleImpl::WebKitModuleImpl(WebKitModuleOptions options)
    : shared_(makeShared(std::move(options))) {}

std::shared_ptr<platform::WebViewEngine> WebKitModuleImpl::makeWebView() {
  return makeEngine();
}

// Returns the concrete engine type; makeWebView hands out the same object as the platform
// interface.
std::shared_ptr<WebKitWebViewEngine> WebKitModuleImpl::makeEngine() {
  return WebKitWebViewEngine::make(shared_);
}

}  // namespace veranto::webkit
