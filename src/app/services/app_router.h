#pragma once

#include <memory>
#include <optional>

#include "base/url.h"

#include "ui/view_controller.h"
#include "ui/window.h"

namespace veranto::app {

// The one place that knows the window and replaces its root screen, and the two
// decisions that steer the flow.
//
//   AppRouter::shared().setRoot(AppRouter::shared().afterSplash(), true);
class AppRouter {
 public:
  static constexpr double kTransitionDuration = 0.28;
  static constexpr std::uint32_t kTransitionOptions =
      ui::kAnimationOptionTransitionCrossDissolve | ui::kAnimationOptionAllowAnimatedContent;

  static AppRouter& shared();
  static void resetShared();

  // Keeps the window weakly and starts the network monitor.
  void install(const std::shared_ptr<ui::Window>& window);
  // Installs `controller` as the window's root: a cross-dissolve when animating onto a
  // window that has a root, at once otherwise; dropped when no window is known.
  void setRoot(std::shared_ptr<ui::ViewController> controller, bool animated);
  // The screens the two decisions choose from.
  enum class Destination { consent, permissions, store, offline };

  // Consent until "consent_given", then permissions until "permissions_done", then entry().
  std::shared_ptr<ui::ViewController> afterSplash();
  // The store when online (by the monitor or the synchronous test) or once the store has
  // loaded on this installation; the offline screen otherwise.
  std::shared_ptr<ui::ViewController> entry();
  // What afterSplash() and entry() would choose now, without making a screen.
  Destination afterSplashDestination() const;
  Destination entryDestination() const;

  // The splash has come on: when its hand-over would lead to the store now, the platform
  // hears that the next screen shows a web view (Platform::expectWebView), and the store's
  // start page loads during the splash into the web view the store screen then adopts. A
  // hand-over that leads elsewhere drops it, recording nothing.
  void splashAppeared();

  // A storefront URL opened while no store screen exists yet in this run (with the launch,
  // or during the onboarding or the offline screen): the first store screen shows it
  // instead of the start page. A later one replaces it.
  void keepOpenedURL(const base::Url& url) { openedURL_ = url; }
  const std::optional<base::Url>& openedURL() const { return openedURL_; }
  void forgetOpenedURL() { openedURL_.reset(); }

 private:
  std::weak_ptr<ui::Window> window_;
  bool splashWaiting_ = false;  // from splashAppeared() until afterSplash()
  std::optional<base::Url> openedURL_;
};

}  // namespace veranto::app
