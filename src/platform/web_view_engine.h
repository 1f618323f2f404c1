#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/color.h"
#include "base/url.h"
#include "platform/http_client.h"
#include "platform/observation.h"
#include "platform/script_value.h"

// Stands for: WKWebView with its WKUserContentController on the phone; WebKitGTK 6.0 on the
// desktop.

namespace veranto::platform {

// The web view engine: one browser view with its page, history, scripts and the message
// channel from the page (WKWebView on the phone, WebKitGTK on the desktop). The bridge makes
// one through Platform::makeWebView and realises it as a view.
//
//   auto webView = Platform::current().makeWebView();
//   Observation o = webView->observeURL([weak] { ... weak->url() ... });
//   webView->load({*Url::parse("https://shop.example"), CachePolicy::protocolDefault, 60});
//   webView->evaluateJavaScript("1 + 1", [](std::optional<ScriptValue> r, auto error) { ... });
//
// Threads: everything is called and calls back on the main thread. Events (URL changes,
// load failures, web process terminations) and script completions are never delivered
// from inside a call into the engine: they arrive on a later turn of the main loop, in the
// order in which they happened.

struct WebRequest {
  base::Url url;
  CachePolicy cachePolicy = CachePolicy::protocolDefault;
  double timeoutSeconds = 60;
};

// Why a main-frame load failed.
enum class LoadErrorKind {
  // The load was superseded by another one, stopped, or turned into something other than
  // a page (a download, a policy decision). Nothing is wrong with the network.
  cancelled,
  // The page could not be reached: no network, unresolvable host, refused connection,
  // TLS failure, time-out.
  network,
  // Anything else (an unsupported scheme, a missing bundled file, ...).
  other,
};

// A load of the main frame that ended without showing the page. A page answered with an
// HTTP error status (404, 500, ...) is shown and is not a load failure.
struct LoadFailure {
  std::optional<base::Url> url;  // the URL that failed, when known
  LoadErrorKind kind = LoadErrorKind::other;
  std::string description;  // for diagnostics only; never shown to the user
};

enum class WebProcessTermination { crashed, exceededMemoryLimit, terminatedByAPI };

// A script evaluation that did not produce a value.
struct ScriptError {
  enum class Kind {
    exception,      // the script threw or did not parse
    invalidResult,  // the result cannot cross to native code (a promise, a cyclic object)
    other,
  };
  Kind kind = Kind::other;
  std::string message;  // for diagnostics only
};

enum class UserScriptInjectionTime { atDocumentStart, atDocumentEnd };

struct UserScript {
  std::string source;
  UserScriptInjectionTime injectionTime = UserScriptInjectionTime::atDocumentStart;
  bool forMainFrameOnly = true;
};

// What a page posts through window.webkit.messageHandlers.<name>.postMessage(body).
struct ScriptMessage {
  std::string name;
  ScriptValue body;
};

class UserContentController;

class ScriptMessageHandler {
 public:
  virtual ~ScriptMessageHandler() = default;
  // Asked as a message arrives, before its body is read: false drops it unread, so what a
  // page may not post costs no copy of it. By default every message is read.
  virtual bool acceptsScriptMessage(const std::string& name) {
    (void)name;
    return true;
  }
  virtual void didReceiveScriptMessage(UserContentController& controller,
                                       const ScriptMessage& message) = 0;
};

// The user scripts and named message handlers of one web view. It holds its handlers
// strongly until they are removed or the web view goes.
class UserContentController {
 public:
  virtual ~UserContentController() = default;
  // Applies to documents created after the call.
  virtual void addUserScript(const UserScript& script) = 0;
  virtual void removeAllUserScripts() = 0;
  // Exposes window.webkit.messageHandlers.<name> to every frame. False (and nothing
  // changes) when the name is empty or already registered.
  virtual bool addScriptMessageHandler(std::shared_ptr<ScriptMessageHandler> handler,
                                       const std::string& name) = 0;
  virtual void removeScriptMessageHandler(const std::string& name) = 0;
};

// A reload of the page shown: as the caches allow, or from the server (the desktop's
// Shift+F5; reloadFromOrigin on the phone).
enum class ReloadKind { normal, fromOrigin };

// What the view's own context menu (a long press on the phone, a secondary click on the
// desktop) offers beside copying and the editing of fields. An unset action leaves its
// item out; the engine never offers items that open pages (a link in a new window, an
// image on its own).
struct ContextMenuActions {
  std::function<void()> back;
  std::function<void()> reload;
};

// A file the page downloaded, saved where the engine keeps downloads.
struct FinishedDownload {
  std::string fileName;  // the name it was saved under, without its folder
};

enum class InterfaceStyle { unspecified, light, dark };

// How the page's scroll view adds the safe area to its content insets.
enum class ContentInsetAdjustment { automatic, scrollableAxes, never, always };

class WebViewEngine {
 public:
  virtual ~WebViewEngine() = default;

  // Navigation. load() makes `request.url` the current URL at once (the page follows);
  // a load already running is cancelled and reports a `cancelled` failure.
  virtual void load(const WebRequest& request) = 0;
  // The URL of the page shown or being loaded; none before the first load.
  virtual std::optional<base::Url> url() const = 0;
  virtual bool canGoBack() const = 0;
  virtual void goBack() = 0;
  virtual void reload(ReloadKind kind) = 0;

  // Calls `onChange` after each change of url() (no call for the value at registration).
  // The callback carries nothing: read url() for the value now.
  virtual Observation observeURL(std::function<void()> onChange) = 0;
  // Main-frame load failures.
  virtual Observation observeLoadFailures(std::function<void(const LoadFailure&)> onFailure) = 0;
  // Downloads that have been saved (which pages may download is the engine's rule).
  virtual Observation observeDownloads(std::function<void(const FinishedDownload&)> onFinished) = 0;
  // The page's web process ended; the view shows nothing until the next load.
  virtual Observation observeWebProcessTermination(
      std::function<void(WebProcessTermination)> onTermination) = 0;

  // Evaluates `source` in the main frame of the page. The completion runs once, later:
  // with the value (none for undefined) and no error, or with no value and the error.
  virtual void evaluateJavaScript(
      const std::string& source,
      std::function<void(std::optional<ScriptValue> result, std::optional<ScriptError> error)>
          completion) = 0;
  // None when this engine has no user content (no scripts, no message handlers).
  virtual std::shared_ptr<UserContentController> userContentController() = 0;

  // Appearance and behaviour.
  virtual void setBackgroundColor(base::Color color) = 0;
  virtual void setOpaque(bool opaque) = 0;
  virtual void setScrollViewBackgroundColor(base::Color color) = 0;
  virtual void setScrollViewContentInsetAdjustment(ContentInsetAdjustment adjustment) = 0;
  // The engine's own swipe gestures for history navigation.
  virtual void setAllowsBackForwardNavigationGestures(bool allowed) = 0;
  // Forces the page's colour scheme (prefers-color-scheme) and the view's own style.
  virtual void setInterfaceStyleOverride(InterfaceStyle style) = 0;
  virtual void setHidden(bool hidden) = 0;
  virtual bool isHidden() const = 0;
  // Takes the keyboard focus; false when the view cannot take it now.
  virtual bool becomeFirstResponder() = 0;
  // The page's zoom, 1 for its own size (WKWebView's pageZoom).
  virtual double pageZoom() const = 0;
  virtual void setPageZoom(double zoom) = 0;
  virtual void setContextMenuActions(ContextMenuActions actions) = 0;
};

}  // namespace veranto::platform
