#include "app/screens/store_view_controller.h"

#include <cmath>
#include <string>

#include "app/components/toast.h"
#include "app/screens/store_page_scripts.h"
#include "app/services/app_router.h"
#include "app/services/network_monitor.h"
#include "app/services/page_classification.h"
#include "app/services/page_message.h"
#include "app/services/prefs.h"
#include "app/services/store_config.h"
#include "app/update/update_checker.h"
#include "base/weak.h"
#include "platform/debug_log.h"
#include "platform/platform.h"
#include "ui/scroll_view.h"

namespace veranto::app {

// Lets the web view's content controller, which holds its handlers strongly, hold the
// store screen only weakly: once the screen is gone, messages are dropped.
class WeakScriptMessageHandler final : public platform::ScriptMessageHandler {
 public:
  explicit WeakScriptMessageHandler(std::weak_ptr<platform::ScriptMessageHandler> target)
      : target_(std::move(target)) {}

  bool acceptsScriptMessage(const std::string& name) override {
    auto target = target_.lock();
    return target && target->acceptsScriptMessage(name);
  }
  void didReceiveScriptMessage(platform::UserContentController& controller,
                               const platform::ScriptMessage& message) override {
    if (auto target = target_.lock()) target->didReceiveScriptMessage(controller, message);
  }

 private:
  std::weak_ptr<platform::ScriptMessageHandler> target_;
};

namespace {

platform::UserScript pageSideScript() {
  return platform::UserScript{std::string(kPageSideSource),
                              platform::UserScriptInjectionTime::atDocumentStart,
                              /*forMainFrameOnly=*/false};
}

// A storefront URL opened before this run's first store screen, else the home page.
std::optional<base::Url> storeStartURL() {
  auto url = AppRouter::shared().openedURL();
  if (!url) url = StoreConfig::storeURL("");
  platform::debugLog(
      [&] { return "store URL " + (url ? url->string() : "(none: no store host)"); });
  return url;
}

bool isOnline() {
  return NetworkMonitor::shared().isOnline() || NetworkMonitor::isOnlineNow();
}

// Whether the back script's result says the page went back by itself.
bool pageHandledBack(const std::optional<platform::ScriptValue>& result) {
  if (!result) return false;
  if (result->isText()) return result->textValue() == "1";
  if (result->isBoolean()) return result->booleanValue();
  if (result->isNumber()) {
    const double number = result->numberValue();
    return number != 0 && !std::isnan(number);
  }
  return false;
}

}  // namespace

StoreViewController::~StoreViewController() {
  stopObservingNotifications();
  if (urlObservation_) urlObservation_->invalidate();
  if (downloadObservation_) downloadObservation_->invalidate();
}

std::optional<base::Url> StoreViewController::startURL() const {
  return storeStartURL();
}

bool StoreViewController::acceptsOpenedURL(const base::Url& url) const {
  return isOpenableStoreURL(url);
}

std::shared_ptr<platform::WebViewEngine> StoreViewController::preload() {
  auto start = storeStartURL();
  if (!start) return nullptr;
  return bridge::WebViewPreload::start({*start, {pageSideScript()}, {kMessageHandlerName}});
}

void StoreViewController::viewDidLoad() {
  BridgeViewController::viewDidLoad();
  // Shown now (or its load begun): a later store screen starts at the home page again.
  AppRouter::shared().forgetOpenedURL();
  view()->setBackgroundColor(base::Color::white());
  const auto& webView = this->webView();
  if (webView) {
    webView->setBackgroundColor(base::Color::white());
    webView->setOpaque(true);
    webView->setScrollViewBackgroundColor(base::Color::white());
    // Back navigation is the edge gesture's.
    webView->setAllowsBackForwardNavigationGestures(false);
  }
  setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::light);
  if (webView) {
    webView->setInterfaceStyleOverride(platform::InterfaceStyle::light);
    webView->setHidden(false);
  }
  installURLObserver();
  installEdgeGesture();
  // Whatever the web view shows now, storefront or not (a preloaded one: what it had as
  // its start page began to load).
  lastTrustedURL_ = adoptedPreloadedWebView() ? preloadedInitialURL()
                    : webView                 ? webView->url()
                                              : std::nullopt;
  observeApplicationDidBecomeActive(
      base::weakly(this, [](StoreViewController& self) { self.appBecameActive(); }));
  applyPreloadedEvents();
}

