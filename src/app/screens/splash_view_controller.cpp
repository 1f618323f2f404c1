/*
 * Lays out the splash and runs its hand-over timer. Each appearance posts a delayed task and then
 * tells the router, which may have the store page preloaded meanwhile. When the task fires,
 * handOver asks the router for the next screen and makes it the window's root. advanceWork_ holds
 * the pending task and is emptied on disappearance, while advanced_ stays set for the rest of the
 * screen's life.
 */
#include "app/screens/splash_view_controller.h"

#include "app/components/brand.h"
#include "app/services/app_router.h"
#include "base/weak.h"
#include "platform/platform.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/stack_view.h"

namespace veranto::app {

using ui::Font;
using ui::FontWeight;
using ui::Layout;

void SplashViewController::viewDidLoad() {
  view()->setBackgroundColor(base::Color::white());

  auto logo = ui::ImageView::make(ui::Image::named("HalvikLogo"));
  logo->setAccessibilityRole(ui::AccessibilityRole::image);
  logo->setAccessibilityLabel("Halvik Group");
  logo->setContentMode(ui::ContentMode::scaleAspectFit);
  view()->addSubview(logo);
  logo->setLayout(Layout().centerX().centerY().size(160, 160));

  auto footer = makeFooter();
  view()->addSubview(footer);
  footer->setLayout(Layout().leading().trailing().bottom(ui::safeArea()));
}

std::shared_ptr<ui::View> SplashViewController::makeFooter() {
  auto container = ui::View::make();

  auto rule = ui::View::make();
  rule->setBackgroundColor(Brand::hairline);
  rule->setLayout(Layout().size(48, 1));

  auto credit = ui::Label::make();
  credit->setAttributedText({"Powered by",
                             {.font = Font::system(12, FontWeight::medium),
                              .color = Brand::textMuted,
                              .kern = 1.2,
                              .lineSpacing = std::nullopt}});
  credit->setTextAlignment(ui::TextAlignment::center);

  auto maker = ui::Label::make("Halvik Group");
  maker->setFont(Font::system(16, FontWeight::medium));
  maker->setTextColor(kMakerColor);
  maker->setTextAlignment(ui::TextAlignment::center);

  auto stack = ui::StackView::make(ui::Axis::vertical);
  stack->setAlignment(ui::StackAlignment::center);
  stack->addArrangedSubview(rule);
  // Gap between the rule and the credit; the smaller 4 below keeps the two text lines together as
  // a pair.
  stack->setCustomSpacing(16, *rule);
  stack->addArrangedSubview(credit);
  stack->setCustomSpacing(4, *credit);
  stack->addArrangedSubview(maker);
  container->addSubview(stack);
  stack->setLayout(Layout().edges(16, 32, 20, 32));
  return container;
}

void SplashViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  if (!advanceWork_.isEmpty()) return;  // a hand-over is already pending
  advanceWork_ = platform::Platform::current().mainQueue->postDelayed(
      kHandOverDelay, base::weakly(this, [](SplashViewController& self) { self.handOver(); }));
  AppRouter::shared().splashAppeared();
}

void SplashViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  advanceWork_.cancel();
  // Emptied as well as cancelled, because viewDidAppear posts a new task only when isEmpty()
  // holds.
  advanceWork_ = {};
}

void SplashViewController::handOver() {
  // Replaced already (and fading out, so not yet told it disappeared): nothing to hand on.
  if (advanced_ || hasLeftWindow()) return;
  // Set before the root changes and not reset: if this screen appears again later, its timer still
  // runs out, but handOver returns at the check above.
  advanced_ = true;
  auto& router = AppRouter::shared();
  // afterSplash() also ends the router's wait for the splash, so call it only when the screen it
  // returns will be shown.
  router.setRoot(router.afterSplash(), true);
}

}  // namespace veranto::app
