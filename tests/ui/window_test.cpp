/*
 * Drives the window's root view controller through immediate and cross-dissolved changes on a
 * simulated clock, and checks the appearance callbacks, lifetimes and layout that result. Each
 * recording controller appends to one log shared with the fixture, and a test empties that log
 * between steps, so an expectation covers just what happened since the last one. Time passes when
 * a test advances the simulated world, which lets it stop just before or exactly at the end of a
 * 0.28 s fade. The last test needs no window: it ties an application-active handler to the
 * lifetime of the screen that registered it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/sim_world.h"
#include "ui/window.h"

namespace veranto::ui {
namespace {

using Log = std::vector<std::string>;

// Writes every appearance callback into a shared log.
class Recorder : public ViewController {
 public:
  Recorder(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(log) {}

 protected:
  void viewDidLoad() override { add("didLoad"); }
  void viewWillAppear(bool animated) override { add("willAppear", animated); }
  void viewDidAppear(bool animated) override { add("didAppear", animated); }
  void viewWillDisappear(bool animated) override { add("willDisappear", animated); }
  void viewDidDisappear(bool animated) override { add("didDisappear", animated); }

 private:
  // Gives entries such as "A didLoad" or "B willAppear (animated)"; the suffix is the sole trace
  // of the flag, so an unanimated callback and one that takes no flag read alike.
  void add(const char* what, bool animated = false) {
    log_->push_back(name_ + " " + what + (animated ? " (animated)" : ""));
  }
  std::string name_;
  std::shared_ptr<Log> log_;
};

class WindowTest : public ::testing::Test {
 protected:
  // Declared before the window because members are initialised in this order and the window's
  // scene comes from the world; destruction runs the other way round.
  sim::SimWorld world;
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<Window> window = std::make_shared<Window>(world.makeWindowScene());

  std::shared_ptr<Recorder> make(const char* name) { return std::make_shared<Recorder>(name, log); }
  void crossDissolveTo(std::shared_ptr<ViewController> next) {
    // The block holds next by reference, so it must run before this call returns.
    window->transition(0.28, kAnimationOptionTransitionCrossDissolve,
                       [&] { window->setRootViewController(next); });
  }
  // Empties the vector in place rather than replacing it, so the recorders' pointers still lead to
  // the same log.
  Log take() { return std::exchange(*log, {}); }
};

TEST_F(WindowTest, ImmediateRootAppearsAtOnceWhenTheWindowBecomesVisible) {
  window->setRootViewController(make("A"));
  EXPECT_EQ(take(), (Log{"A didLoad"}));  // loaded when installed, shown only once visible
  window->makeKeyAndVisible();
  EXPECT_EQ(take(), (Log{"A willAppear", "A didAppear"}));
  window->setRootViewController(make("B"));
  EXPECT_EQ(take(),
            (Log{"B didLoad", "A willDisappear", "B willAppear", "A didDisappear", "B didAppear"}));
}

TEST_F(WindowTest, CrossDissolveOrdersTheCallbacksAndEndsThemWithTheTransition) {
  window->setRootViewController(make("A"));
  window->makeKeyAndVisible();
  take();
  crossDissolveTo(make("B"));
  EXPECT_EQ(take(), (Log{"B didLoad", "A willDisappear (animated)", "B willAppear (animated)"}));
  // One millisecond short of the 0.28 s fade; the 0.001 s below lands exactly on its end.
  world.advance(0.279);
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(window->isTransitioning());
  world.advance(0.001);
  EXPECT_EQ(take(), (Log{"A didDisappear (animated)", "B didAppear (animated)"}));
  EXPECT_FALSE(window->isTransitioning());
  ASSERT_EQ(window->transitions().size(), 1u);
  EXPECT_EQ(window->transitions()[0].options, kAnimationOptionTransitionCrossDissolve);
  // Both roots count as changes, A at index 0 and B at index 1, while the transition list above
  // holds the fade alone.
  ASSERT_EQ(world.rootChanges().size(), 2u);
  // The screen is reported by its class, not by the name "B" given to the recorder.
  EXPECT_EQ(world.rootChanges()[1].screen, "Recorder");
  EXPECT_DOUBLE_EQ(world.rootChanges()[1].duration, 0.28);
}

TEST_F(WindowTest, ReplacedRootIsReleasedOnceItsTransitionIsOver) {
  auto first = make("A");
  std::weak_ptr<ViewController> weakFirst = first;
  std::weak_ptr<View> weakView = first->view();
  // Hands over the test's own strong reference; keeping it would hold the controller alive and the
  // expiry checks below would fail.
  window->setRootViewController(std::move(first));
  window->makeKeyAndVisible();
  crossDissolveTo(make("B"));
  world.advance(0.1);
  EXPECT_FALSE(weakFirst.expired()) << "still fading out";
  world.advance(0.18);
  EXPECT_TRUE(weakFirst.expired());
  EXPECT_TRUE(weakView.expired());
  EXPECT_EQ(world.queue().pendingCount(), 0u);
}

// A root is shown from its installation on; replaced, it has left at once, though it is
// still drawn while it fades out. Installed again, it is shown again.
TEST_F(WindowTest, AReplacedRootHasLeftTheWindowFromTheReplacementOn) {
  auto a = make("A");
  a->loadViewIfNeeded();
  EXPECT_FALSE(a->isShownInWindow());
  EXPECT_FALSE(a->hasLeftWindow()) << "never shown, so it has not left";
  window->setRootViewController(a);
  window->makeKeyAndVisible();
  EXPECT_TRUE(a->isShownInWindow());
  auto b = make("B");
  crossDissolveTo(b);
  EXPECT_TRUE(b->isShownInWindow()) << "shown while it fades in";
  EXPECT_EQ(a->viewWindow(), window.get()) << "still drawn while it fades out";
  EXPECT_FALSE(a->isShownInWindow());
  EXPECT_TRUE(a->hasLeftWindow());
  world.advance(0.28);
  EXPECT_TRUE(a->hasLeftWindow());
  // The local pointer kept A alive through its replacement; the checks that follow come without
  // advancing the clock, so the state must flip at installation.
  crossDissolveTo(a);
  EXPECT_TRUE(a->isShownInWindow());
  EXPECT_FALSE(a->hasLeftWindow());
}

TEST_F(WindowTest, RootChangedWhileATransitionRuns) {
  window->setRootViewController(make("A"));
  window->makeKeyAndVisible();
  auto b = make("B");
  std::weak_ptr<ViewController> weakB = b;
  crossDissolveTo(std::move(b));
  world.advance(0.1);
  take();
  crossDissolveTo(make("C"));
  // B never finished appearing: it turns round and fades out.
  EXPECT_EQ(take(), (Log{"C didLoad", "B willDisappear (animated)", "C willAppear (animated)"}));
  // The fades overlap: the first runs from 0 to 0.28 s, the second from 0.1 to 0.38 s. This step
  // reaches 0.28 s, so just A finishes.
  world.advance(0.18);  // the first transition is over
  EXPECT_EQ(take(), (Log{"A didDisappear (animated)"}));
  EXPECT_FALSE(weakB.expired()) << "B is still on screen, fading out";
  world.advance(0.1);  // the second one is over
  EXPECT_EQ(take(), (Log{"B didDisappear (animated)", "C didAppear (animated)"}));
  EXPECT_TRUE(weakB.expired());
  EXPECT_EQ(log->size(), 0u);
}

TEST_F(WindowTest, ImmediateChangeDuringATransitionSettlesAtOnce) {
  window->setRootViewController(make("A"));
  window->makeKeyAndVisible();
  crossDissolveTo(make("B"));
  world.advance(0.1);
  take();
  window->setRootViewController(make("C"));
  EXPECT_EQ(take(),
            (Log{"C didLoad", "B willDisappear", "C willAppear", "B didDisappear", "C didAppear"}));
  // Reaches 0.3 s, past the first fade's end at 0.28 s. A still finishes on that fade's schedule
  // and as animated, although B, which replaced it, has already gone.
  world.advance(0.2);
  EXPECT_EQ(take(), (Log{"A didDisappear (animated)"}));
}

TEST_F(WindowTest, RootViewFillsTheWindowWithItsSafeArea) {
  world.setScreen({320, 640}, {20, 0, 10, 0});
  // The fixture's window was built before the screen was set, so this test makes its own.
  auto w = std::make_shared<Window>(world.makeWindowScene());
  auto a = make("A");
  w->setRootViewController(a);
  w->layoutIfNeeded();
  // The frame covers the whole 320 by 640 screen; the insets are reported beside it, not
  // subtracted from it.
  EXPECT_EQ(a->view()->frame(), Rect(0, 0, 320, 640));
  EXPECT_EQ(a->view()->safeAreaInsets(), (EdgeInsets{20, 0, 10, 0}));
  EXPECT_EQ(a->view()->window(), w.get());
}

}  // namespace
}  // namespace veranto::ui

namespace veranto::ui {
namespace {

class ActiveCounter : public ViewController {
 public:
  int activations = 0;

 protected:
  void viewDidLoad() override {
    // The handler captures a bare this, so its registration must end with the controller.
    observeApplicationDidBecomeActive([this] { ++activations; });
  }
};

TEST(ViewControllerTest, BecameActiveHandlersRunWhileTheScreenLivesAndGoWithIt) {
  sim::SimWorld world;
  auto screen = std::make_shared<ActiveCounter>();
  // Loading the view runs viewDidLoad, which registers the handler; the screen is never put in a
  // window.
  screen->loadViewIfNeeded();
  auto& center = world.notificationCenter();
  EXPECT_EQ(center.observerCount(platform::kApplicationDidBecomeActive), 1u);
  center.post(platform::kApplicationDidBecomeActive);
  center.post(platform::kApplicationDidBecomeActive);
  EXPECT_EQ(screen->activations, 2);
  screen.reset();
  EXPECT_EQ(center.observerCount(platform::kApplicationDidBecomeActive), 0u);
  center.post(platform::kApplicationDidBecomeActive);  // nothing left to call
}

}  // namespace
}  // namespace veranto::ui
