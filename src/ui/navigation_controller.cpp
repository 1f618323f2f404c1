/*
 * Keeps a stack of controllers whose last element is the top, and holds the top one's view as a
 * subview filling its own. Push and pop change the stack first, then swap the views between the
 * begin and end calls of an appearance transition. The controller's own appearance hooks are
 * passed on to the top controller. Before the view is loaded only the stack and the parent links
 * change, and viewDidLoad catches up.
 */
#include "ui/navigation_controller.h"

namespace veranto::ui {

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
  // The root is only stacked here; viewDidLoad makes it a child and shows it.
  if (root) stack_.push_back(std::move(root));
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
  return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  if (presentedViewController()) return presentedViewController();
  return topViewController();
}

void NavigationController::show(const std::shared_ptr<ViewController>& controller) {
  // Does nothing before loading, so viewDidLoad must call it again for the top.
  if (!isViewLoaded() || !controller) return;
  const auto& child = controller->view();
  child->setLayout(Layout().edges());
  view()->addSubview(child);
}

void NavigationController::viewDidLoad() {
  for (auto& c : stack_)
    addChild(c);
  show(topViewController());
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller,
                                              bool animated) {
  if (!controller) return;
  // Read before the push, since afterwards the top is the new controller.
  auto previous = topViewController();
  stack_.push_back(controller);
  addChild(controller);
  if (!isViewLoaded()) return;
  // Transitions are sent only once this controller has fully appeared; otherwise its own
  // appearance hooks tell the top.
  const bool onScreen = appearance() == Appearance::appeared;
  if (previous && onScreen) previous->beginAppearanceTransition(false, animated);
  if (onScreen) controller->beginAppearanceTransition(true, animated);
  if (previous && previous->isViewLoaded()) previous->view()->removeFromSuperview();
  show(controller);
  if (previous && onScreen) previous->endAppearanceTransition();
  if (onScreen) controller->endAppearanceTransition();
}

void NavigationController::popViewController(bool animated) {
  // The root is never popped, which also guarantees that `next` exists below.
  if (stack_.size() < 2) return;
  // This copy keeps the controller alive after pop_back, until removeFromParent at the end.
  auto leaving = stack_.back();
  stack_.pop_back();
  auto next = topViewController();
  const bool onScreen = isViewLoaded() && appearance() == Appearance::appeared;
  if (onScreen) {
    leaving->beginAppearanceTransition(false, animated);
    next->beginAppearanceTransition(true, animated);
  }
  if (leaving->isViewLoaded()) leaving->view()->removeFromSuperview();
  show(next);
  if (onScreen) {
    leaving->endAppearanceTransition();
    next->endAppearanceTransition();
  }
  leaving->removeFromParent();
}

void NavigationController::viewWillAppear(bool animated) {
  if (auto top = topViewController()) top->beginAppearanceTransition(true, animated);
}
void NavigationController::viewDidAppear(bool) {
  if (auto top = topViewController()) top->endAppearanceTransition();
}
void NavigationController::viewWillDisappear(bool animated) {
  if (auto top = topViewController()) top->beginAppearanceTransition(false, animated);
}
void NavigationController::viewDidDisappear(bool) {
  if (auto top = topViewController()) top->endAppearanceTransition();
}

}  // namespace veranto::ui