void StoreViewController::applyPreloadedEvents() {
  const auto& webView = this->webView();
  for (auto& event : takePreloadedEvents()) {
    if (auto* url = std::get_if<std::optional<base::Url>>(&event)) {
      handleURLChange(*url);
      continue;
    }
    // Only while the page that posted it is still shown: the trust rule looks at that.
    auto& message = std::get<bridge::WebViewPreload::Message>(event);
    auto content = webView ? webView->userContentController() : nullptr;
    if (content && message.postedOn && message.postedOn == webView->url()) {
      didReceiveScriptMessage(*content, message.message);
    }
  }
}

void StoreViewController::bridgeDidLoad() {
  BridgeViewController::bridgeDidLoad();
  if (const auto& webView = this->webView()) {
    // Edge to edge, under the status bar.
    webView->setScrollViewContentInsetAdjustment(platform::ContentInsetAdjustment::never);
  }
  installScripts();
  installContextMenuAndDownloads();
}

void StoreViewController::installContextMenuAndDownloads() {
  const auto& webView = this->webView();
  if (!webView) return;
  webView->setContextMenuActions(platform::ContextMenuActions{
      base::weakly(this, [](StoreViewController& self) { self.handleBack(); }),
      base::weakly(
          this, [](StoreViewController& self) { self.reloadPage(platform::ReloadKind::normal); }),
  });
  downloadObservation_ = webView->observeDownloads(
      base::weakly(this, [](StoreViewController& self, const platform::FinishedDownload& file) {
        Toast::show("Downloaded " + file.fileName, *self.view());
      }));
}

void StoreViewController::viewDidAppear(bool animated) {
  BridgeViewController::viewDidAppear(animated);
  if (const auto& webView = this->webView()) webView->becomeFirstResponder();
  checkForUpdate();
  // A window that keeps its focus never returns to the foreground: the network's return
  // recovers from the offline page as well.
  networkUpdates_ = NetworkMonitor::shared().observeUpdates(base::weakly(
      this, [](StoreViewController& self, bool online) { self.networkUpdated(online); }));
}

void StoreViewController::viewDidDisappear(bool animated) {
  BridgeViewController::viewDidDisappear(animated);
  networkUpdates_.invalidate();
}

void StoreViewController::checkForUpdate() {
  if (auto self = weak_from_this().lock()) UpdateChecker::shared().checkIfNeeded(self);
}

void StoreViewController::installURLObserver() {
  const auto& webView = this->webView();
  if (!webView) {
    urlObservation_.reset();
    return;
  }
  urlObservation_ = webView->observeURL(base::weakly(this, [](StoreViewController& self) {
    // The URL now, not the one the change carried: several changes may have passed.
    const auto& current = self.webView();
    self.handleURLChange(current ? current->url() : std::nullopt);
  }));
}

void StoreViewController::handleURLChange(const std::optional<base::Url>& url) {
  if (!url) return;
  // The offline page, other hosts and store URLs naming the offline page are never
  // recorded.
  if (!isStorefrontPage(*url)) return;
  Prefs::setBool(Prefs::kStoreLoaded, true);
  lastTrustedURL_ = url;
}

void StoreViewController::appBecameActive() {
  checkForUpdate();
  const auto& webView = this->webView();
  if (!isBundledOfflinePage(webView ? webView->url() : std::nullopt)) return;
  if (isOnline()) runRecoveryLoad();
}

void StoreViewController::networkUpdated(bool online) {
  const auto& webView = this->webView();
  if (online && isBundledOfflinePage(webView ? webView->url() : std::nullopt)) runRecoveryLoad();
}

void StoreViewController::runRecoveryLoad() {
  auto target = lastTrustedURL_ ? lastTrustedURL_ : StoreConfig::storeURL("");
  if (!target) return;
  if (const auto& webView = this->webView()) {
    webView->load(
        platform::WebRequest{*target, platform::CachePolicy::protocolDefault, kRecoveryTimeout});
  }
}

