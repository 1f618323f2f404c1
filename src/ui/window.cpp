#include "ui/window.h"

#include "base/weak.h"
#include "platform/platform.h"

namespace veranto::ui {

Window::Window(std::shared_ptr<WindowScene> scene) : scene_(std::move(scene)) {
  if (scene_) host_ = scene_->makeWindowHost();
}

Window::~Window() {
  if (root_) root_->window_ = nullptr;
}

void Window::setBackgroundColor(base::Color color) {
  backgroundColor_ = color;
  if (host_) host_->setBackgroundColor(color);
}

void Window::makeKeyAndVisible() {
  if (isVisible_) return;
  isVisible_ = true;
  if (host_) host_->makeKeyAndVisible();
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
    root_->window_ = this;
    root_->loadViewIfNeeded();
  }
  if (old && old->window_ == this) old->window_ = nullptr;

  if (!isVisible_) return;
  const bool animated = currentTransition_.has_value() && currentTransition_->duration > 0;
  if (old) old->beginAppearanceTransition(false, animated);
  if (root_) root_->beginAppearanceTransition(true, animated);

  const double duration = animated ? currentTransition_->duration : 0;
  if (!animated) {
    if (host_) host_->showRoot(root_, 0, [] {});
    finishSwap(std::move(old), root_);
    return;
  }
  ++runningTransitions_;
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
    platform::Platform::current().mainQueue->postDelayed(duration, std::move(done));
  }
}

void Window::finishSwap(std::shared_ptr<ViewController> old, std::shared_ptr<ViewController> next) {
  if (old) old->endAppearanceTransition();
  // A controller replaced again while its own transition ran ends as it now stands.
  if (next) next->endAppearanceTransition();
  old.reset();  // the replaced root is released here, once its transition is over
}

void Window::transition(double duration, std::uint32_t options,
                        const std::function<void()>& change) {
  TransitionRecord record{duration, options};
  transitions_.push_back(record);
  auto previous = currentTransition_;
  currentTransition_ = record;
  change();
  currentTransition_ = previous;
}

}  // namespace veranto::ui
