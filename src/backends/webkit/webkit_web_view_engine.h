#pragma once

#include <webkit/webkit.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "backends/gtk/native_widget.h"
#include "backends/webkit/webkit_module.h"
#include "platform/web_view_engine.h"

namespace veranto::webkit {

// The web context, network session and settings that the web views of one module share.
struct WebKitShared {
  WebKitWebContext* context = nullptr;
  WebKitNetworkSession* session = nullptr;
  WebKitSettings* settings = nullptr;
  WebKitModuleOptions options;
  // Hands each download of the session to the engine of its web view; one without an
  // engine (or without a view) is refused.
  void routeDownloads();

  // Owns one reference to each object.
  WebKitShared() = default;
  ~WebKitShared();
  WebKitShared(const WebKitShared&) = delete;
  WebKitShared& operator=(const WebKitShared&) = delete;
};

class WebKitUserContentController;

// The web view engine on a WebKitWebView. Every WebKit signal it connects is disconnected
// and its one idle source removed when it goes, so no callback reaches freed memory; the
// widget itself may live on in a GTK container until the renderer lets it go.
//
//   auto engine = WebKitWebViewEngine::make(shared);
//   gtk_box_append(box, engine->widget());
//   engine->load({*base::Url::parse("app://localhost/offline.html")});
//
// Events are queued and delivered in order from an idle source on the main context, never
// from inside a call into the engine (WebKit reports some of them synchronously, for
// example the URL change of load() and the end of terminateWebProcess()).
class WebKitWebViewEngine final : public platform::WebViewEngine,
                                  public gtk::NativeWidget,
                                  public std::enable_shared_from_this<WebKitWebViewEngine> {
 public:
  static std::shared_ptr<WebKitWebViewEngine> make(std::shared_ptr<WebKitShared> shared);
  ~WebKitWebViewEngine() override;
  WebKitWebViewEngine(const WebKitWebViewEngine&) = delete;
  WebKitWebViewEngine& operator=(const WebKitWebViewEngine&) = delete;

  // platform::WebViewEngine
  void load(const platform::WebRequest& request) override;
  std::optional<base::Url> url() const override;
  bool canGoBack() const override;
  void goBack() override;
  void reload(platform::ReloadKind kind) override;
  platform::Observation observeURL(std::function<void()> onChange) override;
  platform::Observation observeLoadFailures(
      std::function<void(const platform::LoadFailure&)> onFailure) override;
  platform::Observation observeWebProcessTermination(
      std::function<void(platform::WebProcessTermination)> onTermination) override;
  platform::Observation observeDownloads(
      std::function<void(const platform::FinishedDownload&)> onFinished) override;
  void evaluateJavaScript(const std::string& source,
                          std::function<void(std::optional<platform::ScriptValue>,
                                             std::optional<platform::ScriptError>)>
                              completion) override;
  std::shared_ptr<platform::UserContentController> userContentController() override;
  void setBackgroundColor(base::Color color) override;
  void setOpaque(bool opaque) override;
  void setScrollViewBackgroundColor(base::Color color) override;
  void setScrollViewContentInsetAdjustment(platform::ContentInsetAdjustment adjustment) override;
  void setAllowsBackForwardNavigationGestures(bool allowed) override;
  void setInterfaceStyleOverride(platform::InterfaceStyle style) override;
  void setHidden(bool hidden) override;
  bool isHidden() const override;
  bool becomeFirstResponder() override;
  double pageZoom() const override;
  void setPageZoom(double zoom) override;
  void setContextMenuActions(platform::ContextMenuActions actions) override;

  // A download that the view's page started (the network session's handler hands each one
  // to the engine of its view): saved when the page is a storefront page, else refused.
  void takeDownload(WebKitDownload* download);
  void notifyDownload(const platform::FinishedDownload& download);
  // The engine of a web view made by an engine, or null.
  static WebKitWebViewEngine* of(WebKitWebView* view);

  // gtk::NativeWidget
  GtkWidget* widget() override { return GTK_WIDGET(webView_); }

  WebKitWebView* webView() const { return webView_; }
  // Queues an event for delivery on a later turn of the main loop.
  void post(std::function<void(WebKitWebViewEngine&)> event);

 private:
  struct Passkey {};

 public:
  WebKitWebViewEngine(Passkey, std::shared_ptr<WebKitShared> shared);

 private:
  void connectSignals();
  void applyBackground();
  void startLoadTimer(double seconds);
  void stopLoadTimer();
  void routeNewWindow(const char* uri);

  // WebKit signal handlers (data: the engine).
  static void onNotifyURI(WebKitWebView*, GParamSpec*, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                               gpointer self);
  static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                     gpointer self);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static gboolean onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                      gpointer self);
  static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*,
                                gpointer self);
  static void onUnrealize(GtkWidget*, gpointer self);
  static void onMapped(GtkWidget*, gpointer self);
  static gboolean onLoadTimeout(gpointer self);
  static gboolean onDeliverEvents(gpointer self);

  std::shared_ptr<WebKitShared> shared_;
  WebKitWebView* webView_ = nullptr;  // one strong reference
  std::shared_ptr<WebKitUserContentController> content_;

  std::deque<std::function<void(WebKitWebViewEngine&)>> events_;
  guint eventSource_ = 0;
  guint loadTimer_ = 0;
  bool loadTimedOut_ = false;
  std::optional<std::string> reportedURI_;

  base::Color background_ = base::Color::white();
  bool opaque_ = true;
  // Unrealised since its last map: moved to another parent (the store's web view, made
  // during the splash, when the store screen shows it).
  bool unrealizedSinceMap_ = false;

  platform::ObserverList<> urlObservers_;
  platform::ObserverList<const platform::LoadFailure&> failureObservers_;
  platform::ObserverList<platform::WebProcessTermination> terminationObservers_;
  platform::ObserverList<const platform::FinishedDownload&> downloadObservers_;
  platform::ContextMenuActions contextMenu_;
};

}  // namespace veranto::webkit