void StoreViewController::reloadPage(platform::ReloadKind kind) {
  const auto& webView = this->webView();
  if (!webView) return;
  if (isBundledOfflinePage(webView->url())) {
    runRecoveryLoad();
    return;
  }
  webView->reload(kind);
}

// --- Back navigation ---

void StoreViewController::installEdgeGesture() {
  if (edgeGesture_) return;
  auto gesture = std::make_shared<ui::ScreenEdgePanGestureRecognizer>();
  gesture->addTarget(base::weakly(
      this, [](StoreViewController& self, ui::GestureRecognizer& g) { self.edgePanned(g); }));
  gesture->setEdges(ui::kRectEdgeLeft);
  if (auto self = weak_from_this().lock()) {
    std::shared_ptr<ui::GestureRecognizerDelegate> delegate =
        std::static_pointer_cast<StoreViewController>(self);
    gesture->setDelegate(delegate);
  }
  view()->addGestureRecognizer(gesture);
  edgeGesture_ = std::move(gesture);
}

void StoreViewController::edgePanned(ui::GestureRecognizer& recognizer) {
  // A swipe the system cancels goes back like a finished one.
  const auto state = recognizer.state();
  if (state == ui::GestureState::ended || state == ui::GestureState::cancelled) handleBack();
}

bool StoreViewController::gestureRecognizerShouldRecognizeSimultaneously(
    ui::GestureRecognizer&, ui::GestureRecognizer& other) {
  return dynamic_cast<ui::ScrollView*>(other.view()) != nullptr;
}

void StoreViewController::handleBack() {
  const auto& webView = this->webView();
  if (!webView) return;
  if (isBundledOfflinePage(webView->url())) {
    // Nothing at all while offline: no script, no history step, no haptic.
    if (isOnline()) runRecoveryLoad();
    return;
  }
  webView->evaluateJavaScript(
      std::string(kBackScript),
      base::weakly(this,
                   [](StoreViewController& self, const std::optional<platform::ScriptValue>& result,
                      const std::optional<platform::ScriptError>& /*error*/) {
                     // The screen holds its web view for its whole life. Replaced and fading out:
                     // the swipe belonged to a screen that has left.
                     const auto& page = self.webView();
                     if (!page || self.hasLeftWindow()) return;
                     // An error counts as a page that did not go back.
                     if (pageHandledBack(result)) return;
                     if (page->canGoBack()) {
                       page->goBack();
                     } else {
                       platform::Platform::current().system->playLightImpactHaptic();
                     }
                   }));
}

// --- The page's message channel ---

void StoreViewController::installScripts() {
  const auto& webView = this->webView();
  if (!webView) return;
  auto content = webView->userContentController();
  if (!content) return;
  // A preloaded web view has it from its first document on.
  if (!adoptedPreloadedWebView()) content->addUserScript(pageSideScript());
  std::weak_ptr<platform::ScriptMessageHandler> target;
  if (auto self = weak_from_this().lock()) {
    target = std::static_pointer_cast<StoreViewController>(self);
  }
  scriptHandler_ = std::make_shared<WeakScriptMessageHandler>(target);
  content->addScriptMessageHandler(scriptHandler_, kMessageHandlerName);
}

bool StoreViewController::acceptsScriptMessage(const std::string& name) {
  // Decided before the page's body is read: only this channel, and only a trusted page.
  const auto& webView = this->webView();
  return name == kMessageHandlerName && isTrustedPage(webView ? webView->url() : std::nullopt);
}

void StoreViewController::didReceiveScriptMessage(platform::UserContentController&,
                                                  const platform::ScriptMessage& message) {
  if (pageActionFor(message) == PageAction::openNetworkSettings) openNetworkSettings();
}

void StoreViewController::openNetworkSettings() {
  const auto& webView = this->webView();
  if (!isTrustedPage(webView ? webView->url() : std::nullopt)) return;
  auto& system = *platform::Platform::current().system;
  auto settings = base::Url::parse(system.openSettingsURLString());
  if (!settings) return;
  system.openURL(*settings);
}

}  // namespace veranto::app
