#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/url.h"
#include "bridge/web_view_fallback.h"
#include "bridge/web_view_preload.h"
#include "platform/web_view_engine.h"
#include "ui/view_controller.h"
#include "ui/web_view_slot.h"

namespace veranto::bridge {

// A screen that hosts one web view: it makes the web view with its view, loads its start
// page by itself, shows the bundled offline page when a page cannot be loaded, and tells
// subclasses when it has set itself up.
//
//   class ShopViewController : public bridge::BridgeViewController {
//    protected:
//     std::optional<base::Url> startURL() const override { return base::Url::parse(...); }
//     void bridgeDidLoad() override {
//       BridgeViewController::bridgeDidLoad();
//       // webView() exists here (unless the platform has no web view)
//     }
//   };
//
// Subclasses that override viewDidLoad() call the base first: it runs the set-up, then
// bridgeDidLoad(), then the start page's load.
class BridgeViewController : public ui::ViewController {
 public:
  static constexpr double kLoadTimeout = kBridgeLoadTimeout;
  static constexpr int kMaxTerminationReloads = WebViewFallback::kMaxTerminationReloads;
  static constexpr double kTerminationWindowSeconds = WebViewFallback::kTerminationWindowSeconds;

  BridgeViewController() = default;
  ~BridgeViewController() override;

  // The web view: none until the view has loaded, and none on a platform without one.
  const std::shared_ptr<platform::WebViewEngine>& webView() const { return webView_; }
  // The web view's place in the view tree: a child of the root view that fills it. Its
  // engineView() is the platform::WebViewEngine. None without a web view.
  const std::shared_ptr<ui::WebViewSlot>& webViewSlot() const { return webViewSlot_; }
  // Without a web view (the platform has none: its web engine could not be loaded), the
  // screen shows the bundled offline page's heading and text natively instead of nothing.
  const std::shared_ptr<ui::View>& unavailableView() const { return unavailableView_; }

  // Whether a URL the system asks the app to open belongs in this web view. None does
  // by default.
  virtual bool acceptsOpenedURL(const base::Url& url) const;
  // Loads `url` in the web view if accepted; true when it did.
  bool openURL(const base::Url& url);

  // The bridge screen whose view loaded most recently and that still exists.
  static std::shared_ptr<BridgeViewController> current();

 protected:
  void loadView() override;
  void viewDidLoad() override;

  // Called once, when the web view has been made and connected, before the start page
  // loads. Overrides call the base first.
  virtual void bridgeDidLoad() {}
  // The page loaded when the view has loaded; none loads nothing.
  virtual std::optional<base::Url> startURL() const { return std::nullopt; }
  // Whether the screen takes the web view a WebViewPreload made for it, when there is one,
  // instead of making its own. None does by default.
  virtual bool adoptsPreloadedWebView() const { return false; }

  // Whether the web view came from a preload (its start page loading already).
  bool adoptedPreloadedWebView() const { return adoptedPreload_; }
  // The preload's initial URL, and what happened before the adoption, oldest first; empty
  // without a preload.
  const std::optional<base::Url>& preloadedInitialURL() const { return preloadInitialURL_; }
  std::vector<WebViewPreload::Event> takePreloadedEvents() { return std::move(preloadEvents_); }

 private:
  std::shared_ptr<platform::WebViewEngine> webView_;
  std::shared_ptr<ui::WebViewSlot> webViewSlot_;
  std::shared_ptr<ui::View> unavailableView_;
  std::shared_ptr<WebViewFallback> fallback_;
  std::unique_ptr<WebViewPreload> preload_;  // from loadView until the view has loaded
  bool adoptedPreload_ = false;
  std::optional<base::Url> preloadInitialURL_;
  std::optional<base::Url> preloadStartURL_;
  std::vector<WebViewPreload::Event> preloadEvents_;
};

}  // namespace veranto::bridge
