#pragma once

#include <deque>
#include <memory>
#include <optional>

#include "base/url.h"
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
  static constexpr double kLoadTimeout = 60;
  // A web process that keeps ending (a page that crashes it or exhausts its memory) is
  // given the page again at most kMaxTerminationReloads times within
  // kTerminationWindowSeconds; the next end within that time shows the bundled offline
  // page instead.
  static constexpr int kMaxTerminationReloads = 3;
  static constexpr double kTerminationWindowSeconds = 10;

  BridgeViewController() = default;
  ~BridgeViewController() override;

  // The web view: none until the view has loaded, and none on a platform without one.
  const std::shared_ptr<platform::WebViewEngine>& webView() const { return webView_; }
  // The web view's place in the view tree: a child of the root view that fills it. Its
  // engineView() is the platform::WebViewEngine. None without a web view.
  const std::shared_ptr<ui::WebViewSlot>& webViewSlot() const { return webViewSlot_; }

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

 private:
  void handleLoadFailure(const platform::LoadFailure& failure);
  void handleWebProcessTermination();

  std::shared_ptr<platform::WebViewEngine> webView_;
  std::shared_ptr<ui::WebViewSlot> webViewSlot_;
  platform::Observation loadFailures_;
  platform::Observation terminations_;
  std::deque<double> recentTerminations_;  // clock times, oldest first
};

}  // namespace veranto::bridge
