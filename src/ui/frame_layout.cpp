/*
 * Computes the frames of a view tree from pins, sizes and stack settings. Going top down, the
 * engine places a view's direct subviews, runs its layoutSubviews hook and then descends; placing
 * asks fit() for sizes, which recurses through the labels, stacks and containers below. Widths are
 * settled before heights, because a height can depend on the width it is measured at. Sizes and
 * subview orders are remembered in an Engine that lives for one layout or fitting call.
 */
#include "ui/frame_layout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ui/label.h"
#include "ui/scroll_view.h"
#include "ui/stack_view.h"

namespace veranto::ui {
namespace {

// As a maximum width, a negative value means no limit, while 0 is a real limit.
constexpr double kUnbounded = -1;

double edgeOf(const Rect& r, Edge e) {
  switch (e) {
    case Edge::top:
      return r.minY();
    case Edge::bottom:
      return r.maxY();
    case Edge::leading:
      return r.minX();
    case Edge::trailing:
      return r.maxX();
    case Edge::centerX:
      return r.midX();
    case Edge::centerY:
      return r.midY();
  }
  return 0;
}

bool isSiblingPin(const std::optional<Pin>& pin) {
  return pin && pin->anchor.kind == Anchor::Kind::sibling;
}

// Null when the pin has no sibling anchor, the sibling is gone or it now sits under another
// parent, so a stale anchor does not affect sizes or order.
std::shared_ptr<View> siblingOf(const std::optional<Pin>& pin, const View& parent) {
  if (!isSiblingPin(pin)) return nullptr;
  auto s = pin->anchor.view.lock();
  return s && s->superview() == &parent ? s : nullptr;
}

bool isArrangedIn(const StackView& stack, const View& child) {
  for (const auto& v : stack.arrangedSubviews()) {
    if (v.get() == &child) return true;
  }
  return false;
}

bool hasSiblingPin(const View& view) {
  const Layout& l = view.layout();
  for (Edge e :
       {Edge::top, Edge::bottom, Edge::leading, Edge::trailing, Edge::centerX, Edge::centerY}) {
    if (isSiblingPin(l.pin(e))) return true;
  }
  return false;
}

// One layout pass. Placing a view measures its subtrees several times over (each axis,
// each sibling anchored to it, each stack that holds it), so a pass remembers what it
// measured and the order it found for each view's subviews. A view's layout hook may
// change anything below it: what the pass remembers goes after a hook that changed a view.
class Engine {
 public:
  // `safe` is the view's own safe area where its placement already tells it (a bar
  // pinned to the screen's bottom edge grows by the home-indicator inset it reaches under).
  Size fit(View& view, double maxWidth, EdgeInsets safe = {}) const {
    // The safe area belongs in the key because it can change the height: a container with a
    // subview pinned to it grows by the inset.
    const FitKey key{&view, maxWidth, safe.top, safe.left, safe.bottom, safe.right};
    if (const Size* known = fits_.find(key)) return *known;
    Size size = measure(view, maxWidth, safe);
    fits_.insert(key, size);
    return size;
  }

  void layoutTree(View& view) const {
    placeChildren(view);
    // Read after placeChildren, so changes made by the placement itself do not count and only what
    // the hook does can empty the caches.
    const std::uint64_t changes = View::changeCount();
    view.layoutSubviews();
    if (View::changeCount() != changes) {
      fits_.clear();
      orders_.clear();
    }
    // A copy: a layout hook may add or remove subviews. The copies share one stack.
    const std::size_t first = children_.size();
    children_.insert(children_.end(), view.subviews().begin(), view.subviews().end());
    const std::size_t end = children_.size();
    for (std::size_t i = first; i < end; ++i) {
      // The reference is to the view, not to its slot: the recursive call may grow children_ and
      // move the pointers, but the view stays where it is.
      View& child = *children_[i];
      layoutTree(child);
    }
    // Removes this level's copies and leaves the caller's range as it was.
    children_.resize(first);
  }

