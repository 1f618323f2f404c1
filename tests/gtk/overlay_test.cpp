// What floats over a screen on GTK: the toast's real fades and its removal, and alerts as
// modal layers with their buttons in order, Escape and Enter.
#include <chrono>
#include <string>
#include <vector>

#include "app/components/brand.h"
#include "app/components/toast.h"
#include "backends/gtk/screenshot.h"
#include "gallery.h"
#include "ui/alert_controller.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/view_controller.h"
#include "window_fixture.h"

using namespace veranto;
using app::Brand;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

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

TEST_F(OverlayTest, TheToastFadesInHoldsFadesOutAndIsGoneAfterThreeAndAHalfSeconds) {
  const auto start = Clock::now();
  app::Toast::show("Still no internet connection. Turn on Wi-Fi or mobile data and try again.",
                   *screen->view());
  auto bubble = screen->view()->subviews().back();
  std::weak_ptr<ui::View> weakBubble = bubble;
  GtkWidget* widget = widgetOf(*bubble);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(gtk_widget_get_opacity(widget), 0) << "invisible when added";

  // Every frame's opacity while it fades in: it passes through values in between.
  std::vector<double> seen;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(host->window()));
  struct Probe {
    GtkWidget* widget;
    std::vector<double>* seen;
  } probe{widget, &seen};
  gulong handler = g_signal_connect_swapped(
      clock, "after-paint",
      G_CALLBACK(+[](Probe* p) { p->seen->push_back(gtk_widget_get_opacity(p->widget)); }), &probe);
  gtktest::iterateFor(0.4);
  g_signal_handler_disconnect(clock, handler);
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double o) { return o > 0.05 && o < 0.95; }))
      << "a real fade, not a jump";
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

  gtktest::iterateFor(std::max(0.0, 3.0 - since(start)));
  EXPECT_FALSE(weakBubble.expired()) << "still held at 3.0 s";
  bubble.reset();
  ASSERT_TRUE(gtktest::iterateUntil([&] { return weakBubble.expired(); }, 2.0));
  EXPECT_GE(since(start), 3.45);
  EXPECT_LT(since(start), 4.2);
  gtktest::nextFrame(GTK_WIDGET(host->window()));
  EXPECT_TRUE(gtktest::near(picture().at(frame.x() + 4, frame.midY()), below, 3))
      << "nothing left where it was";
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
