#include "bridge/web_view_fallback.h"

#include "base/weak.h"
#include "bridge/bundled_pages.h"
#include "platform/debug_log.h"
#include "platform/platform.h"

namespace veranto::bridge {

platform::WebRequest bridgeRequestFor(const base::Url& url) {
  return platform::WebRequest{url, platform::CachePolicy::protocolDefault, kBridgeLoadTimeout};
}

std::shared_ptr<WebViewFallback> WebViewFallback::attach(
    std::shared_ptr<platform::WebViewEngine> webView,
    std::function<std::optional<base::Url>()> startURL) {
  auto fallback = std::make_shared<WebViewFallback>(webView, std::move(startURL));
  fallback->loadFailures_ = webView->observeLoadFailures(
      base::weakly(fallback, [](WebViewFallback& self, const platform::LoadFailure& failure) {
        self.handleLoadFailure(failure);
      }));
  fallback->terminations_ = webView->observeWebProcessTermination(
      base::weakly(fallback, [](WebViewFallback& self, platform::WebProcessTermination reason) {
        self.handleWebProcessTermination(reason);
      }));
  return fallback;
}

WebViewFallback::WebViewFallback(std::shared_ptr<platform::WebViewEngine> webView,
                                 std::function<std::optional<base::Url>()> startURL)
    : webView_(webView), startURL_(std::move(startURL)) {}

WebViewFallback::~WebViewFallback() {
  loadFailures_.invalidate();
  terminations_.invalidate();
}

void WebViewFallback::handleLoadFailure(const platform::LoadFailure& failure) {
  auto webView = webView_.lock();
  if (!webView) return;
  // A superseded or stopped load says nothing about the network: the next page is on
  // its way (or already shown).
  if (failure.kind == platform::LoadErrorKind::cancelled) return;
  // The offline page itself failing must not start a loop of fallbacks.
  if (failure.url && bundledPageFor(*failure.url) != nullptr &&
      failure.url->path() == kOfflinePagePath) {
    return;
  }
  webView->load(bridgeRequestFor(bundledOfflinePageURL()));
}

void WebViewFallback::handleWebProcessTermination(platform::WebProcessTermination reason) {
  auto webView = webView_.lock();
  if (!webView) return;
  platform::debugLog([&] {
    switch (reason) {
      case platform::WebProcessTermination::crashed:
        return std::string("web process ended: crashed");
      case platform::WebProcessTermination::exceededMemoryLimit:
        return std::string("web process ended: exceeded its memory limit");
      case platform::WebProcessTermination::terminatedByAPI:
        return std::string("web process ended: terminated by the app");
    }
    return std::string("web process ended");
  });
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
      platform::debugLog([] { return std::string("web process keeps ending: offline page"); });
      webView->load(bridgeRequestFor(bundledOfflinePageURL()));
      return;
    }
  }
  // The view is blank now: show the page again (or the start page if there was none).
  auto target = webView->url();
  if (!target && startURL_) target = startURL_();
  if (target) webView->load(bridgeRequestFor(*target));
}

}  // namespace veranto::bridge