 private:
  struct FitKey {
    const View* view;
    double maxWidth, top, left, bottom, right;
    bool operator==(const FitKey&) const = default;
  };
  // What a pass measured: open addressing in one array, as a pass asks a few hundred
  // sizes and a node per entry cost more than the measuring.
  class FitCache {
   public:
    const Size* find(const FitKey& key) const {
      // Also covers the table before its first insert, when mask() would wrap around on a size of
      // 0.
      if (used_ == 0) return nullptr;
      for (std::size_t i = hash(key) & mask();; i = (i + 1) & mask()) {
        const Slot& slot = slots_[i];
        if (slot.generation != generation_) return nullptr;
        if (slot.key == key) return &slot.size;
      }
    }
    // Expects a key that is not stored yet, as it does not look for duplicates; fit() calls it
    // only after a miss.
    void insert(const FitKey& key, Size size) {
      // Keeps the table at most half full, so a probe meets a free slot and ends. With 64 slots
      // the 33rd insert grows it, since 2 * 33 = 66 is more than 64.
      if (2 * (used_ + 1) > slots_.size()) grow();
      std::size_t i = hash(key) & mask();
      while (slots_[i].generation == generation_)
        i = (i + 1) & mask();
      slots_[i] = Slot{key, size, generation_};
      ++used_;
    }
    void clear() {
      // A new generation frees all the slots at once without touching the array, which is then
      // reused.
      ++generation_;
      used_ = 0;
    }

   private:
    struct Slot {
      FitKey key;
      Size size;
      std::uint64_t generation = 0;
    };
    std::size_t mask() const { return slots_.size() - 1; }
    static std::size_t hash(const FitKey& k) {
      std::uint64_t h = reinterpret_cast<std::uintptr_t>(k.view);
      // Keys holding -0 and 0 compare equal, so they must hash alike too; adding 0.0 turns -0 into
      // 0.
      for (double d : {k.maxWidth, k.top, k.left, k.bottom, k.right})
        h = (h ^ std::bit_cast<std::uint64_t>(d + 0.0)) * 0x9E3779B97F4A7C15ull;  // -0 as 0
      // The mask keeps only low bits, so the high bits, where the multiplication mixes best, are
      // folded down into them.
      return static_cast<std::size_t>(h ^ (h >> 29));
    }
    void grow() {
      std::vector<Slot> old = std::move(slots_);
      // Sizes stay powers of two (64, 128, 256), which mask() relies on.
      slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
      const std::uint64_t live = generation_;
      // Fresh slots carry generation 0 and so read as free. Entries of earlier generations are
      // left behind in the copy below.
      generation_ = 1;
      used_ = 0;
      for (const Slot& slot : old) {
        if (slot.generation == live) insert(slot.key, slot.size);
      }
    }
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::uint64_t generation_ = 1;  // a slot of another generation is free
  };

  Size measure(View& view, double maxWidth, EdgeInsets safe) const {
    const Layout& l = view.layout();
    // A fixed width replaces the offered one, so text is measured at the width it will get. The
    // minimums are applied last and win: a width of 100 with a minimum of 120 gives 120.
    double proposed = l.width() ? *l.width() : maxWidth;
    Size natural = naturalSize(view, proposed, safe);
    if (l.width()) natural.width = *l.width();
    if (l.height()) natural.height = *l.height();
    if (l.minWidth()) natural.width = std::max(natural.width, *l.minWidth());
    if (l.minHeight()) natural.height = std::max(natural.height, *l.minHeight());
    return natural;
  }

