#pragma once

#include <memory>
#include <optional>

#include "app/services/page_message.h"
#include "base/url.h"
#include "bridge/bridge_view_controller.h"
#include "platform/observation.h"
#include "platform/web_view_engine.h"
#include "ui/gesture_recognizer.h"

namespace veranto::app {

class WeakScriptMessageHandler;

// The screen the shop lives on: the storefront in the bridge's web view, white and
// edge to edge, in light mode, without the web view's own swipe navigation.
//
// - Every storefront page it shows writes "store_loaded" and becomes the page it returns
//   to from the bundled offline page (on a return to the foreground or a back swipe while
//   online, and as soon as the network monitor reports online while it is shown).
// - A swipe from the left edge first asks the page (window.NuvoApp.handleBack), then steps
//   back in the history, or plays a light haptic when there is nothing to go back to.
// - Trusted pages may ask for the network settings through window.NuvoAndroid, which posts
//   to the message handler "nuvoNative".
// - Every appearance and every return to the foreground asks for an update check.
// - The web view's context menu goes back as the swipe does and reloads as reloadPage
//   does; each finished download is announced in a toast ("Downloaded NAME").
class StoreViewController : public bridge::BridgeViewController,
                            public ui::GestureRecognizerDelegate,
                            public platform::ScriptMessageHandler {
 public:
  static constexpr const char* kMessageHandlerName = kPageMessageHandlerName;
  static constexpr double kRecoveryTimeout = 60;

  StoreViewController() = default;
  ~StoreViewController() override;

  ui::StatusBarStyle preferredStatusBarStyle() const override {
    return ui::StatusBarStyle::darkContent;
  }
  ui::StatusBarAnimation preferredStatusBarUpdateAnimation() const override {
    return ui::StatusBarAnimation::fade;
  }

  // An opened URL is shown here when it is an http(s) storefront page
  // (isOpenableStoreURL); anything else is dropped.
  bool acceptsOpenedURL(const base::Url& url) const override;

  // Loads the start page, with the page scripts in place, into a web view that the next
  // store screen adopts (bridge::WebViewPreload), and returns that web view: drawn while
  // the splash shows, its page is on screen when the store comes on.
  static std::shared_ptr<platform::WebViewEngine> preload();

  // Each change of the web view's URL, with the URL it has now.
  void handleURLChange(const std::optional<base::Url>& url);
  // The application returned to the foreground.
  void appBecameActive();
  // The network monitor reported a path while the screen is shown.
  void networkUpdated(bool online);
  // The left-edge back gesture, on each change of its state.
  void edgePanned(ui::GestureRecognizer& recognizer);
  void handleBack();
  // Reload (F5 on the desktop, the context menu): the page shown again; on the bundled
  // offline page the store the user means instead, the recovery load.
  void reloadPage(platform::ReloadKind kind);
  void openNetworkSettings();

  // ui::GestureRecognizerDelegate: the edge swipe works while a scroll view scrolls.
  bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer& recognizer,
                                                      ui::GestureRecognizer& other) override;
  // platform::ScriptMessageHandler: the page's messages, forwarded by the weak handler.
  // Only those under "nuvoNative" while a trusted page shows are read at all.
  bool acceptsScriptMessage(const std::string& name) override;
  void didReceiveScriptMessage(platform::UserContentController& controller,
                               const platform::ScriptMessage& message) override;

 protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void bridgeDidLoad() override;
  // The store's home page.
  std::optional<base::Url> startURL() const override;
  bool adoptsPreloadedWebView() const override { return true; }

 private:
  void installURLObserver();
  void installEdgeGesture();
  void installScripts();
  void installContextMenuAndDownloads();
  void applyPreloadedEvents();
  void runRecoveryLoad();
  void checkForUpdate();

  std::optional<platform::Observation> urlObservation_;
  std::optional<platform::Observation> downloadObservation_;
  platform::Observation networkUpdates_;
  std::shared_ptr<ui::ScreenEdgePanGestureRecognizer> edgeGesture_;
  std::shared_ptr<WeakScriptMessageHandler> scriptHandler_;
  // The web view's URL when the view loaded, then the last storefront page shown.
  std::optional<base::Url> lastTrustedURL_;
};

}  // namespace veranto::app
