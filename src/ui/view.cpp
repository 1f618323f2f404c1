/*
 * Keeps a tree in which parents own their children through shared pointers, while children and
 * gesture recognisers point back with raw pointers that must be cleared when the link ends.
 * Property setters store a value and call notify, which raises the change count and tells the
 * nearest live observer up the tree. Changes that affect placement also go through setNeedsLayout
 * to the installed toolkit. Without an observer or a toolkit the state is still stored and
 * counted.
 */
#include "ui/view.h"

#include <algorithm>

#include "ui/gesture_recognizer.h"
#include "ui/toolkit.h"

namespace veranto::ui {

View::View() = default;

// Children and recognisers may outlive this view through other owners, so their back pointers are
// cleared.
View::~View() {
  for (auto& child : subviews_)
    child->superview_ = nullptr;
  for (auto& gesture : gestures_)
    gesture->view_ = nullptr;
}

void View::addSubview(std::shared_ptr<View> child) {
  insertSubview(std::move(child), subviews_.size());
}

void View::insertSubview(std::shared_ptr<View> child, std::size_t index) {
  // The last test asks whether this view lies inside `child`; inserting it then would close a loop
  // and the walks up `superview_` would not end.
  if (!child || child.get() == this || isDescendant(*child)) return;
  child->removeFromSuperview();
  child->superview_ = this;
  // Clamped after the removal, which shortens the list if the child was already here: re-adding
  // the first of three passes 3, two remain, and it goes in at 2, the end.
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), child);
  ++changeCount_;
  if (auto o = observer()) o->viewDidAddSubview(*this, *child);
}

void View::removeFromSuperview() {
  View* parent = superview_;
  if (parent == nullptr) return;
  // Keep this view alive while its parent lets go of it.
  auto self = weak_from_this().lock();
  // Told while the link still stands, and looked up from the parent, so the observer sees the tree
  // as it was.
  if (auto o = parent->observer()) o->viewWillRemoveSubview(*parent, *this);
  superview_ = nullptr;
  ++changeCount_;
  auto& siblings = parent->subviews_;
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                [this](const std::shared_ptr<View>& v) { return v.get() == this; }),
                 siblings.end());
  // Comes last, so that a subclass such as StackView cleans up when the view is already out of the
  // list.
  parent->didRemoveSubview(*this);
}

// A view counts as its own descendant.
bool View::isDescendant(const View& ancestor) const {
  for (const View* v = this; v != nullptr; v = v->superview_) {
    if (v == &ancestor) return true;
  }
  return false;
}

// Only the root's `window_` counts, so a detached tree gives whatever its own root holds.
Window* View::window() const {
  const View* top = this;
  while (top->superview_ != nullptr)
    top = top->superview_;
  return top->window_;
}

void View::setBackgroundColor(base::Color color) {
  backgroundColor_ = color;
  notify(ViewProperty::backgroundColor);
}

void View::setAlpha(double alpha) {
  // Out-of-range values are clamped, not refused: 1.5 is stored as 1.
  alpha_ = std::clamp(alpha, 0.0, 1.0);
  notify(ViewProperty::alpha);
}

void View::setHidden(bool hidden) {
  if (hidden_ == hidden) return;
  hidden_ = hidden;
  notify(ViewProperty::hidden);
  // A hidden arranged view gives its place in a stack to its neighbours.
  if (superview_ != nullptr) superview_->setNeedsLayout();
}

void View::setCornerRadius(double radius) {
  cornerRadius_ = radius;
  notify(ViewProperty::cornerRadius);
}

void View::setMaskedCorners(unsigned corners) {
  // Bits outside the known corners are dropped. The change is reported as cornerRadius, so an
  // observer must reread both values for it.
  maskedCorners_ = corners & kCornersAll;
  notify(ViewProperty::cornerRadius);
}

void View::setBorderWidth(double width) {
  borderWidth_ = width;
  notify(ViewProperty::border);
}

void View::setBorderColor(base::Color color) {
  borderColor_ = color;
  notify(ViewProperty::border);
}

void View::setShadowColor(base::Color color) {
  shadowColor_ = color;
  notify(ViewProperty::shadow);
}

void View::setShadowOpacity(double opacity) {
  shadowOpacity_ = std::clamp(opacity, 0.0, 1.0);
  notify(ViewProperty::shadow);
}

void View::setShadowRadius(double radius) {
  shadowRadius_ = radius;
  notify(ViewProperty::shadow);
}

void View::setShadowOffset(Size offset) {
  shadowOffset_ = offset;
  notify(ViewProperty::shadow);
}

void View::setClipsToBounds(bool clips) {
  clipsToBounds_ = clips;
  notify(ViewProperty::clipsToBounds);
}

void View::setUserInteractionEnabled(bool enabled) {
  userInteractionEnabled_ = enabled;
  notify(ViewProperty::userInteraction);
}

void View::setTag(int tag) {
  tag_ = tag;
  notify(ViewProperty::tag);
}

void View::setOverrideUserInterfaceStyle(UserInterfaceStyle style) {
  interfaceStyle_ = style;
  notify(ViewProperty::interfaceStyle);
}

