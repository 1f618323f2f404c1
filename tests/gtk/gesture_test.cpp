// The left-edge pan on GTK, driven by real pointer and key events through the X server:
// a drag from the edge begins after 16 px of rightward travel and ends; a drag from
// elsewhere, a vertical drag or a click at the edge never step back; Alt+Left and the
// mouse's back button are a completed swipe; an alert above the screen blocks them all.
#include <string>
#include <vector>

#include "base/weak.h"
#include "ui/alert_controller.h"
#include "ui/button.h"
#include "ui/gesture_recognizer.h"
#include "window_fixture.h"

using namespace veranto;

namespace {

// A screen with a left-edge recogniser that logs what its targets hear, and a button
// across the middle that a drag passes over.
class SwipeScreen : public ui::ViewController {
 public:
  std::vector<ui::GestureState> heard;
  std::shared_ptr<ui::ScreenEdgePanGestureRecognizer> edge;
  std::shared_ptr<ui::Button> button;
  int taps = 0;

  int count(ui::GestureState state) const {
    return static_cast<int>(std::count(heard.begin(), heard.end(), state));
  }

 protected:
  void viewDidLoad() override {
    view()->setBackgroundColor(base::Color::white());
    button = ui::Button::make(ui::ButtonType::custom);
    button->setTitle("Middle");
    button->setTitleColor(base::Color::black());
    button->setBackgroundColor(base::Color::fromHex(0xE5E7EB));
    button->addAction(ui::ControlEvent::touchUpInside,
                      base::weakly(this, [](SwipeScreen& self, ui::Control&) { ++self.taps; }));
    view()->addSubview(button);
    button->setLayout(ui::Layout().leading().trailing().centerY().height(200));
    edge = std::make_shared<ui::ScreenEdgePanGestureRecognizer>();
    edge->setEdges(ui::kRectEdgeLeft);
    edge->addTarget(base::weakly(this, [](SwipeScreen& self, ui::GestureRecognizer& g) {
      self.heard.push_back(g.state());
    }));
    view()->addGestureRecognizer(edge);
  }
};

class GestureTest : public gtktest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    screen = std::make_shared<SwipeScreen>();
    show(screen);
  }
  void TearDown() override {
    screen.reset();
    WindowTest::TearDown();
  }
  GtkWindow* gtkWindow() { return host->window(); }
  // Waits until the pointer events have been handled (they are queued by then).
  void settle() { gtktest::iterateFor(0.25); }

  std::shared_ptr<SwipeScreen> screen;
};

TEST_F(GestureTest, ADragFromTheLeftEdgeIsASwipeThatEndsAndTheButtonBeneathHearsNothing) {
  ASSERT_TRUE(gtktest::drag(gtkWindow(), 2, 422, 160, 430));
  ASSERT_TRUE(
      gtktest::iterateUntil([&] { return screen->count(ui::GestureState::ended) == 1; }, 3.0));
  // Began, then changed for each later move (GTK may merge moves), then ended.
  EXPECT_EQ(screen->heard.front(), ui::GestureState::began);
  EXPECT_EQ(screen->heard.back(), ui::GestureState::ended);
  EXPECT_EQ(screen->count(ui::GestureState::began), 1);
  EXPECT_EQ(screen->count(ui::GestureState::changed) + 2, static_cast<int>(screen->heard.size()));
  EXPECT_EQ(screen->edge->state(), ui::GestureState::possible) << "ready for the next one";
  EXPECT_EQ(screen->taps, 0) << "the swipe took the drag from the button";
}

TEST_F(GestureTest, DragsThatDoNotStartAtTheEdgeOrGoSidewaysNeverStepBack) {
  struct Case {
    const char* what;
    double fromX, fromY, toX, toY;
  };
  for (const Case& c :
       {Case{"from x = 200", 200, 422, 360, 430}, Case{"vertical at the edge", 3, 250, 8, 600},
        Case{"leftward at the edge", 18, 422, 0, 424}}) {
    screen->heard.clear();
    ASSERT_TRUE(gtktest::drag(gtkWindow(), c.fromX, c.fromY, c.toX, c.toY));
    settle();
    EXPECT_TRUE(screen->heard.empty()) << c.what;
    EXPECT_EQ(screen->edge->state(), ui::GestureState::possible) << c.what;
  }
}

