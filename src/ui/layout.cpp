/*
 * Describes where a view sits as plain data, without computing a frame. Each setter fills one slot
 * of `pins_`, indexed by the Edge value, or one optional size, and returns the layout so that
 * calls chain. A later call for the same edge replaces the earlier pin whole, and merge does the
 * same between two layouts.
 */
#include "ui/layout.h"

namespace veranto::ui {
namespace {
Anchor sibling(const std::shared_ptr<View>& view, Edge edge) {
  Anchor anchor;
  anchor.kind = Anchor::Kind::sibling;
  anchor.view = view;
  anchor.edge = edge;
  return anchor;
}
}  // namespace

Anchor superview() {
  return Anchor{};
}

Anchor safeArea() {
  Anchor anchor;
  anchor.kind = Anchor::Kind::safeArea;
  return anchor;
}

// For a top pin: if the header's bottom is at 100, top(32, below(header)) puts the top at 132.
Anchor below(const std::shared_ptr<View>& view) {
  return sibling(view, Edge::bottom);
}
// For a bottom pin, whose constant is subtracted: with the footer's top at 600, bottom(16,
// above(footer)) ends at 584.
Anchor above(const std::shared_ptr<View>& view) {
  return sibling(view, Edge::top);
}
Anchor after(const std::shared_ptr<View>& view) {
  return sibling(view, Edge::trailing);
}
Anchor before(const std::shared_ptr<View>& view) {
  return sibling(view, Edge::leading);
}

Layout& Layout::top(double constant, Anchor anchor, Relation relation) {
  pins_[static_cast<int>(Edge::top)] = Pin{std::move(anchor), constant, relation};
  return *this;
}
Layout& Layout::bottom(double constant, Anchor anchor, Relation relation) {
  pins_[static_cast<int>(Edge::bottom)] = Pin{std::move(anchor), constant, relation};
  return *this;
}
Layout& Layout::leading(double constant, Anchor anchor, Relation relation) {
  pins_[static_cast<int>(Edge::leading)] = Pin{std::move(anchor), constant, relation};
  return *this;
}
Layout& Layout::trailing(double constant, Anchor anchor, Relation relation) {
  pins_[static_cast<int>(Edge::trailing)] = Pin{std::move(anchor), constant, relation};
  return *this;
}
Layout& Layout::centerX(double offset, Anchor anchor) {
  pins_[static_cast<int>(Edge::centerX)] = Pin{std::move(anchor), offset, Relation::equal};
  return *this;
}
Layout& Layout::centerY(double offset, Anchor anchor) {
  pins_[static_cast<int>(Edge::centerY)] = Pin{std::move(anchor), offset, Relation::equal};
  return *this;
}
// The order is top, leading, bottom, trailing, so edges(8, 40, 24, 40) leaves 24 at the bottom.
// Centre pins and sizes set earlier stay.
Layout& Layout::edges(double t, double l, double b, double r, Anchor anchor) {
  top(t, anchor);
  leading(l, anchor);
  bottom(b, anchor);
  return trailing(r, std::move(anchor));
}
Layout& Layout::width(double value) {
  width_ = value;
  return *this;
}
Layout& Layout::height(double value) {
  height_ = value;
  return *this;
}
Layout& Layout::minWidth(double value) {
  minWidth_ = value;
  return *this;
}
Layout& Layout::minHeight(double value) {
  minHeight_ = value;
  return *this;
}

const std::optional<Pin>& Layout::pin(Edge edge) const {
  return pins_[static_cast<int>(edge)];
}

// Tests presence, not value: top(0) or width(0) already makes a layout non-empty.
bool Layout::isEmpty() const {
  for (const auto& p : pins_) {
    if (p) return false;
  }
  return !width_ && !height_ && !minWidth_ && !minHeight_;
}

Layout& Layout::merge(const Layout& other) {
  // 6 is the number of Edge values and of slots in `pins_`; a new edge must raise both.
  for (int i = 0; i < 6; ++i) {
    // Anchor, constant and relation are replaced together: top(24, safeArea()) merged with top(8)
    // becomes 8 from the superview. An absent pin in `other` never clears one here.
    if (other.pins_[i]) pins_[i] = other.pins_[i];
  }
  if (other.width_) width_ = other.width_;
  if (other.height_) height_ = other.height_;
  if (other.minWidth_) minWidth_ = other.minWidth_;
  if (other.minHeight_) minHeight_ = other.minHeight_;
  return *this;
}

}  // namespace veranto::ui
