#include "ui/view_controller.h"

namespace veranto::ui {

const std::shared_ptr<View>& ViewController::view() {
  loadViewIfNeeded();
  return view_;
}

void ViewController::loadViewIfNeeded() {
  if (view_ || loading_) return;
  loading_ = true;
  loadView();
  if (!view_) view_ = View::make();
  viewDidLoad();
  loading_ = false;
}

void ViewController::loadView() {
  view_ = View::make();
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  loadViewIfNeeded();
  animatedTransition_ = animated;
  if (appearing) {
    if (appearance_ == Appearance::appeared || appearance_ == Appearance::appearing) return;
    appearance_ = Appearance::appearing;
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::disappeared || appearance_ == Appearance::disappearing) return;
    appearance_ = Appearance::disappearing;
    viewWillDisappear(animated);
  }
}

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
