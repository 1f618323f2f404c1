// What floats over a screen on GTK: the toast's real fades and its removal, and alerts as
// modal layers with their buttons in order, Escape and Enter.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/components/brand.h"
#include "app/components/toast.h"
#include "backends/gtk/screenshot.h"
#include "backends/sim/sim_main_queue.h"
#include "gallery.h"
#include "ui/alert_controller.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/view_controller.h"
#include "window_fixture.h"

using namespace veranto;
using app::Brand;

namespace {

// The toast's own clock: its delayed steps (the end of the fade-in, the hold, the end of the
// fade-out) wait on virtual time until the test moves it, while whatever is posted at once
// runs on the real loop and the fades themselves on the window's frame clock. The test then
// checks the toast's schedule to the millisecond however late a busy machine runs the loop.
class VirtualDelays final : public base::MainQueue {
 public:
  explicit VirtualDelays(std::shared_ptr<base::MainQueue> loop) : loop_(std::move(loop)) {}
  void post(base::Task task) override { loop_->post(std::move(task)); }
  base::TaskHandle postDelayed(double seconds, base::Task task) override {
    return delays_.postDelayed(seconds, std::move(task));
  }
  void postFromAnyThread(base::Task task) override { loop_->postFromAnyThread(std::move(task)); }
  // Runs the delayed tasks due by `seconds` on the toast's clock, each at its time, then
  // what they posted.
  void advanceTo(double seconds) {
    delays_.advance(seconds - delays_.now());
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

 private:
  std::shared_ptr<base::MainQueue> loop_;
  sim::SimMainQueue delays_;
};

class OverlayTest : public gtktest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    screen = std::make_shared<gtktest::GalleryScreen>();
    show(screen);
  }
  void TearDown() override {
    screen.reset();
    WindowTest::TearDown();
  }
  std::shared_ptr<gtktest::GalleryScreen> screen;
};

// One frame of a fade: its frame time (µs) and the widget's opacity then.
struct FadeFrame {
  gint64 time;
  double opacity;
};

TEST_F(OverlayTest, TheToastFadesInHoldsFadesOutAndIsGoneAfterThreeAndAHalfSeconds) {
  const std::shared_ptr<base::MainQueue> loop = platform().mainQueue;
  auto delays = std::make_shared<VirtualDelays>(loop);
  platform().mainQueue = delays;
  app::Toast::show("Still no internet connection. Turn on Wi-Fi or mobile data and try again.",
                   *screen->view());
  auto bubble = screen->view()->subviews().back();
  std::weak_ptr<ui::View> weakBubble = bubble;
  GtkWidget* widget = widgetOf(*bubble);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(gtk_widget_get_opacity(widget), 0) << "invisible when added";

  // Every frame's opacity while it fades in: the fade starts at the first frame and follows
  // frame time, eased in and out over 0.2 s, whenever the frames come.
  std::vector<FadeFrame> frames;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(host->window()));
  struct Probe {
    GtkWidget* widget;
    GdkFrameClock* clock;
    std::vector<FadeFrame>* frames;
  } probe{widget, clock, &frames};
  gulong handler =
      g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](Probe* p) {
                                 p->frames->push_back({gdk_frame_clock_get_frame_time(p->clock),
                                                       gtk_widget_get_opacity(p->widget)});
                               }),
                               &probe);
  ASSERT_TRUE(gtktest::iterateUntil([&] { return gtk_widget_get_opacity(widget) == 1; }, 5.0));
  g_signal_handler_disconnect(clock, handler);
  ASSERT_GE(frames.size(), 2u);
  bool between = false;
  for (const FadeFrame& frame : frames) {
    const double p = std::clamp((frame.time - frames.front().time) / 0.2e6, 0.0, 1.0);
    EXPECT_NEAR(frame.opacity, p * p * (3 - 2 * p), 0.01) << (frame.time - frames.front().time);
    between = between || (p > 0 && p < 1);
  }
  // A frame inside the fade shows a value in between (not a jump at its end); a machine so
  // busy that none came in 0.2 s says so instead of failing.
  if (!between) std::fprintf(stderr, "no frame came during the 0.2 s fade-in\n");
  EXPECT_DOUBLE_EQ(gtk_widget_get_opacity(widget), 1);

  // Shown: the dark bubble above the bottom, the white text on it.
  const ui::Rect frame = windowFrame(*bubble);
  EXPECT_NEAR(frame.maxY(), window->size().height - 96, 1) << "96 above the safe area's bottom";
  EXPECT_GE(frame.x(), 32);
  auto p = picture();
  const auto fill = p.at(frame.x() + 4, frame.midY());
  const base::Color below = p.at(frame.x() - 12, frame.midY());
  EXPECT_TRUE(gtktest::near(fill, {below.red * 0.15, below.green * 0.15, below.blue * 0.15, 1}, 3))
      << "black at 85 % over the screen: " << gtktest::describe(fill);
  gtk::writePng(GTK_WIDGET(host->window()), gtktest::screenshotPath("toast"));

  // On the toast's clock: held for 3.0 s after the 0.2 s fade-in, then 0.3 s of fade-out,
  // and gone at 3.5 s (each step checked a millisecond either side).
  bubble.reset();
  delays->advanceTo(3.199);
  gtktest::nextFrame(GTK_WIDGET(host->window()));
  EXPECT_EQ(gtk_widget_get_opacity(widget), 1) << "fully shown until 3.2 s";
  delays->advanceTo(3.201);
  ASSERT_TRUE(gtktest::iterateUntil([&] { return gtk_widget_get_opacity(widget) < 1; }, 5.0))
      << "fading out from 3.2 s";
  delays->advanceTo(3.499);
  EXPECT_FALSE(weakBubble.expired()) << "still there at 3.499 s";
  delays->advanceTo(3.501);
  ASSERT_TRUE(gtktest::iterateUntil([&] { return weakBubble.expired(); }, 5.0)) << "gone at 3.5 s";
  gtktest::nextFrame(GTK_WIDGET(host->window()));
  EXPECT_TRUE(gtktest::near(picture().at(frame.x() + 4, frame.midY()), below, 3))
      << "nothing left where it was";
  platform().mainQueue = loop;
}

