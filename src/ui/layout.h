#pragma once

#include <memory>
#include <optional>

namespace veranto::ui {

class View;

// The placement of a view in its superview, as data the backend realises. It is not a
// general constraint solver: each edge is pinned at most once, to the superview, to the
// superview's safe area, or to an edge of a sibling.
//
//   logo->setLayout(Layout().centerX().centerY().size(160, 160));
//   header->setLayout(Layout().top(24, safeArea()).leading(24).trailing(24));
//   scroll->setLayout(Layout().top(32, below(header)).leading().trailing()
//                         .bottom(16, above(footer)));
//   bubble->setLayout(Layout().centerX().leading(32, superview(), Relation::atLeast)
//                         .bottom(96, safeArea()));
//
// Constants are distances inwards (or away from the sibling): top = anchor + c,
// bottom = anchor - c, leading = anchor + c, trailing = anchor - c. With Relation::atLeast
// the distance may be larger than c (leading >= anchor + c, trailing <= anchor - c, ...).
// Centring constants are offsets (right and down). An edge without a pin and without a
// size follows the view's fitting size (its content); a view whose layout is empty keeps
// the frame its code sets. Views arranged in a StackView are placed by the stack; only
// their sizes count there.
enum class Edge { top, bottom, leading, trailing, centerX, centerY };

enum class Relation { equal, atLeast };

struct Anchor {
  enum class Kind { superview, safeArea, sibling };
  Kind kind = Kind::superview;
  // The sibling, for Kind::sibling (held weakly: a layout never keeps a view alive).
  std::weak_ptr<View> view;
  // The edge of the anchor; none means the same edge as the pinned one.
  std::optional<Edge> edge;
};

// The superview's own edge.
Anchor superview();
// The same edge of the superview's safe area.
Anchor safeArea();
// Edges of a sibling: its bottom (for a top pin), its top (for a bottom pin), its
// trailing edge (for a leading pin), its leading edge (for a trailing pin).
Anchor below(const std::shared_ptr<View>& sibling);
Anchor above(const std::shared_ptr<View>& sibling);
Anchor after(const std::shared_ptr<View>& sibling);
Anchor before(const std::shared_ptr<View>& sibling);

struct Pin {
  Anchor anchor;
  double constant = 0;
  Relation relation = Relation::equal;
};

class Layout {
 public:
  Layout& top(double constant = 0, Anchor anchor = {}, Relation relation = Relation::equal);
  Layout& bottom(double constant = 0, Anchor anchor = {}, Relation relation = Relation::equal);
  Layout& leading(double constant = 0, Anchor anchor = {}, Relation relation = Relation::equal);
  Layout& trailing(double constant = 0, Anchor anchor = {}, Relation relation = Relation::equal);
  Layout& top(Anchor anchor) { return top(0, std::move(anchor)); }
  Layout& bottom(Anchor anchor) { return bottom(0, std::move(anchor)); }
  Layout& leading(Anchor anchor) { return leading(0, std::move(anchor)); }
  Layout& trailing(Anchor anchor) { return trailing(0, std::move(anchor)); }
  Layout& centerX(double offset = 0, Anchor anchor = {});
  Layout& centerY(double offset = 0, Anchor anchor = {});
  // All four edges inset in the superview (or in its safe area).
  Layout& edges(double top, double leading, double bottom, double trailing, Anchor anchor = {});
  Layout& edges(double inset = 0, Anchor anchor = {}) {
    return edges(inset, inset, inset, inset, std::move(anchor));
  }
  Layout& width(double value);
  Layout& height(double value);
  Layout& size(double width, double height) { return this->width(width).height(height); }
  Layout& minWidth(double value);
  Layout& minHeight(double value);

  const std::optional<Pin>& pin(Edge edge) const;
  const std::optional<double>& width() const { return width_; }
  const std::optional<double>& height() const { return height_; }
  const std::optional<double>& minWidth() const { return minWidth_; }
  const std::optional<double>& minHeight() const { return minHeight_; }
  // No pin and no size: the view's code places it.
  bool isEmpty() const;
  // Takes every pin and size that `other` has; keeps the rest.
  Layout& merge(const Layout& other);

 private:
  std::optional<Pin> pins_[6];
  std::optional<double> width_;
  std::optional<double> height_;
  std::optional<double> minWidth_;
  std::optional<double> minHeight_;
};

}  // namespace veranto::ui