  Size naturalSize(View& view, double maxWidth, EdgeInsets safe) const {
    switch (view.layoutRole()) {
      case View::LayoutRole::label: {
        // No limit and a limit of 0 are both passed as 0; the next line tells them apart and cuts
        // the width to 0 only for the real limit.
        Size s = static_cast<Label&>(view).sizeThatFits(maxWidth > 0 ? maxWidth : 0);
        if (maxWidth >= 0) s.width = std::min(s.width, maxWidth);
        return s;
      }
      case View::LayoutRole::stack:
        return stackSize(static_cast<StackView&>(view), maxWidth);
      case View::LayoutRole::scroll:
        // Content does not make a scroll view bigger; its size has to come from its pins, its
        // fixed or minimum lengths, or its stack.
        return {0, 0};
      case View::LayoutRole::plain:
        break;
    }
    Size intrinsic = view.intrinsicContentSize();
    // One known axis is enough; the unknown one counts as 0, so {-1, 20} becomes {0, 20}.
    if (intrinsic.width >= 0 || intrinsic.height >= 0) {
      Size s{std::max(0.0, intrinsic.width), std::max(0.0, intrinsic.height)};
      if (maxWidth >= 0) s.width = std::min(s.width, maxWidth);
      return s;
    }
    return containerSize(view, maxWidth, safe);
  }

  // A plain view is as big as its pinned subviews need. Given a width, the height is the
  // one it has at exactly that width, and the width the smaller of it and the content's.
  Size containerSize(View& view, double maxWidth, EdgeInsets safe) const {
    double natural = 0;
    for (auto& child : view.subviews()) {
      // A subview without layout rules is not placed by the engine either, so it adds nothing to
      // the size.
      if (child->layout().isEmpty()) continue;
      natural = std::max(natural, horizontalExtent(*child, view, 0));
    }
    const double width = maxWidth >= 0 ? maxWidth : natural;
    // Place the subviews across this width to know their heights.
    double height = 0;
    std::vector<std::pair<View*, Rect>> placed;
    // This pass settles widths and the heights they lead to. The y values stay 0, as
    // verticalExtent reads only the heights.
    forEachOrdered(view, [&](View& child) {
      if (child.layout().isEmpty()) return;
      auto [x, w] = horizontal(child, view, width, EdgeInsets{}, placed);
      double h = fit(child, w).height;
      placed.emplace_back(&child, Rect(x, 0, w, h));
    });
    forEachOrdered(view, [&](View& child) {
      if (child.layout().isEmpty()) return;
      height = std::max(height, verticalExtent(child, view, placed, safe, 0));
    });
    return {std::min(width, natural), height};
  }

  // The width the parent needs for this child: its natural width, its edge constants and the
  // extent of the sibling it follows. A label 80 wide, pinned 8 after an icon 24 wide that starts
  // at 16, needs 80 + 8 + 24 + 16 = 128.
  double horizontalExtent(View& child, View& parent, int depth) const {
    const Layout& l = child.layout();
    double w = fit(child, kUnbounded).width;
    // An offset from the centre costs room on both sides: a child 100 wide and 10 off centre needs
    // 120, where it spans 20 to 120.
    if (l.pin(Edge::centerX)) return w + 2 * std::abs(l.pin(Edge::centerX)->constant);
    double extent = w;
    if (const auto& p = l.pin(Edge::leading)) {
      extent += p->constant;
      // The depth limit ends the recursion when siblings are anchored to each other in a ring.
      if (auto s = siblingOf(p, parent); s && depth < 16) {
        extent += horizontalExtent(*s, parent, depth + 1);
      }
    }
    if (const auto& p = l.pin(Edge::trailing); p && !isSiblingPin(p)) extent += p->constant;
    return extent;
  }