struct AlertLog {
  std::vector<std::string> pressed;
};

std::shared_ptr<ui::AlertController> updateAlert(AlertLog& log, bool mandatory) {
  auto alert = ui::AlertController::make(
      "Update available",
      "veranto 2.4 is available. You have version 2.3.1.\n\nUpdate now to get the latest fixes "
      "and improvements.");
  alert->addAction({"Update now", ui::AlertActionStyle::defaultStyle,
                    [&log] { log.pressed.push_back("Update now"); }});
  if (!mandatory) {
    alert->addAction(
        {"Later", ui::AlertActionStyle::cancel, [&log] { log.pressed.push_back("Later"); }});
  }
  return alert;
}

void collectButtons(ui::View& view, std::vector<ui::Button*>& out) {
  if (auto* button = dynamic_cast<ui::Button*>(&view)) out.push_back(button);
  for (const auto& child : view.subviews())
    collectButtons(*child, out);
}

TEST_F(OverlayTest, AnAlertIsAModalLayerWithItsButtonsInOrderAndEscapeIsItsCancelButton) {
  AlertLog log;
  auto alert = updateAlert(log, false);
  screen->present(alert, true);
  ASSERT_EQ(host->layerCount(), 1);
  ASSERT_TRUE(
      gtktest::iterateUntil([&] { return gtk_widget_get_opacity(host->topLayer()) == 1; }, 2.0));
  gtktest::nextFrame(GTK_WIDGET(host->window()));
  gtk::writePng(GTK_WIDGET(host->window()), gtktest::screenshotPath("alert"));

  std::vector<ui::Button*> buttons;
  collectButtons(*alert->view(), buttons);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->title(), "Update now");
  EXPECT_EQ(buttons[1]->title(), "Later");
  EXPECT_LT(windowFrame(*buttons[0]).x(), windowFrame(*buttons[1]).x()) << "in order, side by side";

  // The screen beneath takes no clicks while the alert is up.
  const ui::Rect outline = windowFrame(*screen->outline);
  ASSERT_TRUE(gtktest::click(host->window(), outline.midX(), outline.midY()));
  gtktest::iterateFor(0.2);
  EXPECT_EQ(screen->outlineTaps, 0);
  EXPECT_EQ(host->layerCount(), 1);

  ASSERT_TRUE(gtktest::key(host->window(), "Escape"));
  ASSERT_TRUE(gtktest::iterateUntil([&] { return !log.pressed.empty(); }, 2.0));
  EXPECT_EQ(log.pressed, std::vector<std::string>{"Later"});
  EXPECT_EQ(host->layerCount(), 0);
  EXPECT_EQ(screen->presentedViewController(), nullptr);

  // Clicks reach the screen again.
  ASSERT_TRUE(gtktest::click(host->window(), outline.midX(), outline.midY()));
  ASSERT_TRUE(gtktest::iterateUntil([&] { return screen->outlineTaps == 1; }, 2.0));
}

