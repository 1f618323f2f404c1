/*
 * Lets a test look at a simulated window and act on it the way a person would, by text, by tag or
 * by finger. Free functions walk a view tree from any root, parents before children, to find
 * views, read their text or print them. SimUser adds the window: its searches and taps lay the
 * window out first, then work on the view of the controller on top, so a screen behind an alert is
 * out of reach. A tap is resolved against the whole path from the root view down to the target,
 * and its outcome is a TapResult rather than an exception.
 */
#include "testing/sim_user.h"

#include <cstdio>

#include "testing/sim_world.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/gradient_view.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/scroll_view.h"
#include "ui/stack_view.h"

namespace veranto::sim {
namespace {

// Appends matches to `out` in tree order. A match does not end the descent unless `firstOnly` is
// set, so a matching view nested in another matching view is listed too.
void collect(ui::View& view, const std::function<bool(ui::View&)>& match,
             std::vector<ui::View*>& out, bool firstOnly) {
  if (match(view)) {
    out.push_back(&view);
    if (firstOnly) return;
  }
  // A copy: nothing here changes the tree, but a match function might.
  auto children = view.subviews();
  for (auto& child : children) {
    collect(*child, match, out, firstOnly);
    // Callers pass an empty `out`, so a non-empty one means a deeper call has found the view; each
    // level then returns and no later sibling is tested.
    if (firstOnly && !out.empty()) return;
  }
}

// %g keeps six significant digits and drops trailing zeros: 44.0 gives "44" and 0.5 gives "0.5".
std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// An opaque black gives "#000000"; the same colour at half alpha gives "#000000/0.5".
std::string colour(base::Color c) {
  char buffer[32];
  if (c.alpha >= 1.0) {
    std::snprintf(buffer, sizeof buffer, "#%06X", c.rgbHex());
  } else {
    std::snprintf(buffer, sizeof buffer, "#%06X/%g", c.rgbHex(), c.alpha);
  }
  return buffer;
}

// Writes the view's own line before those of its children, two spaces of indent per level, so a
// grandchild of the root starts after four spaces.
void dumpInto(const ui::View& view, int depth, std::string& out) {
  std::string line(static_cast<std::size_t>(depth) * 2, ' ');
  line += typeName(view);
  // A label with an empty text still prints a pair of quotes, which tells it from a view that has
  // no text at all.
  if (auto text = textOf(view)) line += " \"" + *text + "\"";
  if (view.tag() != 0) line += " tag=" + std::to_string(view.tag());
  const ui::Rect f = view.frame();
  line += " (" + number(f.x()) + "," + number(f.y()) + " " + number(f.width()) + "x" +
          number(f.height()) + ")";
  if (view.isHidden()) line += " hidden";
  if (view.alpha() < 1.0) line += " alpha=" + number(view.alpha());
  if (view.backgroundColor().alpha > 0) line += " bg=" + colour(view.backgroundColor());
  if (view.cornerRadius() > 0) line += " radius=" + number(view.cornerRadius());
  if (view.borderWidth() > 0) {
    line += " border=" + number(view.borderWidth()) + "/" + colour(view.borderColor());
  }
  if (auto* control = dynamic_cast<const ui::Control*>(&view); control && !control->isEnabled()) {
    line += " disabled";
  }
  if (auto* image = dynamic_cast<const ui::ImageView*>(&view); image && image->image()) {
    line += (image->image()->kind == ui::Image::Kind::systemSymbol ? " symbol=" : " image=") +
            image->image()->name;
  }
  out += line + "\n";
  for (const auto& child : view.subviews())
    dumpInto(*child, depth + 1, out);
}

}  // namespace

ui::View* findView(ui::View& root, const std::function<bool(ui::View&)>& match) {
  std::vector<ui::View*> out;
  collect(root, match, out, true);
  return out.empty() ? nullptr : out.front();
}

std::vector<ui::View*> findViews(ui::View& root, const std::function<bool(ui::View&)>& match) {
  std::vector<ui::View*> out;
  collect(root, match, out, false);
  return out;
}

// A view without text never matches, not even when `text` is empty. Because parents are tested
// first, a button is found before a label inside it.
ui::View* findByText(ui::View& root, std::string_view text) {
  return findView(root, [text](ui::View& v) {
    auto t = textOf(v);
    return t && *t == text;
  });
}

// dumpInto leaves out a tag of 0, so a search for 0 returns the first view whose dump line shows
// no tag.
ui::View* findByTag(ui::View& root, int tag) {
  return findView(root, [tag](ui::View& v) { return v.tag() == tag; });
}

std::optional<std::string> textOf(const ui::View& view) {
  if (auto* label = dynamic_cast<const ui::Label*>(&view)) return label->text();
  if (auto* button = dynamic_cast<const ui::Button*>(&view)) return button->title();
  return std::nullopt;
}

std::optional<base::Color> textColorOf(const ui::View& view) {
  if (auto* label = dynamic_cast<const ui::Label*>(&view)) return label->effectiveTextColor();
  if (auto* button = dynamic_cast<const ui::Button*>(&view)) return button->titleColor();
  return std::nullopt;
}

// Alpha is tested level by level and not multiplied: two nested views at 0.05 each still count as
// visible.
bool isVisible(const ui::View& view) {
  for (const ui::View* v = &view; v != nullptr; v = v->superview()) {
    if (v->isHidden() || v->alpha() < 0.01) return false;
  }
  return true;
}

std::string dumpTree(const ui::View& root) {
  std::string out;
  dumpInto(root, 0, out);
  return out;
}

// There is no default case, so a compiler can warn when an enumerator is added; the "?" serves
// values outside the enum.
const char* toString(TapResult result) {
  switch (result) {
    case TapResult::tapped:
      return "tapped";
    case TapResult::notFound:
      return "notFound";
    case TapResult::hidden:
      return "hidden";
    case TapResult::notInteractive:
      return "notInteractive";
    case TapResult::disabled:
      return "disabled";
    case TapResult::noControl:
      return "noControl";
    case TapResult::covered:
      return "covered";
  }
  return "?";
}

TapResult tap(ui::View& view) {
  if (!isVisible(view)) return TapResult::hidden;
  std::vector<ui::View*> path;
  // Inserting at the front puts the root at index 0 and `view` last, the order the next loop
  // relies on.
  for (ui::View* v = &view; v != nullptr; v = v->superview())
    path.insert(path.begin(), v);
  // The deepest view on the path that takes touches: a view that takes none hides its
  // whole subtree from the finger.
  ui::View* hit = nullptr;
  std::size_t hitIndex = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // With the path root, row, label and a label that takes no touches, the loop stops at index 2
    // and leaves the row, index 1, as the hit.
    if (!path[i]->isUserInteractionEnabled()) break;
    hit = path[i];
    hitIndex = i;
  }
  ui::Control* control = nullptr;
  if (hit != nullptr) {
    // Runs from hitIndex down to 0 inclusive; testing before the decrement keeps the unsigned
    // index from wrapping. A hitIndex of 2 visits 2, 1, 0.
    for (std::size_t i = hitIndex + 1; i-- > 0;) {
      if ((control = dynamic_cast<ui::Control*>(path[i])) != nullptr) break;
    }
  }
  if (control == nullptr) {
    // A control on the path below the hit view sits in a part that takes no touches.
    for (ui::View* v : path) {
      if (dynamic_cast<ui::Control*>(v) != nullptr) return TapResult::notInteractive;
    }
    // Without a hit, the root itself takes no touches.
    return hit == nullptr ? TapResult::notInteractive : TapResult::noControl;
  }
  // A disabled control ends the tap here; it is not passed on to a control further up.
  if (!control->isEnabled()) return TapResult::disabled;
  // An action may replace the screen, so no view is read after this call.
  control->sendActions(ui::ControlEvent::touchUpInside);
  return TapResult::tapped;
}

