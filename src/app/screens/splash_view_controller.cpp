#include "app/screens/splash_view_controller.h"

#include "app/support/app_router.h"
#include "base/weak.h"
#include "platform/platform.h"

namespace veranto::app {

void SplashViewController::viewDidLoad() {
  view()->setBackgroundColor(base::Color::white());
}

void SplashViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  if (!advanceWork_.isEmpty()) return;  // a hand-over is already pending
  advanceWork_ = platform::Platform::current().mainQueue->postDelayed(
      kHandOverDelay, base::weakly(this, [](SplashViewController& self) { self.handOver(); }));
}

void SplashViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  advanceWork_.cancel();
  advanceWork_ = {};
}

void SplashViewController::handOver() {
  if (advanced_) return;
  advanced_ = true;
  auto& router = AppRouter::shared();
  router.setRoot(router.afterSplash(), true);
}

}  // namespace veranto::app
