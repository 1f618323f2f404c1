#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/color.h"
#include "ui/alert_controller.h"
#include "ui/gesture_recognizer.h"
#include "ui/view.h"
#include "ui/window.h"

namespace veranto::sim {

class SimWorld;

// Looking at a view tree, as a tester would. Depth-first, parents before children,
// subviews in order.
ui::View* findView(ui::View& root, const std::function<bool(ui::View&)>& match);
std::vector<ui::View*> findViews(ui::View& root, const std::function<bool(ui::View&)>& match);
// A label whose text, or a button whose title, is exactly `text`.
ui::View* findByText(ui::View& root, std::string_view text);
ui::View* findByTag(ui::View& root, int tag);
template <class T>
T* findByType(ui::View& root) {
  return dynamic_cast<T*>(findView(root, [](ui::View& v) { return dynamic_cast<T*>(&v); }));
}
template <class T>
std::vector<T*> findAllByType(ui::View& root) {
  std::vector<T*> out;
  for (ui::View* v : findViews(root, [](ui::View& v) { return dynamic_cast<T*>(&v) != nullptr; })) {
    out.push_back(dynamic_cast<T*>(v));
  }
  return out;
}
// The text a label shows or a button's title; none for other views.
std::optional<std::string> textOf(const ui::View& view);
// The colour of that text.
std::optional<base::Color> textColorOf(const ui::View& view);
// Neither the view nor an ancestor is hidden or fully transparent.
bool isVisible(const ui::View& view);
// The tree as indented text, one view a line: its type, text, tag, frame and the style
// that differs from a plain view's.
std::string dumpTree(const ui::View& root);

enum class TapResult {
  tapped,          // touch-up-inside reached a control
  notFound,        // no such view
  hidden,          // the view or an ancestor is hidden or transparent
  notInteractive,  // an ancestor of the control, or the control itself, takes no touches
  disabled,        // the control is disabled
  noControl,       // nothing under the finger handles a tap
  covered,         // another screen (an alert) is on top
};
const char* toString(TapResult result);

// A finger tap on `view`: the touch goes to the deepest view on its path that takes
// touches (a subtree that does not is skipped, so a tap on a check row's text reaches the
// row), and a control there, or the nearest control above it, receives touch-up-inside.
TapResult tap(ui::View& view);

// What an edge swipe did.
struct SwipeResult {
  int recognizers = 0;  // left-edge recognisers that saw the swipe
  // For each scroll view's pan under the swipe: whether the edge recogniser's delegate
  // let both recognise at once.
  std::vector<bool> simultaneous;
};

// The simulated user of one world's window.
//
//   SimUser user(world);
//   user.tap("Continue");                    // TapResult::disabled until both rows are ticked
//   user.toggle("I have read and accept the Terms of Service");
//   user.swipeFromLeftEdge(ui::GestureState::ended);
//   user.pressAlertButton("Update now");
//   std::cout << user.dump();
class SimUser {
 public:
  explicit SimUser(SimWorld& world) : world_(world) {}

  // What the window shows now.
  std::shared_ptr<ui::ViewController> screen() const;  // the root
  std::string screenName() const;                      // its class name, "" without one
  // The controller on top (an alert over the screen, or the screen itself).
  std::shared_ptr<ui::ViewController> topController() const;
  std::shared_ptr<ui::AlertController> alert() const;  // the alert on top, if any
  // The view of the controller on top; null when nothing is shown.
  ui::View* shownView() const;
  // The last transition the window ran (duration and option bits), if any.
  std::optional<ui::Window::TransitionRecord> lastTransition() const;

  // Lays out what the window shows (done before every look and action).
  void layout() const;

  // Looking, in what the window shows on top.
  ui::View* find(std::string_view text) const;
  ui::View* findTag(int tag) const;
  template <class T>
  T* find() const {
    layout();
    ui::View* top = shownView();
    return top ? findByType<T>(*top) : nullptr;
  }
  bool isShown(std::string_view text) const;

  // Acting.
  TapResult tap(std::string_view text);
  TapResult tapTag(int tag);
  TapResult tap(ui::View& view);
  // Taps the check row with this text (its text reaches the row).
  TapResult toggle(std::string_view checkRowText) { return tap(checkRowText); }
  // A swipe from the left screen edge that ends in `finalState` (ended, cancelled or
  // failed): began and changed come first, except for a swipe that fails at once.
  SwipeResult swipeFromLeftEdge(ui::GestureState finalState);
  // Presses the button of the alert on top; false without an alert or such a button.
  bool pressAlertButton(std::string_view title);

  std::string dump() const;

 private:
  SimWorld& world_;
};

}  // namespace veranto::sim