  double verticalExtent(View& child, View& parent,
                        const std::vector<std::pair<View*, Rect>>& placed, EdgeInsets safe,
                        int depth) const {
    const Layout& l = child.layout();
    double h = 0;
    // The height comes from the earlier pass, where it was measured at the child's real width; a
    // child not found there counts as 0 high.
    for (const auto& [v, r] : placed) {
      if (v == &child) h = r.height();
    }
    if (l.pin(Edge::centerY)) return h + 2 * std::abs(l.pin(Edge::centerY)->constant);
    double extent = h;
    if (const auto& p = l.pin(Edge::top)) {
      extent += p->constant;
      if (p->anchor.kind == Anchor::Kind::safeArea) extent += safe.top;
      if (auto s = siblingOf(p, parent); s && depth < 16) {
        extent += verticalExtent(*s, parent, placed, safe, depth + 1);
      }
    }
    if (const auto& p = l.pin(Edge::bottom); p && !isSiblingPin(p)) {
      extent += p->constant;
      // A bar 49 high, pinned to the safe area's bottom with an inset of 34, needs 49 + 34 = 83.
      if (p->anchor.kind == Anchor::Kind::safeArea) extent += safe.bottom;
    }
    return extent;
  }

  // Calls `f` with each subview, the siblings they are anchored to first. Indexed, and
  // the subviews counted again at each step: placing a view tells the renderer, which
  // must not be able to make this read past the end.
  template <class F>
  void forEachOrdered(View& parent, F&& f) const {
    bool anchored = false;
    for (const auto& child : parent.subviews())
      anchored = anchored || hasSiblingPin(*child);
    // Without sibling pins the subview order will do, so nothing is sorted or remembered.
    if (!anchored) {
      for (std::size_t i = 0; i < parent.subviews().size(); ++i)
        f(*parent.subviews()[i]);
      return;
    }
    auto known = orders_.find(&parent);
    if (known == orders_.end()) known = orders_.emplace(&parent, order(parent)).first;
    // This reference survives nested calls that add other parents, because an unordered_map does
    // not move its elements when it rehashes.
    const std::vector<View*>& order = known->second;
    for (View* child : order)
      f(*child);
  }

  // Sweeps over the waiting views and takes those whose sibling anchors are already out. For A, B
  // and C with A anchored to C, the first sweep takes B and C and the second takes A.
  static std::vector<View*> order(View& parent) {
    std::vector<View*> pending;
    for (auto& c : parent.subviews())
      pending.push_back(c.get());
    std::vector<View*> out;
    while (!pending.empty()) {
      bool progressed = false;
      for (auto it = pending.begin(); it != pending.end();) {
        View* v = *it;
        bool ready = true;
        for (Edge e : {Edge::top, Edge::bottom, Edge::leading, Edge::trailing, Edge::centerX,
                       Edge::centerY}) {
          auto s = siblingOf(v->layout().pin(e), parent);
          if (s && std::find(out.begin(), out.end(), s.get()) == out.end()) ready = false;
        }
        if (ready) {
          out.push_back(v);
          it = pending.erase(it);
          progressed = true;
        } else {
          ++it;
        }
      }
      // A sweep that takes nothing means the rest are anchored in a ring. They are appended in
      // subview order, so each is still placed and the loop ends.
      if (!progressed) {
        out.insert(out.end(), pending.begin(), pending.end());
        break;
      }
    }
    return out;
  }

  static std::optional<double> anchorValue(const std::optional<Pin>& pin, Edge pinned,
                                           const View& parent, Size bounds, EdgeInsets safe,
                                           const std::vector<std::pair<View*, Rect>>& placed) {
    if (!pin) return std::nullopt;
    // A pin that names no edge of its target meets the same edge that it pins.
    Edge e = pin->anchor.edge.value_or(pinned);
    switch (pin->anchor.kind) {
      case Anchor::Kind::superview:
        return edgeOf(Rect(0, 0, bounds.width, bounds.height), e);
      case Anchor::Kind::safeArea:
        return edgeOf(Rect(safe.left, safe.top, bounds.width - safe.left - safe.right,
                           bounds.height - safe.top - safe.bottom),
                      e);
      case Anchor::Kind::sibling: {
        auto s = pin->anchor.view.lock();
        // With no value the axis is resolved as if this pin were not there.
        if (!s || s->superview() != &parent) return std::nullopt;
        for (const auto& [v, r] : placed) {
          if (v == s.get()) return edgeOf(r, e);
        }
        // A sibling not placed by this loop, such as a stack's arranged view, is taken at the
        // frame it has now.
        return edgeOf(s->frame(), e);
      }
    }
    return std::nullopt;
  }

