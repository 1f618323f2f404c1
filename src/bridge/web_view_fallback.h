#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "base/url.h"
#include "platform/observation.h"
#include "platform/web_view_engine.h"

namespace veranto::bridge {

// The bridge's answers to a web view's failures, from its first load on: a page that
// cannot be loaded gives way to the bundled offline page, and a web process that ends is
// given the page again unless it keeps ending.
//
//   auto fallback = WebViewFallback::attach(webView, [] { return startURL; });
//
// The rules hold while the returned object lives; a screen that adopts a web view made
// before it (WebViewPreload) keeps the same object, and with it the count of recent ends.
class WebViewFallback : public std::enable_shared_from_this<WebViewFallback> {
 public:
  // A web process that keeps ending (a page that crashes it or exhausts its memory) is
  // given the page again at most kMaxTerminationReloads times within
  // kTerminationWindowSeconds; the next end within that time shows the bundled offline
  // page instead.
  static constexpr int kMaxTerminationReloads = 3;
  static constexpr double kTerminationWindowSeconds = 10;

  // `startURL` is what a blank view gets after its web process ended before any page.
  static std::shared_ptr<WebViewFallback> attach(
      std::shared_ptr<platform::WebViewEngine> webView,
      std::function<std::optional<base::Url>()> startURL);

  WebViewFallback(std::shared_ptr<platform::WebViewEngine> webView,
                  std::function<std::optional<base::Url>()> startURL);
  ~WebViewFallback();
  WebViewFallback(const WebViewFallback&) = delete;
  WebViewFallback& operator=(const WebViewFallback&) = delete;

 private:
  void handleLoadFailure(const platform::LoadFailure& failure);
  void handleWebProcessTermination(platform::WebProcessTermination reason);

  std::weak_ptr<platform::WebViewEngine> webView_;
  std::function<std::optional<base::Url>()> startURL_;
  platform::Observation loadFailures_;
  platform::Observation terminations_;
  std::deque<double> recentTerminations_;  // clock times, oldest first
};

inline constexpr double kBridgeLoadTimeout = 60;
// The request every bridge load uses: the protocol's caching, kBridgeLoadTimeout.
platform::WebRequest bridgeRequestFor(const base::Url& url);

}  // namespace veranto::bridge