TEST_F(GestureTest, AClickAtTheEdgeIsNoSwipeAndStillReachesTheButton) {
  ASSERT_TRUE(gtktest::click(gtkWindow(), 3, 422));
  ASSERT_TRUE(gtktest::iterateUntil([&] { return screen->taps == 1; }, 3.0));
  EXPECT_TRUE(screen->heard.empty());
}

TEST_F(GestureTest, AltLeftAndTheBackButtonAreACompletedSwipe) {
  ASSERT_TRUE(gtktest::key(gtkWindow(), "alt+Left"));
  ASSERT_TRUE(
      gtktest::iterateUntil([&] { return screen->count(ui::GestureState::ended) == 1; }, 3.0));
  EXPECT_EQ(screen->heard, (std::vector{ui::GestureState::began, ui::GestureState::ended}));
  ASSERT_TRUE(gtktest::backButton(gtkWindow(), 200, 300));
  ASSERT_TRUE(
      gtktest::iterateUntil([&] { return screen->count(ui::GestureState::ended) == 2; }, 3.0));
  EXPECT_EQ(screen->taps, 0);
}

TEST_F(GestureTest, NothingStepsBackWhileAnAlertIsUp) {
  auto alert = ui::AlertController::make("Update available", "A newer build is out.");
  alert->addAction({"Update now", ui::AlertActionStyle::defaultStyle, nullptr});
  screen->present(alert, false);
  gtktest::nextFrame(GTK_WIDGET(gtkWindow()));
  ASSERT_TRUE(gtktest::drag(gtkWindow(), 2, 422, 160, 430));
  ASSERT_TRUE(gtktest::key(gtkWindow(), "alt+Left"));
  settle();
  EXPECT_TRUE(screen->heard.empty());
}

TEST_F(GestureTest, TheSwipesStatesFollowTheDragStepByStep) {
  using S = ui::GestureState;
  struct Step {
    char kind;  // 'u' update (dx, dy), 'e' end, 'c' cancel
    double dx = 0, dy = 0;
  };
  struct Case {
    const char* what;
    double startX;
    std::vector<Step> steps;
    std::vector<S> heard;
  };
  const std::vector<Case> cases = {
      {"short of 16 px it has not begun", 2, {{'u', 15, 0}, {'e'}}, {}},
      {"16 px rightward begins; moves change; the end ends",
       2,
       {{'u', 10, 2}, {'u', 16, 3}, {'u', 40, 5}, {'e'}},
       {S::began, S::changed, S::ended}},
      {"more down than right fails", 5, {{'u', 12, 16}, {'u', 40, 20}, {'e'}}, {}},
      {"a cancelled swipe is cancelled", 0, {{'u', 20, 0}, {'c'}}, {S::began, S::cancelled}},
      {"a cancel before it began is nothing", 1, {{'u', 4, 0}, {'c'}}, {}},
      {"past 20 px from the edge nothing starts", 21, {{'u', 60, 0}, {'e'}}, {}},
  };
  for (const auto& c : cases) {
    screen->heard.clear();
    host->edgeDragBegin(c.startX, 400);
    for (const auto& step : c.steps) {
      if (step.kind == 'u') host->edgeDragUpdate(step.dx, step.dy);
      if (step.kind == 'e') host->edgeDragEnd();
      if (step.kind == 'c') host->edgeDragCancel();
    }
    EXPECT_EQ(screen->heard, c.heard) << c.what;
    EXPECT_EQ(screen->edge->state(), S::possible) << c.what;
  }
}

}  // namespace