std::shared_ptr<ui::ViewController> SimUser::screen() const {
  return world_.root();
}

std::string SimUser::screenName() const {
  auto root = screen();
  return root ? typeName(*root) : std::string();
}

std::shared_ptr<ui::ViewController> SimUser::topController() const {
  const auto& window = world_.window();
  return window ? window->topPresentedController() : nullptr;
}

std::shared_ptr<ui::AlertController> SimUser::alert() const {
  return std::dynamic_pointer_cast<ui::AlertController>(topController());
}

// The pointer does not own the view: it lasts as long as something else, such as the window's
// controller, keeps it.
ui::View* SimUser::shownView() const {
  auto top = topController();
  return top ? top->view().get() : nullptr;
}

std::optional<ui::Window::TransitionRecord> SimUser::lastTransition() const {
  const auto& window = world_.window();
  if (!window || window->transitions().empty()) return std::nullopt;
  return window->transitions().back();
}

void SimUser::layout() const {
  if (const auto& window = world_.window()) window->layoutIfNeeded();
}

ui::View* SimUser::find(std::string_view text) const {
  layout();
  ui::View* top = shownView();
  return top ? findByText(*top, text) : nullptr;
}

ui::View* SimUser::findTag(int tag) const {
  layout();
  ui::View* top = shownView();
  return top ? findByTag(*top, tag) : nullptr;
}

