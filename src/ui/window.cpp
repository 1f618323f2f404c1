/*
 * Sizes and shows the root controller's view and swaps one root for another, at once or over a
 * timed transition. transition() publishes its duration while the change block runs;
 * setRootViewController() reads it, begins both controllers' appearance changes and leaves
 * finishSwap() to end them. Drawing goes to the host, and those calls are skipped when there is
 * none. The window pointers kept on controllers and views are plain, so they are cleared when a
 * root leaves or the window goes.
 */
#include "ui/window.h"

#include "platform/platform.h"

namespace veranto::ui {

Window::Window(std::shared_ptr<WindowScene> scene) : scene_(std::move(scene)) {
  if (scene_) host_ = scene_->makeWindowHost();
  // No shared_ptr owns the window yet, so weak_from_this() is still empty during attach().
  if (host_) host_->attach(*this);
}

Window::~Window() {
  if (root_) {
    // The root may outlive the window through another owner, so its pointers back are cleared. No
    // appearance callbacks run here.
    if (root_->window_ == this) root_->window_ = nullptr;
    detachView(*root_);
  }
}

void Window::setBackgroundColor(base::Color color) {
  backgroundColor_ = color;
  if (host_) host_->setBackgroundColor(color);
}

void Window::setSize(Size size) {
  size_ = size;
  if (root_) attachView(*root_);
}

void Window::setSafeAreaInsets(EdgeInsets insets) {
  safeAreaInsets_ = insets;
  if (root_) attachView(*root_);
}

// Loads the view if needed. It runs again on each change of size or insets, so it has to stay
// repeatable.
void Window::attachView(ViewController& controller) {
  const auto& view = controller.view();
  view->window_ = this;
  view->setFrame(Rect(0, 0, size_.width, size_.height));
  view->setSafeAreaInsets(safeAreaInsets_);
  view->setNeedsLayout();
}

void Window::detachView(ViewController& controller) {
  // Does not load a view just to detach it, and leaves alone one that belongs to another window by
  // now.
  const auto& view = controller.viewIfLoaded();
  if (view && view->window_ == this) view->window_ = nullptr;
}

void Window::layoutIfNeeded() {
  for (auto c = root_; c; c = c->presentedViewController()) {
    if (c->isViewLoaded()) c->view()->layoutIfNeeded();
  }
}

std::shared_ptr<ViewController> Window::topPresentedController() const {
  auto top = root_;
  while (top && top->presentedViewController())
    top = top->presentedViewController();
  return top;
}

bool Window::shows(const ViewController& controller) const {
  if (!root_) return false;
  std::shared_ptr<const ViewController> current = controller.shared_from_this();
  // Climbs by parent first, then by presenter. For an alert presented by a screen inside a root
  // container, the steps are alert, screen, container: true. A replaced root has neither link and
  // ends at null.
  while (current) {
    if (current == root_) return true;
    auto up = current->parent();
    current = up ? up : current->presentingViewController();
  }
  return false;
}

void Window::makeKeyAndVisible() {
  if (isVisible_) return;
  isVisible_ = true;
  if (host_) host_->makeKeyAndVisible();
  // A root installed earlier was loaded and sized but had no appearance callbacks; they run now.
  if (root_) {
    root_->beginAppearanceTransition(true, false);
    if (host_) host_->showRoot(root_, 0, [] {});
    root_->endAppearanceTransition();
  }
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (controller == root_) return;
  std::shared_ptr<ViewController> old = std::move(root_);
  root_ = std::move(controller);
  if (root_) {
    // Set before loading, so viewDidLoad() can already use window().
    root_->window_ = this;
    root_->loadViewIfNeeded();
    attachView(*root_);
  }
  if (old) {
    // Only the controller's pointer goes now. The old view keeps its own until finishSwap(), as it
    // may still be fading out.
    if (old->window_ == this) old->window_ = nullptr;
    // What the old screen presented (an alert) goes with it.
    if (old->presentedViewController()) old->dismiss(false);
  }

  // Nothing is on screen, so no appearance callbacks run; makeKeyAndVisible() runs them for the
  // root of that time.
  if (!isVisible_) {
    if (old) detachView(*old);
    return;
  }
  // A transition of 0 seconds swaps at once, like a call outside transition().
  const bool animated = currentTransition_.has_value() && currentTransition_->duration > 0;
  if (old) old->beginAppearanceTransition(false, animated);
  if (root_) root_->beginAppearanceTransition(true, animated);

  if (!animated) {
    if (host_) host_->showRoot(root_, 0, [] {});
    finishSwap(std::move(old), root_);
    return;
  }
  const double duration = currentTransition_->duration;
  // A count, not a flag, because a second swap can start before the first has ended.
  ++runningTransitions_;
  // Holds both controllers strongly, so the old root lives until the transition ends, but the
  // window weakly, so a running transition does not keep it alive.
  auto done = [weak = weak_from_this(), old, next = root_]() mutable {
    if (auto self = weak.lock()) {
      --self->runningTransitions_;
      self->finishSwap(std::move(old), std::move(next));
    } else {
      // The window is gone: the controllers still end their appearance transitions.
      if (old) old->endAppearanceTransition();
      if (next) next->endAppearanceTransition();
    }
  };
  if (host_) {
    host_->showRoot(root_, duration, std::move(done));
  } else {
    // Without a host the queue's delay stands in for the animation, so the callbacks keep the same
    // order.
    platform::Platform::current().mainQueue->postDelayed(duration, std::move(done));
  }
}

// Swapping A to B, then B to C before the first ends: the first finish ends A and skips B, which
// is no longer root; the second ends B and C. Going back from B to A instead, the first finish
// ends neither and the second ends both.
void Window::finishSwap(std::shared_ptr<ViewController> old, std::shared_ptr<ViewController> next) {
  // A controller that is the root again, or that a later change replaced while this
  // transition ran, ends its appearance with the transition that settles it.
  if (old && old != root_) {
    old->endAppearanceTransition();
    detachView(*old);
  }
  if (next && next == root_) next->endAppearanceTransition();
  old.reset();  // the replaced root is released here, once its transition is over
}

void Window::didPresent(const std::shared_ptr<ViewController>& controller, bool animated) {
  const auto& view = controller->view();
  // The presented view gets the same full frame and insets as a root; present() has already set
  // its window.
  view->setFrame(Rect(0, 0, size_.width, size_.height));
  view->setSafeAreaInsets(safeAreaInsets_);
  if (host_) host_->present(controller, animated);
  view->setNeedsLayout();
}

void Window::didDismiss(const std::shared_ptr<ViewController>& controller, bool animated) {
  if (host_) host_->dismiss(controller, animated);
}

void Window::statusBarAppearanceChanged(ViewController& controller) {
  if (host_) host_->statusBarAppearanceChanged(controller);
}

void Window::transition(double duration, std::uint32_t options,
                        const std::function<void()>& change) {
  TransitionRecord record{duration, options};
  transitions_.push_back(record);
  // Restored afterwards so that transitions nest: with 0.5 inside 0.28, a root set in the inner
  // block animates over 0.5, and one set after it in the outer block over 0.28.
  auto previous = currentTransition_;
  currentTransition_ = record;
  change();
  currentTransition_ = previous;
}

}  // namespace veranto::ui
