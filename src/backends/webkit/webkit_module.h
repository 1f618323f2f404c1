#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/url.h"
#include "platform/web_view_engine.h"

// The WebKitGTK web view engine as a module of its own (libveranto_webkit.so). The desktop
// app loads it at run time, after its first frame, so that starting the app does not wait
// for WebKit's libraries; nothing in this header needs a WebKit header.
//
//   webkit::WebKitModuleOptions options;
//   options.isStorefrontPage = [](const base::Url& url) { return app::isStorefrontPage(url); };
//   options.openExternally = [system](const base::Url& url) { system->openURL(url); };
//   options.permissionGranted = [record](webkit::PagePermission kind) { ... };
//   auto module = webkit::WebKitModuleLoader::shared().load(options);   // loader.h
//   platform->makeWebView = [module] { return module->makeWebView(); };
//
// Every web view of one module shares its web context (with the app:// scheme), its
// network session (the cookies) and its settings; each has a user content manager of its
// own. Main thread only.

namespace veranto::webkit {

// What a page may ask of the device through the web view.
enum class PagePermission { location, camera, notifications };

struct WebKitModuleOptions {
  enum class Storage {
    persistent,  // cookies and caches under dataDirectory and cacheDirectory
    ephemeral,   // nothing written to disk (tests)
  };
  Storage storage = Storage::persistent;
  // Empty: $XDG_DATA_HOME/veranto and $XDG_CACHE_HOME/veranto.
  std::string dataDirectory;
  std::string cacheDirectory;

  // Pages of the storefront. A link that asks for a new window opens in the web view when
  // it names one, in the default handler when it is another http(s) or mailto: address,
  // and not at all otherwise. Unset: no page is a storefront page.
  std::function<bool(const base::Url&)> isStorefrontPage;
  // Opens a URL with its default handler. Unset: GIO's default handler for the URI.
  std::function<void(const base::Url&)> openExternally;
  // Whether the user's answers (the desktop permission record) allow `kind`. A page's
  // request is granted only on a storefront or bundled page and when this says so. Unset:
  // nothing is granted.
  std::function<bool(PagePermission)> permissionGranted;
};

// The engine object handed out also implements gtk::NativeWidget (its GtkWidget), so the
// GTK renderer can place it in a ui::WebViewSlot.
class WebKitModule {
 public:
  virtual ~WebKitModule() = default;
  virtual std::shared_ptr<platform::WebViewEngine> makeWebView() = 0;
};

}  // namespace veranto::webkit

extern "C" {
// The module's one exported entry point, found by the loader with g_module_symbol.
// Makes the module (its web context, network session and settings) on the first call and
// returns it on later ones; the options of the first call hold.
using VerantoWebKitModuleCreate =
    veranto::webkit::WebKitModule* (*)(const veranto::webkit::WebKitModuleOptions* options);
veranto::webkit::WebKitModule* veranto_webkit_module_create(
    const veranto::webkit::WebKitModuleOptions* options);
}