// Judges the first match in tree order; a later view with the same text is not considered.
bool SimUser::isShown(std::string_view text) const {
  ui::View* view = find(text);
  return view != nullptr && isVisible(*view);
}

TapResult SimUser::tap(std::string_view text) {
  ui::View* view = find(text);
  if (view == nullptr) {
    auto root = screen();
    // Here `covered` needs an alert on top and the text on the root screen beneath it; otherwise
    // the text counts as not found.
    if (root && alert() && findByText(*root->view(), text)) return TapResult::covered;
    return TapResult::notFound;
  }
  return tap(*view);
}

TapResult SimUser::tapTag(int tag) {
  ui::View* view = findTag(tag);
  return view == nullptr ? TapResult::notFound : tap(*view);
}

TapResult SimUser::tap(ui::View& view) {
  layout();
  ui::View* top = shownView();
  if (top == nullptr) return TapResult::notFound;
  if (!view.isDescendant(*top)) {
    auto root = screen();
    // Unlike the tap by text, this reports `covered` for a view of the root under any presented
    // controller, alert or not.
    if (root && root->isViewLoaded() && view.isDescendant(*root->view())) return TapResult::covered;
    return TapResult::notFound;
  }
  // The qualifier is needed: a plain tap(view) would choose this member again and recurse without
  // end.
  return sim::tap(view);
}

// Works in three passes: gather the recognisers, ask about simultaneous recognition, then drive
// the states. The shared pointers keep the recognisers alive if a handler changes the tree during
// the last pass.
SwipeResult SimUser::swipeFromLeftEdge(ui::GestureState finalState) {
  layout();
  SwipeResult result;
  ui::View* top = shownView();
  if (top == nullptr) return result;
  std::vector<std::shared_ptr<ui::GestureRecognizer>> edges;
  std::vector<std::shared_ptr<ui::GestureRecognizer>> pans;
  for (ui::View* v : findViews(*top, [](ui::View& v) { return isVisible(v); })) {
    for (const auto& g : v->gestureRecognizers()) {
      if (!g->isEnabled()) continue;
      auto* edge = dynamic_cast<ui::ScreenEdgePanGestureRecognizer*>(g.get());
      if (edge != nullptr && (edge->edges() & ui::kRectEdgeLeft) != 0) edges.push_back(g);
      if (dynamic_cast<ui::PanGestureRecognizer*>(g.get()) != nullptr) pans.push_back(g);
    }
  }
  result.recognizers = static_cast<int>(edges.size());
  for (auto& edge : edges) {
    // Answers are stored edge by edge: two edge recognisers and three pans give six entries, the
    // first three for the first edge.
    for (auto& pan : pans)
      result.simultaneous.push_back(edge->shouldRecognizeSimultaneouslyWith(*pan));
  }
  for (auto& edge : edges) {
    if (finalState != ui::GestureState::failed) {
      edge->setState(ui::GestureState::began);
      edge->setState(ui::GestureState::changed);
    }
    edge->setState(finalState);
    // Back to the resting state, so that a second swipe starts from the same point as the first.
    edge->setState(ui::GestureState::possible);
  }
  return result;
}

// Holding `shown` keeps the alert alive while its action runs, even if that action dismisses it.
bool SimUser::pressAlertButton(std::string_view title) {
  auto shown = alert();
  return shown && shown->performAction(std::string(title));
}

std::string SimUser::dump() const {
  layout();
  ui::View* top = shownView();
  std::string out = "window: " + screenName() + "\n";
  if (auto root = screen()) out += dumpTree(*root->view());
  // The second tree is printed when the top view is not the root's own. A non-null `top` also
  // means there is a top controller to name.
  if (top != nullptr && screen() && top != screen()->view().get()) {
    out += "presented: " + typeName(*topController()) + "\n" + dumpTree(*top);
  }
  return out;
}

}  // namespace veranto::sim
