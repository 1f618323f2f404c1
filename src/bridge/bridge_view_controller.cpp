#include "bridge/bridge_view_controller.h"

#include "base/weak.h"
#include "bridge/bundled_pages.h"
#include "platform/platform.h"

namespace veranto::bridge {
namespace {
std::weak_ptr<BridgeViewController>& latest() {
  static std::weak_ptr<BridgeViewController> controller;
  return controller;
}

platform::WebRequest requestFor(const base::Url& url) {
  return platform::WebRequest{url, platform::CachePolicy::protocolDefault,
                              BridgeViewController::kLoadTimeout};
}
}  // namespace

BridgeViewController::~BridgeViewController() {
  loadFailures_.invalidate();
  terminations_.invalidate();
}

std::shared_ptr<BridgeViewController> BridgeViewController::current() {
  return latest().lock();
}

bool BridgeViewController::acceptsOpenedURL(const base::Url&) const {
  return false;
}

bool BridgeViewController::openURL(const base::Url& url) {
  if (!webView_ || !acceptsOpenedURL(url)) return false;
  webView_->load(requestFor(url));
  return true;
}

void BridgeViewController::loadView() {
  ui::ViewController::loadView();
  auto& platform = platform::Platform::current();
  if (platform.makeWebView) webView_ = platform.makeWebView();
  if (!webView_) return;
  // The page fills the screen, under the status bar and the home indicator.
  webViewSlot_ = ui::WebViewSlot::make();
  webViewSlot_->setEngineView(webView_);
  webViewSlot_->setLayout(ui::Layout().edges(0));
  view()->addSubview(webViewSlot_);
}

void BridgeViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  if (auto self = weak_from_this().lock()) {
    latest() = std::static_pointer_cast<BridgeViewController>(self);
  }
  if (webView_) {
    loadFailures_ = webView_->observeLoadFailures(
        base::weakly(this, [](BridgeViewController& self, const platform::LoadFailure& failure) {
          self.handleLoadFailure(failure);
        }));
    terminations_ = webView_->observeWebProcessTermination(
        base::weakly(this, [](BridgeViewController& self, platform::WebProcessTermination) {
          self.handleWebProcessTermination();
        }));
  }
  bridgeDidLoad();
  if (webView_) {
    if (auto start = startURL()) webView_->load(requestFor(*start));
  }
}

void BridgeViewController::handleLoadFailure(const platform::LoadFailure& failure) {
  if (!webView_) return;
  // A superseded or stopped load says nothing about the network: the next page is on
  // its way (or already shown).
  if (failure.kind == platform::LoadErrorKind::cancelled) return;
  // The offline page itself failing must not start a loop of fallbacks.
  if (failure.url && bundledPageFor(*failure.url) != nullptr &&
      failure.url->path() == kOfflinePagePath) {
    return;
  }
  webView_->load(requestFor(bundledOfflinePageURL()));
}

void BridgeViewController::handleWebProcessTermination() {
  if (!webView_) return;
  if (const auto& clock = platform::Platform::current().clock) {
    const double now = clock->now();
    recentTerminations_.push_back(now);
    // Ends older than the window no longer count (nor any from before a clock change).
    while (now - recentTerminations_.front() >= kTerminationWindowSeconds ||
           recentTerminations_.front() > now) {
      recentTerminations_.pop_front();
    }
    if (static_cast<int>(recentTerminations_.size()) > kMaxTerminationReloads) {
      // Reloading again would only end the same way: something the user can act on.
      webView_->load(requestFor(bundledOfflinePageURL()));
      return;
    }
  }
  // The view is blank now: show the page again (or the start page if there was none).
  auto target = webView_->url();
  if (!target) target = startURL();
  if (target) webView_->load(requestFor(*target));
}

}  // namespace veranto::bridge
