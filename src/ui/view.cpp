#include "ui/view.h"

#include <algorithm>

namespace veranto::ui {

void View::addSubview(std::shared_ptr<View> child) {
  if (!child || child.get() == this) return;
  child->removeFromSuperview();
  child->superview_ = this;
  subviews_.push_back(std::move(child));
}

void View::removeFromSuperview() {
  View* parent = superview_;
  if (parent == nullptr) return;
  superview_ = nullptr;
  auto& siblings = parent->subviews_;
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                [this](const std::shared_ptr<View>& v) { return v.get() == this; }),
                 siblings.end());
}

}  // namespace veranto::ui