  // One axis of a view's frame from its pins: the start edge, the end edge, the centre.
  struct AxisPins {
    std::optional<double> start, end, center;
    bool startEqual = true, endEqual = true;
    std::optional<double> fixed, minimum;
  };

  template <class Natural>
  static std::pair<double, double> resolve(const AxisPins& a, Natural natural) {
    // Two exact edges settle the axis on their own: the natural, fixed and minimum lengths are not
    // consulted, and crossed edges give length 0.
    if (a.start && a.end && a.startEqual && a.endEqual && !a.center) {
      return {*a.start, std::max(0.0, *a.end - *a.start)};
    }
    double maxLength = std::numeric_limits<double>::infinity();
    if (a.start && a.end) maxLength = *a.end - *a.start;
    if (a.center) {
      // Around a given centre the view can grow only until it meets the nearer edge: centre 195
      // and start 16 allow 2 * (195 - 16) = 358.
      if (a.start) maxLength = std::min(maxLength, 2 * (*a.center - *a.start));
      if (a.end) maxLength = std::min(maxLength, 2 * (*a.end - *a.center));
    }
    maxLength = std::max(0.0, maxLength);
    // A fixed length is not cut to the limit, and the natural length is measured only when there
    // is no fixed one.
    double length =
        a.fixed ? *a.fixed
                : std::min(natural(std::isinf(maxLength) ? kUnbounded : maxLength), maxLength);
    if (a.minimum) length = std::max(length, *a.minimum);
    double origin = 0;
    // The centre decides first, then an exact start, then an exact end. A view with only
    // inequalities rests against its start if it has one, otherwise its end; without pins it sits
    // at 0.
    if (a.center) {
      origin = *a.center - length / 2;
    } else if (a.start && a.startEqual) {
      origin = *a.start;
    } else if (a.end && a.endEqual) {
      origin = *a.end - length;
    } else if (a.start) {
      origin = *a.start;
    } else if (a.end) {
      origin = *a.end - length;
    }
    return {origin, length};
  }

  std::pair<double, double> horizontal(View& child, const View& parent, double width,
                                       EdgeInsets safe,
                                       const std::vector<std::pair<View*, Rect>>& placed) const {
    const Layout& l = child.layout();
    // Only horizontal edges are read from these bounds, so the height can stay 0.
    Size bounds{width, 0};
    AxisPins a;
    if (auto v = anchorValue(l.pin(Edge::leading), Edge::leading, parent, bounds, safe, placed)) {
      a.start = *v + l.pin(Edge::leading)->constant;
      a.startEqual = l.pin(Edge::leading)->relation == Relation::equal;
    }
    if (auto v = anchorValue(l.pin(Edge::trailing), Edge::trailing, parent, bounds, safe, placed)) {
      // The constant counts inwards from the trailing edge: in a width of 390, a constant of 16
      // puts the end at 374.
      a.end = *v - l.pin(Edge::trailing)->constant;
      a.endEqual = l.pin(Edge::trailing)->relation == Relation::equal;
    }
    if (auto v = anchorValue(l.pin(Edge::centerX), Edge::centerX, parent, bounds, safe, placed)) {
      a.center = *v + l.pin(Edge::centerX)->constant;
    }
    a.fixed = l.width();
    a.minimum = l.minWidth();
    return resolve(a, [&](double maxW) { return fit(child, maxW).width; });
  }

