#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/url.h"
#include "platform/platform.h"
#include "platform/web_view_engine.h"

// The WebKitGTK web view engine as a module of its own (libveranto_webkit.so). The desktop
// app loads it at run time, after its first frame, so that starting the app does not wait
// for WebKit's libraries (backends/gtk/web_view_module.h); nothing in this header needs a
// WebKit header. The module's entry point:
//
//   extern "C" void veranto_webkit_module_init(veranto::platform::Platform* platform);
//
// sets platform->makeWebView. Its web views take the store host from the platform's bundle,
// open links outside the app with platform->system, and read page permissions from the
// platform's location, camera and notification services (the desktop permission record).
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
  // Whether the user's answers allow `kind`: calls `answer` once, on the main thread, now
  // or later. A page's request is granted only on a storefront or bundled page and when
  // this says so. Unset: nothing is granted.
  std::function<void(PagePermission kind, std::function<void(bool granted)> answer)>
      checkPermission;
  // Downloads of storefront pages are saved here under a name of their own (never over
  // another file); those of any other page are refused. Empty: the XDG download folder.
  std::string downloadDirectory;
  // The web inspector, in the context menu (development builds only).
  bool developerTools = false;
};

// The engine object handed out also implements gtk::NativeWidget (its GtkWidget), so the
// GTK renderer can place it in a ui::WebViewSlot.
class WebKitModule {
 public:
  virtual ~WebKitModule() = default;
  virtual std::shared_ptr<platform::WebViewEngine> makeWebView() = 0;
};

// The permission check on a platform's authorisation services: location when location
// services are on and the status is authorised, the camera when authorised, notifications
// when the settings read authorised, provisional or ephemeral. `platform` must outlive the
// check.
std::function<void(PagePermission, std::function<void(bool)>)> permissionCheckFromPorts(
    platform::Platform& platform);

}  // namespace veranto::webkit

extern "C" {
// The module's one exported entry point, found by the loader with g_module_symbol. The
// first call makes the module (its web context, network session and settings); every call
// sets platform->makeWebView and points the module at `platform`.
using VerantoWebKitModuleInit = void (*)(veranto::platform::Platform* platform);
void veranto_webkit_module_init(veranto::platform::Platform* platform);
}
