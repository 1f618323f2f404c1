/*
 * Keeps the arranged views in an order of their own beside the subview list, with optional gaps
 * keyed by view address. It computes no positions: each change notifies the observer and asks for
 * a new layout.
 */
#include "ui/stack_view.h"

#include <algorithm>

namespace veranto::ui {

std::shared_ptr<StackView> StackView::make(Axis axis) {
  return std::make_shared<StackView>(axis);
}

void StackView::addArrangedSubview(std::shared_ptr<View> view) {
  if (!view || view.get() == this) return;
  // Adding a view again moves it to the end instead of listing it twice, and drops its custom gap.
  removeArrangedSubview(*view);
  arranged_.push_back(view);
  if (view->superview() != this) {
    addSubview(view);
  }
  notify(ViewProperty::stack);
  setNeedsLayout();
}

void StackView::removeArrangedSubview(const View& view) {
  auto it = std::find_if(arranged_.begin(), arranged_.end(),
                         [&](const auto& v) { return v.get() == &view; });
  if (it == arranged_.end()) return;
  arranged_.erase(it);
  // The key is a bare address, so a stale entry could pass its gap to a later view allocated
  // there.
  customSpacing_.erase(&view);
  notify(ViewProperty::stack);
  setNeedsLayout();
}

// Called by removeFromSuperview, so a view that leaves the tree leaves the arrangement too; a
// plain subview is not found and changes nothing.
void StackView::didRemoveSubview(View& child) {
  removeArrangedSubview(child);
}

void StackView::setAxis(Axis axis) {
  axis_ = axis;
  notify(ViewProperty::stack);
  setNeedsLayout();
}

void StackView::setSpacing(double spacing) {
  spacing_ = spacing;
  notify(ViewProperty::stack);
  setNeedsLayout();
}

void StackView::setCustomSpacing(double spacing, const View& after) {
  customSpacing_[&after] = spacing;
  notify(ViewProperty::stack);
  setNeedsLayout();
}

double StackView::spacingAfter(const View& view) const {
  auto it = customSpacing_.find(&view);
  return it == customSpacing_.end() ? spacing_ : it->second;
}

void StackView::setAlignment(StackAlignment alignment) {
  alignment_ = alignment;
  notify(ViewProperty::stack);
  setNeedsLayout();
}

void StackView::setDistribution(StackDistribution distribution) {
  distribution_ = distribution;
  notify(ViewProperty::stack);
  setNeedsLayout();
}

}  // namespace veranto::ui