  std::pair<double, double> vertical(View& child, const View& parent, Size bounds, EdgeInsets safe,
                                     double childWidth,
                                     const std::vector<std::pair<View*, Rect>>& placed) const {
    const Layout& l = child.layout();
    AxisPins a;
    if (auto v = anchorValue(l.pin(Edge::top), Edge::top, parent, bounds, safe, placed)) {
      a.start = *v + l.pin(Edge::top)->constant;
      a.startEqual = l.pin(Edge::top)->relation == Relation::equal;
    }
    if (auto v = anchorValue(l.pin(Edge::bottom), Edge::bottom, parent, bounds, safe, placed)) {
      a.end = *v - l.pin(Edge::bottom)->constant;
      a.endEqual = l.pin(Edge::bottom)->relation == Relation::equal;
    }
    if (auto v = anchorValue(l.pin(Edge::centerY), Edge::centerY, parent, bounds, safe, placed)) {
      a.center = *v + l.pin(Edge::centerY)->constant;
    }
    a.fixed = l.height();
    a.minimum = l.minHeight();
    // The part of the parent's safe area the child reaches into, where a pinned edge
    // already fixes it.
    EdgeInsets own;
    if (a.start && a.startEqual) own.top = std::max(0.0, safe.top - *a.start);
    // On a screen 844 high with a bottom inset of 34, a view pinned to the very bottom reaches
    // under all 34; pinned 10 above it, it reaches under 34 - 10 = 24.
    if (a.end && a.endEqual) own.bottom = std::max(0.0, safe.bottom - (bounds.height - *a.end));
    // The offered length is ignored because fit() measures by width; resolve() still cuts the
    // result to its limit.
    return resolve(a, [&](double) { return fit(child, childWidth, own).height; });
  }

  // What remains of the parent's insets after the child's distance from each edge. With a top
  // inset of 47, a child at y 20 gets 27 and one at y 60 gets 0.
  static EdgeInsets childSafeArea(EdgeInsets parentSafe, Size parent, Rect child) {
    return EdgeInsets{std::max(0.0, parentSafe.top - child.minY()),
                      std::max(0.0, parentSafe.left - child.minX()),
                      std::max(0.0, parentSafe.bottom - (parent.height - child.maxY())),
                      std::max(0.0, parentSafe.right - (parent.width - child.maxX()))};
  }

  static void place(View& child, Rect frame, EdgeInsets parentSafe, Size parent) {
    child.setFrame(frame);
    child.setSafeAreaInsets(childSafeArea(parentSafe, parent, frame));
  }

  void placeChildren(View& view) const {
    const Size bounds = view.bounds().size;
    const EdgeInsets safe = view.safeAreaInsets();
    const StackView* stack = nullptr;
    const View* content = nullptr;
    if (view.layoutRole() == View::LayoutRole::stack) {
      stack = &static_cast<StackView&>(view);
      // Arranged views go first, so another subview pinned to one of them reads its new frame.
      placeArranged(static_cast<StackView&>(view));
    } else if (view.layoutRole() == View::LayoutRole::scroll) {
      auto& scrolled = *static_cast<ScrollView&>(view).contentView();
      content = &scrolled;
      // The content takes the scroll view's width and whatever height it needs there, so it can
      // outgrow the view only vertically.
      double h = fit(scrolled, bounds.width).height;
      place(scrolled, Rect(0, 0, bounds.width, h), safe, bounds);
    }
    std::vector<std::pair<View*, Rect>> placed;
    forEachOrdered(view, [&](View& child) {
      if (child.layout().isEmpty() || &child == content) return;
      // This also passes over hidden arranged views, which placeArranged leaves out, so they keep
      // their previous frame.
      if (stack != nullptr && isArrangedIn(*stack, child)) return;
      auto [x, w] = horizontal(child, view, bounds.width, safe, placed);
      auto [y, h] = vertical(child, view, bounds, safe, w, placed);
      Rect frame(x, y, w, h);
      place(child, frame, safe, bounds);
      placed.emplace_back(&child, frame);
    });
  }