void View::setAccessibilityRole(AccessibilityRole role) {
  accessibilityRole_ = role;
  notify(ViewProperty::accessibility);
}

std::string View::accessibilityLabel() const {
  // An explicit label wins; setting an empty one returns to the label derived from what is shown.
  return accessibilityLabel_.empty() ? shownAccessibilityLabel() : accessibilityLabel_;
}

void View::setAccessibilityLabel(std::string label) {
  accessibilityLabel_ = std::move(label);
  notify(ViewProperty::accessibility);
}

void View::setAccessibilityChecked(bool checked) {
  if (accessibilityChecked_ == checked) return;
  accessibilityChecked_ = checked;
  notify(ViewProperty::accessibility);
}

namespace {
// The labels of what `view` shows inside it, in subview order; groups are looked into.
void appendPartLabels(const View& view, std::string& out) {
  for (const auto& child : view.subviews()) {
    // Skips the whole subtree, so nothing inside a hidden or decorative view is spoken.
    if (child->isHidden() || child->accessibilityRole() == AccessibilityRole::decoration) continue;
    std::string part = child->accessibilityLabel();
    // A group with a label of its own speaks for its contents; only an unlabelled one is opened.
    // "Total" beside an unlabelled group of "12" and "items" gives "Total 12 items".
    if (part.empty() && child->accessibilityRole() == AccessibilityRole::group) {
      appendPartLabels(*child, out);
      continue;
    }
    if (part.empty()) continue;
    if (!out.empty()) out += " ";
    out += part;
  }
}
}  // namespace

std::string View::shownAccessibilityLabel() const {
  std::string label;
  // Other roles give an empty label, so their parts are left to speak for themselves.
  if (speaksForItsParts(accessibilityRole_)) appendPartLabels(*this, label);
  return label;
}

float View::contentHuggingPriority(Axis axis) const {
  return hugging_[static_cast<int>(axis)];
}

void View::setContentHuggingPriority(float priority, Axis axis) {
  hugging_[static_cast<int>(axis)] = priority;
  notify(ViewProperty::priorities);
}

float View::contentCompressionResistancePriority(Axis axis) const {
  return compression_[static_cast<int>(axis)];
}

void View::setContentCompressionResistancePriority(float priority, Axis axis) {
  compression_[static_cast<int>(axis)] = priority;
  notify(ViewProperty::priorities);
}

void View::setLayout(const Layout& layout) {
  // Merged, not replaced: a top pin set earlier survives a later setLayout that only gives a
  // width. Call clearLayout first to start afresh.
  layout_.merge(layout);
  notify(ViewProperty::layout);
  setNeedsLayout();
}

void View::clearLayout() {
  layout_ = Layout();
  notify(ViewProperty::layout);
  setNeedsLayout();
}

void View::setFrame(Rect frame) {
  // Layout may set the same frame on each pass; only a real change is reported. No new layout is
  // requested, since the frame is the result of one.
  if (frame == frame_) return;
  frame_ = frame;
  notify(ViewProperty::frame);
}

// Stored silently: neither the observer nor the toolkit is told.
void View::setSafeAreaInsets(EdgeInsets insets) {
  safeAreaInsets_ = insets;
}

void View::setNeedsLayout() {
  ++changeCount_;
  if (auto* toolkit = Toolkit::current()) toolkit->setNeedsLayout(*this);
}

void View::layoutIfNeeded() {
  if (auto* toolkit = Toolkit::current()) toolkit->layoutIfNeeded(*this);
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
  if (!recognizer) return;
  // A recogniser belongs to one view at a time, so it leaves its old view first. The shared
  // pointer held here keeps it alive when that view lets go.
  if (recognizer->view_ != nullptr && recognizer->view_ != this) {
    recognizer->view_->removeGestureRecognizer(*recognizer);
  }
  // Already attached here: adding it again would list it twice.
  if (recognizer->view_ == this) return;
  recognizer->view_ = this;
  gestures_.push_back(std::move(recognizer));
  notify(ViewProperty::gestures);
}

void View::removeGestureRecognizer(const GestureRecognizer& recognizer) {
  auto it = std::find_if(gestures_.begin(), gestures_.end(),
                         [&](const auto& g) { return g.get() == &recognizer; });
  if (it == gestures_.end()) return;
  (*it)->view_ = nullptr;
  // Erasing may destroy the recogniser, so its back pointer is cleared before and `recognizer` is
  // not used after.
  gestures_.erase(it);
  notify(ViewProperty::gestures);
}

void View::setObserver(std::weak_ptr<ViewObserver> observer) {
  observer_ = std::move(observer);
}

std::shared_ptr<ViewObserver> View::observer() const {
  // The nearest observer wins, so one set on the root serves the whole tree unless a view below
  // has its own. An expired one is passed over and the walk goes on.
  for (const View* v = this; v != nullptr; v = v->superview_) {
    if (auto o = v->observer_.lock()) return o;
  }
  return nullptr;
}

void View::notify(ViewProperty property) {
  // Counted even when nobody observes.
  ++changeCount_;
  if (auto o = observer()) o->viewDidChange(*this, property);
}

}  // namespace veranto::ui
