/*
 * Loads a screen's view on first use, keeps the links between controllers, and turns paired begin
 * and end calls into appearance callbacks. Ownership runs downwards: a controller holds its
 * children and the one it presents strongly, while parent and presenter are weak links that the
 * window climbs to decide what it shows. present() and dismiss() set up or clear those links, then
 * run begin, the window's host and end in one call. Notification handlers hold the controller
 * weakly and are removed by its address.
 */
#include "ui/view_controller.h"

#include <algorithm>

#include "platform/platform.h"
#include "ui/window.h"

namespace veranto::ui {

ViewController::~ViewController() {
  stopObservingNotifications();
}

const std::shared_ptr<View>& ViewController::view() {
  loadViewIfNeeded();
  return view_;
}

void ViewController::loadViewIfNeeded() {
  // A loadView() that calls view() would recurse without loading_. viewDidLoad() may use view(),
  // since view_ is set by then.
  if (view_ || loading_) return;
  loading_ = true;
  loadView();
  // An override of loadView() may leave the view unset; the callers here dereference it, so a
  // plain one takes its place.
  if (!view_) view_ = View::make();
  viewDidLoad();
  loading_ = false;
}

void ViewController::loadView() {
  view_ = View::make();
}

void ViewController::setNeedsStatusBarAppearanceUpdate() {
  if (Window* w = viewWindow()) w->statusBarAppearanceChanged(*this);
}

void ViewController::setOverrideUserInterfaceStyle(UserInterfaceStyle style) {
  interfaceStyle_ = style;
  if (view_) view_->setOverrideUserInterfaceStyle(style);
}

Window* ViewController::viewWindow() const {
  // Set only on a window's root. A presented controller, or one inside a container, is found
  // through its view.
  if (window_ != nullptr) return window_;
  return view_ ? view_->window() : nullptr;
}

bool ViewController::isShownInWindow() const {
  Window* window = viewWindow();
  return window != nullptr && window->shows(*this);
}

void ViewController::present(std::shared_ptr<ViewController> controller, bool animated,
                             const std::function<void()>& completion) {
  if (!controller || controller.get() == this) return;
  if (presented_ || controller->presenting_.lock() || controller->parent()) return;
  // A replaced root keeps its view in the window while it fades out; what it presented
  // then would stay over the next screen with no screen behind it.
  if (!isShownInWindow()) return;
  Window* window = viewWindow();
  presented_ = controller;
  // Both links and the view's window are in place before the appearance callbacks, so
  // isShownInWindow() is already true in viewWillAppear().
  controller->presenting_ = weak_from_this();
  controller->loadViewIfNeeded();
  controller->view_->window_ = window;
  controller->beginAppearanceTransition(true, animated);
  window->didPresent(controller, animated);
  // Does not wait for the animation: viewDidAppear() and the completion run before present()
  // returns.
  controller->endAppearanceTransition();
  if (completion) completion();
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
  if (!presented_) {
    // A presented controller asks its presenter to close it.
    if (auto presenter = presenting_.lock()) presenter->dismiss(animated, std::move(completion));
    return;
  }
  // What the presented controller presents goes first.
  if (presented_->presented_) presented_->dismiss(false);
  // The local pointer keeps the controller alive through its callbacks, and the empty presented_
  // lets them present something else on this controller.
  auto controller = std::move(presented_);
  presented_.reset();
  Window* window = controller->view_ ? controller->view_->window_ : nullptr;
  controller->beginAppearanceTransition(false, animated);
  if (window != nullptr) window->didDismiss(controller, animated);
  controller->endAppearanceTransition();
  // Cleared after the callbacks, so viewWillDisappear() and viewDidDisappear() still find the
  // window.
  if (controller->view_) controller->view_->window_ = nullptr;
  controller->presenting_.reset();
  if (completion) completion();
}

void ViewController::addChild(std::shared_ptr<ViewController> child) {
  if (!child || child.get() == this) return;
  // Must come before parent_ is set, as it resets it. A child that is already here moves to the
  // end.
  child->removeFromParent();
  child->parent_ = weak_from_this();
  children_.push_back(std::move(child));
}

void ViewController::removeFromParent() {
  auto parent = parent_.lock();
  parent_.reset();
  if (!parent) return;
  auto& siblings = parent->children_;
  // The parent may hold the last reference, so erasing can destroy this controller; no member is
  // touched afterwards.
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                [this](const auto& c) { return c.get() == this; }),
                 siblings.end());
}

void ViewController::observeNotification(const std::string& name, std::function<void()> handler) {
  if (!handler || !platform::Platform::isInstalled()) return;
  auto center = platform::Platform::current().notificationCenter;
  if (!center) return;
  observing_ = true;
  // weak_from_this() is empty inside a constructor, so a handler registered there would never run;
  // viewDidLoad() is a good place. The lock also keeps the controller alive while the handler
  // runs.
  center->addObserver(
      name,
      [weak = weak_from_this(), handler = std::move(handler)](const platform::Notification&) {
        if (auto self = weak.lock()) handler();
      },
      this);
}

void ViewController::observeApplicationDidBecomeActive(std::function<void()> handler) {
  observeNotification(platform::kApplicationDidBecomeActive, std::move(handler));
}

void ViewController::stopObservingNotifications() {
  if (!observing_) return;
  observing_ = false;
  if (!platform::Platform::isInstalled()) return;
  if (auto center = platform::Platform::current().notificationCenter) center->removeObserver(this);
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  loadViewIfNeeded();
  // Stored even when the state does not change, so the end call reports the latest value.
  animatedTransition_ = animated;
  if (appearing) {
    if (appearance_ == Appearance::appeared || appearance_ == Appearance::appearing) return;
    appearance_ = Appearance::appearing;
    // Stays set from here on; hasLeftWindow() uses it to tell a screen that was replaced from one
    // not shown yet.
    wasShown_ = true;
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::disappeared || appearance_ == Appearance::disappearing) return;
    appearance_ = Appearance::disappearing;
    viewWillDisappear(animated);
  }
}

// Acts on the latest begin only: begin(true), begin(false), end gives viewDidDisappear() and no
// viewDidAppear(). A second end does nothing.
void ViewController::endAppearanceTransition() {
  if (appearance_ == Appearance::appearing) {
    appearance_ = Appearance::appeared;
    viewDidAppear(animatedTransition_);
  } else if (appearance_ == Appearance::disappearing) {
    appearance_ = Appearance::disappeared;
    viewDidDisappear(animatedTransition_);
  }
}

}  // namespace veranto::ui