  // Sizes of the arranged views along the axis, given the stack's length along it
  // (negative: the views take their natural sizes).
  std::vector<double> lengths(StackView& stack, const std::vector<View*>& views, double length,
                              double cross) const {
    const bool vertical = stack.axis() == Axis::vertical;
    double gaps = 0;
    for (std::size_t i = 0; i + 1 < views.size(); ++i)
      gaps += stack.spacingAfter(*views[i]);
    std::vector<double> out;
    if (stack.distribution() == StackDistribution::fillEqually && length >= 0 && !views.empty()) {
      // Two views in a length of 238 with a gap of 8 get (238 - 8) / 2 = 115 each.
      double each = std::max(0.0, (length - gaps) / static_cast<double>(views.size()));
      out.assign(views.size(), each);
      return out;
    }
    for (View* v : views) {
      if (vertical) {
        // The width comes first, as the height of wrapped text depends on it.
        double w = crossLength(stack, *v, cross);
        out.push_back(fit(*v, w).height);
      } else {
        out.push_back(fit(*v, kUnbounded).width);
      }
    }
    if (stack.distribution() == StackDistribution::fillEqually) {
      // With no length to divide, each view takes the longest natural length, so none would be cut
      // when the stack gets this size.
      double widest = out.empty() ? 0 : *std::max_element(out.begin(), out.end());
      std::fill(out.begin(), out.end(), widest);
      return out;
    }
    if (length < 0 || views.empty()) return out;
    const Axis axis = stack.axis();
    double total = gaps;
    for (double d : out)
      total += d;
    auto fixedAlong = [&](View* v) {
      return vertical ? v->layout().height().has_value() : v->layout().width().has_value();
    };
    // One view takes the whole shortage, down to 0 at the least; on equal priorities the first
    // wins. Lengths of 120 and 80 with a gap of 8 make 208, so in 188 the chosen view loses 20.
    if (total > length) {
      // Shrink the view that resists compression least.
      std::size_t pick = views.size();
      for (std::size_t i = 0; i < views.size(); ++i) {
        if (fixedAlong(views[i])) continue;
        if (pick == views.size() || views[i]->contentCompressionResistancePriority(axis) <
                                        views[pick]->contentCompressionResistancePriority(axis)) {
          pick = i;
        }
      }
      if (pick < views.size()) out[pick] = std::max(0.0, out[pick] - (total - length));
    } else if (total < length) {
      // Stretch the view that hugs its content least.
      std::size_t pick = views.size();
      for (std::size_t i = 0; i < views.size(); ++i) {
        if (fixedAlong(views[i])) continue;
        if (pick == views.size() ||
            views[i]->contentHuggingPriority(axis) < views[pick]->contentHuggingPriority(axis)) {
          pick = i;
        }
      }
      // When every length is fixed, pick stays past the end and the spare room is left after the
      // last view.
      if (pick < views.size()) out[pick] += length - total;
    }
    return out;
  }

  double crossLength(StackView& stack, View& v, double cross) const {
    const bool vertical = stack.axis() == Axis::vertical;
    const auto& fixed = vertical ? v.layout().width() : v.layout().height();
    if (fixed) return *fixed;
    // Filling needs a known cross length; without one the view's natural width is used further
    // down.
    if (stack.alignment() == StackAlignment::fill && cross >= 0) return cross;
    if (vertical)
      return cross >= 0 ? std::min(fit(v, cross).width, cross) : fit(v, kUnbounded).width;
    return -1;  // a horizontal stack's cross length needs the view's width: see placeArranged
  }

  static std::vector<View*> visibleArranged(const StackView& stack) {
    std::vector<View*> out;
    // Leaving hidden views out removes both their length and the spacing after them.
    for (const auto& v : stack.arrangedSubviews()) {
      if (!v->isHidden()) out.push_back(v.get());
    }
    return out;
  }