TEST_F(OverlayTest, AnAlertWithoutACancelButtonStaysOnEscapeAndEnterPressesTheDefault) {
  AlertLog log;
  auto alert = updateAlert(log, true);
  screen->present(alert, false);
  gtktest::nextFrame(GTK_WIDGET(host->window()));
  ASSERT_TRUE(gtktest::key(host->window(), "Escape"));
  gtktest::iterateFor(0.2);
  EXPECT_TRUE(log.pressed.empty());
  EXPECT_EQ(host->layerCount(), 1) << "a mandatory update cannot be dismissed";
  ASSERT_TRUE(gtktest::key(host->window(), "Return"));
  ASSERT_TRUE(gtktest::iterateUntil([&] { return !log.pressed.empty(); }, 2.0));
  EXPECT_EQ(log.pressed, std::vector<std::string>{"Update now"});
  EXPECT_EQ(host->layerCount(), 0);
}

TEST_F(OverlayTest, AClickOnAnAlertButtonPressesIt) {
  AlertLog log;
  auto alert = updateAlert(log, false);
  screen->present(alert, false);
  gtktest::nextFrame(GTK_WIDGET(host->window()));
  std::vector<ui::Button*> buttons;
  collectButtons(*alert->view(), buttons);
  ASSERT_EQ(buttons.size(), 2u);
  const ui::Rect update = windowFrame(*buttons[0]);
  ASSERT_TRUE(gtktest::click(host->window(), update.midX(), update.midY()));
  ASSERT_TRUE(gtktest::iterateUntil([&] { return !log.pressed.empty(); }, 2.0));
  EXPECT_EQ(log.pressed, std::vector<std::string>{"Update now"});
}

// Over a screen of one colour: the box hides it completely, the dimming around the box
// darkens it by a fifth.
class AlertOverAColourTest : public gtktest::WindowTest {};

TEST_F(AlertOverAColourTest, TheBoxIsOpaqueAndTheDimmingAroundItTranslucent) {
  auto screen = std::make_shared<ui::ViewController>();
  screen->view()->setBackgroundColor(Brand::indigo);
  show(screen);
  AlertLog log;
  auto alert = updateAlert(log, false);
  screen->present(alert, false);
  gtktest::nextFrame(GTK_WIDGET(host->window()));
  const ui::Rect box = windowFrame(*alert->view()->subviews().at(0));
  ASSERT_GT(box.width(), 0);
  auto p = picture();
  // The box's top margin, above the title, and its side margins beside the message.
  for (auto [x, y] : {std::pair{box.midX(), box.minY() + 8},
                      {box.minX() + 6, box.midY()},
                      {box.maxX() - 6, box.midY()}}) {
    EXPECT_TRUE(gtktest::near(p.at(x, y), base::Color::white(), 1))
        << "box at " << x << "," << y << ": " << gtktest::describe(p.at(x, y));
  }
  const base::Color dimmed{Brand::indigo.red * 0.8, Brand::indigo.green * 0.8,
                           Brand::indigo.blue * 0.8, 1};
  for (auto [x, y] : {std::pair{10.0, 10.0}, {box.midX(), box.maxY() + 20}}) {
    EXPECT_TRUE(gtktest::near(p.at(x, y), dimmed, 3))
        << "dimming at " << x << "," << y << ": " << gtktest::describe(p.at(x, y));
  }
}

}  // namespace
