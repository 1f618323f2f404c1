// The window on GTK: the first root at once, later roots cross-dissolved over the
// requested duration, the old screen released when the fade is over.
#include <cstdio>
#include <utility>

#include "backends/gtk/screenshot.h"
#include "ui/layout.h"
#include "ui/view.h"
#include "ui/window.h"
#include "window_fixture.h"

using namespace veranto;

namespace {

// A screen of one colour that records its appearance callbacks.
class ColourScreen : public ui::ViewController {
 public:
  explicit ColourScreen(base::Color colour) : colour_(colour) {}
  int appeared = 0;
  int disappeared = 0;

 protected:
  void viewDidLoad() override { view()->setBackgroundColor(colour_); }
  void viewDidAppear(bool) override { ++appeared; }
  void viewDidDisappear(bool) override { ++disappeared; }

 private:
  base::Color colour_;
};

// A white screen with a black square in its middle: parts that overlap.
class SquareScreen : public ui::ViewController {
 protected:
  void viewDidLoad() override {
    view()->setBackgroundColor(base::Color::white());
    auto square = ui::View::make();
    square->setBackgroundColor(base::Color::black());
    view()->addSubview(square);
    square->setLayout(ui::Layout().centerX().centerY().size(200, 200));
  }
};

// The new screen's share of a cross-fade of `duration`, at the latest frame: the fade began
// at the first frame the clock counts or at the one after it.
void expectFadeShare(double share, const gtktest::FrameTimes& frames, double duration) {
  const double latest = frames.elapsed() / duration;
  const double earliest = (frames.elapsed() - frames.firstGap()) / duration;
  EXPECT_GE(share, earliest - 0.03) << frames.elapsed() << " s into the fade";
  EXPECT_LE(share, latest + 0.03) << frames.elapsed() << " s into the fade";
}

class WindowHostTest : public gtktest::WindowTest {};

// The fades looked at part-way run longer than the app's 0.28 s, so that a frame lands
// inside them even on a machine so busy that it paints only a few times a second.
constexpr double kFade = 1.0;

TEST_F(WindowHostTest, TheWindowIsPhoneSizedResizableAndShowsTheFirstRootAtOnce) {
  auto red = std::make_shared<ColourScreen>(base::Color::fromHex(0xFF0000));
  show(red);
  int width = 0, height = 0;
  gtk_window_get_default_size(host->window(), &width, &height);
  EXPECT_EQ(width, 390);
  EXPECT_EQ(height, 844);
  EXPECT_TRUE(gtk_window_get_resizable(host->window()));
  EXPECT_EQ(red->appeared, 1);
  EXPECT_EQ(host->pageCount(), 1);
  auto centre = picture().at(195, 400);
  EXPECT_TRUE(gtktest::near(centre, base::Color::fromHex(0xFF0000))) << gtktest::describe(centre);
}

// The fade is timed by the window's frame clock, as GTK times it: it starts at the first
// frame after the change and its share follows frame time, however late that frame comes.
TEST_F(WindowHostTest, ACrossDissolveTakesItsDurationThenReleasesTheOldScreen) {
  auto red = std::make_shared<ColourScreen>(base::Color::fromHex(0xFF0000));
  show(red);
  std::weak_ptr<ColourScreen> old = red;
  auto blue = std::make_shared<ColourScreen>(base::Color::fromHex(0x0000FF));
  std::weak_ptr<ColourScreen> next = blue;
  red.reset();

  gtktest::FrameTimes frames(GTK_WIDGET(host->window()));
  window->transition(kFade, ui::kAnimationOptionTransitionCrossDissolve,
                     [&] { window->setRootViewController(std::move(blue)); });
  EXPECT_TRUE(window->isTransitioning());
  EXPECT_EQ(host->pageCount(), 2) << "both screens are in the stack while they fade";

  // Part-way the window shows a mix of both colours in the fade's proportion and nothing
  // else: the shares add up to one (no dip through the background or another colour).
  ASSERT_TRUE(frames.waitUntil(kFade / 4, [&] { return !window->isTransitioning(); }));
  ASSERT_TRUE(window->isTransitioning()) << "no frame between a quarter and the end of the fade ("
                                         << frames.longestGap() << " s between two frames)";
  auto middle = picture().at(195, 400);
  expectFadeShare(middle.blue, frames, kFade);
  EXPECT_NEAR(middle.red + middle.blue, 1.0, 0.03) << gtktest::describe(middle);
  EXPECT_LT(middle.green, 0.03) << gtktest::describe(middle);

  ASSERT_TRUE(gtktest::iterateUntil([&] { return !window->isTransitioning(); }, 3.0));
  // It ended at a frame just after its duration.
  EXPECT_GE(frames.elapsed(), kFade);
  EXPECT_LE(frames.elapsed(), kFade + 2 * frames.longestGap() + 0.001);
  EXPECT_TRUE(old.expired()) << "the replaced screen is released after the fade";
  ASSERT_FALSE(next.expired());
  EXPECT_EQ(next.lock()->appeared, 1);
  EXPECT_EQ(host->pageCount(), 1);
  auto after = picture().at(195, 400);
  EXPECT_TRUE(gtktest::near(after, base::Color::fromHex(0x0000FF))) << gtktest::describe(after);
}

TEST_F(WindowHostTest, TheOldScreenFadesOutAsOnePicture) {
  show(std::make_shared<SquareScreen>());
  auto blue = std::make_shared<ColourScreen>(base::Color::fromHex(0x0000FF));
  gtktest::FrameTimes frames(GTK_WIDGET(host->window()));
  window->transition(kFade, ui::kAnimationOptionTransitionCrossDissolve,
                     [&] { window->setRootViewController(std::move(blue)); });
  ASSERT_TRUE(frames.waitUntil(kFade / 4, [&] { return !window->isTransitioning(); }));
  ASSERT_TRUE(window->isTransitioning()) << frames.longestGap() << " s between two frames";
  // Where the square covers the white, the white does not show through it.
  auto middle = picture().at(195, 400);
  expectFadeShare(middle.blue, frames, kFade);
  EXPECT_LT(middle.red, 0.03) << gtktest::describe(middle);
  EXPECT_LT(middle.green, 0.03) << gtktest::describe(middle);
  ASSERT_TRUE(gtktest::iterateUntil([&] { return !window->isTransitioning(); }, 3.0));
}

TEST_F(WindowHostTest, ARootReplacedDuringAFadeEndsWithOnlyTheLastOneShown) {
  show(std::make_shared<ColourScreen>(base::Color::fromHex(0xFF0000)));
  auto green = std::make_shared<ColourScreen>(base::Color::fromHex(0x00FF00));
  std::weak_ptr<ColourScreen> middle = green;
  window->transition(0.28, 0, [&] { window->setRootViewController(std::move(green)); });
  gtktest::iterateFor(0.1);
  auto blue = std::make_shared<ColourScreen>(base::Color::fromHex(0x0000FF));
  auto* last = blue.get();
  window->transition(0.28, 0, [&] { window->setRootViewController(std::move(blue)); });
  ASSERT_TRUE(gtktest::iterateUntil([&] { return !window->isTransitioning(); }, 3.0));
  EXPECT_TRUE(middle.expired());
  EXPECT_EQ(last->appeared, 1);
  EXPECT_EQ(host->pageCount(), 1);
}

// A widget staged beneath the root: a red drawing area beside a button, as big as it likes.
struct Staged {
  Staged() {
    box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_vexpand(area, TRUE);
    gtk_drawing_area_set_draw_func(
        GTK_DRAWING_AREA(area),
        [](GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) {
          ++static_cast<Staged*>(data)->draws;
          cairo_set_source_rgb(cr, 1, 0, 0);
          cairo_paint(cr);
        },
        this, nullptr);
    gtk_box_append(GTK_BOX(box), area);
    button = gtk_button_new_with_label("Beneath");
    gtk_box_append(GTK_BOX(box), button);
    gtk_widget_set_size_request(box, 2000, 2000);
    g_object_add_weak_pointer(G_OBJECT(box), reinterpret_cast<gpointer*>(&box));
  }
  ~Staged() {
    if (box != nullptr)
      g_object_remove_weak_pointer(G_OBJECT(box), reinterpret_cast<gpointer*>(&box));
  }
  GtkWidget* box = nullptr;  // null once it is gone
  GtkWidget* button = nullptr;
  int draws = 0;
};

// It draws, at the screen's size, but only the root is seen, focused, hit or measured; the
// next root that does not show it lets it go.
TEST_F(WindowHostTest, AStagedWidgetDrawsUnseenBeneathTheRootUntilTheNextRootComesOn) {
  show(std::make_shared<ColourScreen>(base::Color::fromHex(0x00FF00)));
  GtkWidget* overlay = GTK_WIDGET(host->overlay());
  int minWidth = 0, minHeight = 0;
  gtk_widget_measure(overlay, GTK_ORIENTATION_HORIZONTAL, -1, &minWidth, nullptr, nullptr, nullptr);
  gtk_widget_measure(overlay, GTK_ORIENTATION_VERTICAL, -1, &minHeight, nullptr, nullptr, nullptr);

  Staged staged;
  host->stageBeneath(staged.box);
  EXPECT_EQ(host->stagedWidget(), staged.box);
  ASSERT_TRUE(gtktest::iterateUntil([&] { return staged.draws > 0; }, 5.0));
  EXPECT_TRUE(gtk_widget_get_mapped(staged.box));
  EXPECT_EQ(gtk_widget_get_width(staged.box), gtk_widget_get_width(overlay));
  EXPECT_EQ(gtk_widget_get_height(staged.box), gtk_widget_get_height(overlay));
  int width = 0, height = 0;
  gtk_widget_measure(overlay, GTK_ORIENTATION_HORIZONTAL, -1, &width, nullptr, nullptr, nullptr);
  gtk_widget_measure(overlay, GTK_ORIENTATION_VERTICAL, -1, &height, nullptr, nullptr, nullptr);
  EXPECT_EQ(width, minWidth);
  EXPECT_EQ(height, minHeight);

  gtktest::nextFrame(GTK_WIDGET(host->window()));
  auto shown = picture();
  for (auto [x, y] : {std::pair{5, 5}, {195, 400}, {385, 5}, {5, 835}, {385, 835}}) {
    EXPECT_TRUE(gtktest::near(shown.at(x, y), base::Color::fromHex(0x00FF00)))
        << x << "," << y << ": " << gtktest::describe(shown.at(x, y));
  }
  for (int i = 0; i < 4; ++i) {
    gtk_widget_child_focus(GTK_WIDGET(host->window()), GTK_DIR_TAB_FORWARD);
    GtkWidget* focus = gtk_window_get_focus(host->window());
    EXPECT_FALSE(focus != nullptr && gtk_widget_is_ancestor(focus, staged.box));
  }
  GtkWidget* picked = gtk_widget_pick(GTK_WIDGET(host->window()), 195, 400, GTK_PICK_DEFAULT);
  EXPECT_FALSE(picked != nullptr &&
               (picked == staged.box || gtk_widget_is_ancestor(picked, staged.box)));

  window->setRootViewController(std::make_shared<ColourScreen>(base::Color::fromHex(0x0000FF)));
  EXPECT_EQ(host->stagedWidget(), nullptr);
  EXPECT_EQ(staged.box, nullptr) << "the staged widget outlived the root change";
}

TEST_F(WindowHostTest, AScreenshotIsAPngOfTheWindow) {
  show(std::make_shared<ColourScreen>(base::Color::fromHex(0x4F46E5)));
  const std::string path = gtktest::screenshotPath("window-host");
  std::remove(path.c_str());
  ASSERT_TRUE(gtk::writePng(GTK_WIDGET(host->window()), path));
  GdkTexture* texture = gdk_texture_new_from_filename(path.c_str(), nullptr);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(gdk_texture_get_width(texture), gtk_widget_get_width(GTK_WIDGET(host->window())));
  g_object_unref(texture);
  EXPECT_FALSE(gtk::writePng(GTK_WIDGET(host->window()), "/nonexistent-dir/x.png"));
}

}  // namespace