  Size stackSize(StackView& stack, double maxWidth) const {
    auto views = visibleArranged(stack);
    double gaps = 0;
    for (std::size_t i = 0; i + 1 < views.size(); ++i)
      gaps += stack.spacingAfter(*views[i]);
    if (stack.axis() == Axis::vertical) {
      double width = 0;
      if (maxWidth >= 0) {
        width = maxWidth;
      } else {
        for (View* v : views)
          width = std::max(width, fit(*v, kUnbounded).width);
      }
      double height = gaps;
      // Heights are measured at the full offered width; only afterwards is the reported width cut
      // to the widest view.
      for (double d : lengths(stack, views, -1, width))
        height += d;
      if (maxWidth >= 0) {
        double widest = 0;
        for (View* v : views)
          widest = std::max(widest, fit(*v, width).width);
        width = std::min(width, widest);
      }
      return {width, height};
    }
    auto widths = lengths(stack, views, -1, -1);
    double natural = gaps;
    for (double d : widths)
      natural += d;
    double width = natural;
    if (maxWidth >= 0 && natural > maxWidth) {
      // Asked again with the limit, lengths() shrinks the views before their heights are measured,
      // since a narrower label may need more lines.
      widths = lengths(stack, views, maxWidth, -1);
      width = maxWidth;
    }
    double height = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
      height = std::max(height, fit(*views[i], widths[i]).height);
    }
    return {width, height};
  }

  void placeArranged(StackView& stack) const {
    const Size bounds = stack.bounds().size;
    const EdgeInsets safe = stack.safeAreaInsets();
    auto views = visibleArranged(stack);
    const bool vertical = stack.axis() == Axis::vertical;
    const double along = vertical ? bounds.height : bounds.width;
    const double cross = vertical ? bounds.width : bounds.height;
    auto sizes = lengths(stack, views, along, cross);
    double position = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
      View& v = *views[i];
      double c = 0;
      if (vertical) {
        c = crossLength(stack, v, cross);
      } else {
        const auto& fixed = v.layout().height();
        // Unless it is fixed or filled, the height is measured at the width the view has just been
        // given.
        c = fixed ? *fixed
                  : (stack.alignment() == StackAlignment::fill ? cross : fit(v, sizes[i]).height);
      }
      double offset = 0;
      switch (stack.alignment()) {
        case StackAlignment::fill:
        case StackAlignment::leading:
        case StackAlignment::top:
          offset = 0;
          break;
        case StackAlignment::center:
          offset = (cross - c) / 2;
          break;
        case StackAlignment::trailing:
        case StackAlignment::bottom:
          // Pushes the view to the far side: 20 high in a stack 44 high gives an offset of 24.
          offset = cross - c;
          break;
      }
      Rect frame =
          vertical ? Rect(offset, position, c, sizes[i]) : Rect(position, offset, sizes[i], c);
      place(v, frame, safe, bounds);
      position += sizes[i] + (i + 1 < views.size() ? stack.spacingAfter(v) : 0);
    }
  }

  // Mutable because the measuring and placing methods are const but share these caches and the
  // stack of children.
  mutable FitCache fits_;
  mutable std::unordered_map<const View*, std::vector<View*>> orders_;
  mutable std::vector<std::shared_ptr<View>> children_;
};

}  // namespace

void FrameLayout::layout(View& root, Rect frame, EdgeInsets safeArea) {
  // The frame and safe area are set before the engine starts, as it reads both from the root to
  // place the first level.
  root.setFrame(frame);
  root.setSafeAreaInsets(safeArea);
  Engine().layoutTree(root);
}

Size FrameLayout::fittingSize(View& view, double maxWidth) {
  // Measures without setting any frame; a negative width means no limit.
  return Engine().fit(view, maxWidth);
}

}  // namespace veranto::ui
