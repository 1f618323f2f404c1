// The one symbol libveranto_webkit.so exports.
#include <memory>

#include "app/services/page_classification.h"
#include "backends/webkit/webkit_module.h"
#include "backends/webkit/webkit_module_impl.h"

namespace {

// The platform the app runs on, for the module's own copy of the core (its code is
// linked in privately). Set by every init.
veranto::platform::Platform*& appPlatform() {
  static veranto::platform::Platform* platform = nullptr;
  return platform;
}

veranto::webkit::WebKitModuleImpl*& theModule() {
  static veranto::webkit::WebKitModuleImpl* module = nullptr;
  return module;
}

veranto::webkit::WebKitModuleOptions optionsForTheApp() {
  using veranto::webkit::PagePermission;
  veranto::webkit::WebKitModuleOptions options;
  // The store host from the bundle at each call, as the store screen reads it.
  options.isStorefrontPage = [](const veranto::base::Url& url) {
    return veranto::app::isStorefrontPage(url);
  };
  options.openExternally = [](const veranto::base::Url& url) {
    if (auto* platform = appPlatform(); platform && platform->system) {
      platform->system->openURL(url);
    }
  };
  options.checkPermission = [](PagePermission kind, std::function<void(bool)> answer) {
    static veranto::platform::Platform* checked = nullptr;
    static std::function<void(PagePermission, std::function<void(bool)>)> check;
    if (checked != appPlatform()) {
      checked = appPlatform();
      check = veranto::webkit::permissionCheckFromPorts(*checked);
    }
    check(kind, std::move(answer));
  };
#if defined(VERANTO_DEVELOPER_TOOLS)
  options.developerTools = true;
#endif
  return options;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void veranto_webkit_module_init(
    veranto::platform::Platform* platform) {
  if (!platform) return;
  appPlatform() = platform;
  // The module's copy of Platform::current() is the app's platform (not owned here).
  veranto::platform::Platform::install(
      std::shared_ptr<veranto::platform::Platform>(std::shared_ptr<void>(), platform));
  // Made once and kept for the process: the engines it hands out outlive any caller.
  if (theModule() == nullptr)
    theModule() = new veranto::webkit::WebKitModuleImpl(optionsForTheApp());
  platform->makeWebView = [] { return theModule()->makeWebView(); };
}
