/*
 * Holds a list of controllers and the index of the selected one, whose view alone it adds, filling
 * its own. Changing the selection swaps the views inside an appearance transition, and its own
 * appearance hooks are passed on to the selected tab.
 */
#include "ui/tab_bar_controller.h"

namespace veranto::ui {

void TabBarController::setViewControllers(
    std::vector<std::shared_ptr<ViewController>> controllers) {
  // The old tabs must be detached while `tabs_` still lists them.
  for (auto& tab : tabs_) {
    if (tab->isViewLoaded()) tab->view()->removeFromSuperview();
    tab->removeFromParent();
  }
  tabs_ = std::move(controllers);
  selected_ = 0;
  for (auto& tab : tabs_)
    addChild(tab);
  show();
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  // With no tabs, index 0 is already out of range and gives null.
  return selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
}

void TabBarController::setSelectedIndex(std::size_t index) {
  // With three tabs and tab 1 selected, only 0 and 2 pass; selecting the current tab again sends
  // no transitions.
  if (index >= tabs_.size() || index == selected_) return;
  auto previous = selectedViewController();
  const bool onScreen = isViewLoaded() && appearance() == Appearance::appeared;
  // `previous` is read before this line and `next` after it, as both come from `selected_`.
  selected_ = index;
  auto next = selectedViewController();
  if (onScreen) {
    previous->beginAppearanceTransition(false, false);
    next->beginAppearanceTransition(true, false);
  }
  if (previous->isViewLoaded()) previous->view()->removeFromSuperview();
  show();
  if (onScreen) {
    previous->endAppearanceTransition();
    next->endAppearanceTransition();
  }
}

void TabBarController::show() {
  auto selected = selectedViewController();
  if (!isViewLoaded() || !selected) return;
  const auto& child = selected->view();
  child->setLayout(Layout().edges());
  view()->addSubview(child);
}

void TabBarController::viewDidLoad() {
  show();
}

void TabBarController::viewWillAppear(bool animated) {
  if (auto s = selectedViewController()) s->beginAppearanceTransition(true, animated);
}
void TabBarController::viewDidAppear(bool) {
  if (auto s = selectedViewController()) s->endAppearanceTransition();
}
void TabBarController::viewWillDisappear(bool animated) {
  if (auto s = selectedViewController()) s->beginAppearanceTransition(false, animated);
}
void TabBarController::viewDidDisappear(bool) {
  if (auto s = selectedViewController()) s->endAppearanceTransition();
}

}  // namespace veranto::ui
