#pragma once

// A simulated installation driven the way a user drives the app: launch, wait, tap, tick,
// swipe, read what the window shows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/services/prefs.h"
#include "testing/sim_user.h"
#include "testing/sim_world.h"
#include "ui/label.h"
#include "ui/stack_view.h"

namespace veranto::app {

inline constexpr double kFade = 0.28;  // the router's cross-dissolve
inline constexpr double kSplash = 2.5;

inline platform::NetworkPath wifiPath() {
  return {true, {platform::InterfaceType::wifi}};
}
inline platform::NetworkPath noPath() {
  return {false, {}};
}

class ScreenTest : public ::testing::Test {
 protected:
  sim::SimWorld world;
  sim::SimUser user{world};

  void setFlag(const char* key) { world.defaults().setBool(key, true); }
  bool flag(const char* key) { return world.defaults().boolValue(key).value_or(false); }

  // Online by the synchronous test and by the monitor (once it has started).
  void goOnline() {
    world.setReachable(true);
    world.deliverPathAndRun(wifiPath());
  }

  // Launches and waits until the screen after the splash has faded in.
  void launchPastSplash() {
    world.launch();
    world.advance(kSplash + kFade);
  }

  // Ticks both rows and taps Continue on the consent screen.
  void acceptConsent() {
    ASSERT_EQ(user.toggle("I have read and accept the Terms of Service"), sim::TapResult::tapped);
    ASSERT_EQ(user.toggle("I have read and accept the Privacy Policy"), sim::TapResult::tapped);
    ASSERT_EQ(user.tap("Continue"), sim::TapResult::tapped) << user.dump();
  }

  template <class T>
  std::shared_ptr<T> shown() const {
    return std::dynamic_pointer_cast<T>(world.root());
  }

  // The screens the window showed, in order.
  std::vector<std::string> rootNames() const {
    std::vector<std::string> names;
    for (const auto& change : world.rootChanges())
      names.push_back(change.screen);
    return names;
  }
  int changesTo(const std::string& screen) const {
    int count = 0;
    for (const auto& change : world.rootChanges())
      count += change.screen == screen ? 1 : 0;
    return count;
  }
  double lastChangeTime() const { return world.rootChanges().back().time; }

  // What the window shows, by text.
  ui::Label& label(const std::string& text) {
    auto* label = dynamic_cast<ui::Label*>(user.find(text));
    if (label == nullptr) {
      ADD_FAILURE() << "no label \"" << text << "\" in\n" << user.dump();
      static auto none = ui::Label::make();
      return *none;
    }
    return *label;
  }
};

// The stack that arranges `view`.
inline ui::StackView& stackOf(ui::View& view) {
  auto* stack = dynamic_cast<ui::StackView*>(view.superview());
  if (stack == nullptr) {
    ADD_FAILURE() << "not in a stack";
    static auto none = ui::StackView::make();
    return *none;
  }
  return *stack;
}

}  // namespace veranto::app
