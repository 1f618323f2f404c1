// The renderer on real GTK: a screen built from the app's components is drawn with its
// texts, colours, corners and layout, and later changes reach the widgets at once.
#include "backends/gtk/screenshot.h"
#include "backends/gtk/view_widget.h"
#include "gallery.h"
#include "window_fixture.h"

using namespace veranto;

namespace {

class RendererTest : public gtktest::WindowTest {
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

TEST_F(RendererTest, DrawsTheScreenAndWritesItsPicture) {
  ASSERT_TRUE(gtk::writePng(GTK_WIDGET(host->window()), gtktest::screenshotPath("gallery")));
}

}  // namespace

namespace {

using app::Brand;
using gtktest::describe;
using gtktest::near;

// The colour of a gradient with evenly spaced stops at `t` along its line.
base::Color along(const std::vector<base::Color>& stops, double t) {
  t = std::clamp(t, 0.0, 1.0);
  const double scaled = t * static_cast<double>(stops.size() - 1);
  const std::size_t i = std::min(stops.size() - 2, static_cast<std::size_t>(scaled));
  const double f = scaled - static_cast<double>(i);
  const auto& a = stops[i];
  const auto& b = stops[i + 1];
  return {a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f,
          a.blue + (b.blue - a.blue) * f, 1};
}

base::Color over(base::Color top, double alpha, base::Color below) {
  return {top.red * alpha + below.red * (1 - alpha), top.green * alpha + below.green * (1 - alpha),
          top.blue * alpha + below.blue * (1 - alpha), 1};
}

// How many pixels of `area` are within a few levels of `colour`.
int count(const gtktest::Picture& picture, ui::Rect area, base::Color colour, int tolerance = 24) {
  int n = 0;
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x)
      n += near(picture.at(x, y), colour, tolerance) ? 1 : 0;
  return n;
}

TEST_F(RendererTest, TheHeroGradientRunsCornerToCornerWithRoundedBottomCornersOnly) {
  auto p = picture();
  const ui::Rect hero = windowFrame(*screen->hero);
  ASSERT_GT(hero.height(), 100);
  const std::vector<base::Color> stops{Brand::indigo, Brand::indigoMid, Brand::violet};
  // From the top-left to the bottom-right corner of the view's unit square.
  auto expected = [&](double x, double y) {
    return along(stops, ((x - hero.x()) / hero.width() + (y - hero.y()) / hero.height()) / 2);
  };
  for (auto [x, y] : {std::pair{hero.x() + 3, hero.y() + 3},
                      {hero.maxX() - 4, hero.y() + 4},
                      {hero.x() + 4, hero.midY()},
                      {hero.maxX() - 40, hero.maxY() - 40}}) {
    EXPECT_TRUE(near(p.at(x, y), expected(x, y), 4))
        << "at " << x << "," << y << ": " << describe(p.at(x, y)) << " expected "
        << describe(expected(x, y));
  }
  EXPECT_TRUE(near(p.at(hero.x() + 1, hero.y() + 1), Brand::indigo, 4)) << "square top corners";
  EXPECT_TRUE(near(p.at(hero.x() + 1, hero.maxY() - 2), Brand::background, 3))
      << "rounded bottom corners: " << describe(p.at(hero.x() + 1, hero.maxY() - 2));
}

TEST_F(RendererTest, ComponentsShowTheirColoursTextsAndArtwork) {
  auto p = picture();
  // The disabled Continue: its indigo fill at half alpha over the white bar.
  const ui::Rect button = windowFrame(*screen->continueButton);
  EXPECT_NEAR(button.height(), 56, 0.5);
  const auto fill = p.at(button.x() + 8, button.midY());
  EXPECT_TRUE(near(fill, over(Brand::indigo, 0.5, base::Color::white()), 3)) << describe(fill);
  // The chip: its background, its text colour, a capsule.
  const ui::Rect chip = windowFrame(*screen->chip);
  EXPECT_TRUE(near(p.at(chip.x() + 6, chip.midY()), Brand::successBg, 3))
      << describe(p.at(chip.x() + 6, chip.midY()));
  EXPECT_GT(count(p, chip, Brand::successText, 40), 20) << "the chip's text is drawn";
  // White text on the hero, dark text in the card, the card's shadow beneath it.
  EXPECT_GT(count(p, windowFrame(*screen->title), base::Color::white(), 10), 40);
  const ui::Rect card = windowFrame(*screen->card);
  EXPECT_GT(count(p, windowFrame(*screen->cardBody), Brand::textBody, 40), 40);
  const auto belowCard = p.at(card.midX(), card.maxY() + 3);
  EXPECT_LT(belowCard.red, Brand::background.red - 0.005) << "shadow: " << describe(belowCard);
  // The outline button's 2-point indigo border.
  const ui::Rect outline = windowFrame(*screen->outline);
  EXPECT_TRUE(near(p.at(outline.x() + 1, outline.midY()), Brand::indigo, 6))
      << describe(p.at(outline.x() + 1, outline.midY()));
  // The symbol in white in its circle, the maker's logo (a dark slate tile).
  EXPECT_GT(count(p, windowFrame(*screen->icon), base::Color::white(), 30), 15);
  const ui::Rect logo = windowFrame(*screen->logo);
  const auto tile = p.at(logo.midX() - 24, logo.midY() + 20);
  EXPECT_LT(tile.red + tile.green + tile.blue, 1.2) << describe(tile);
}

TEST_F(RendererTest, LayoutHooksSeeTheAllocatedBounds) {
  const ui::Rect chip = screen->chip->frame();
  ASSERT_GT(chip.height(), 14) << "the text's height plus the insets";
  EXPECT_DOUBLE_EQ(screen->chip->cornerRadius(), chip.height() / 2) << "a capsule";
  // The primary button's gradient covers the button exactly.
  const auto& gradient = screen->continueButton->subviews().at(0);
  EXPECT_EQ(gradient->frame(), screen->continueButton->bounds());
  // The window's size is the root view's.
  EXPECT_EQ(screen->view()->frame().size, window->size());
}

TEST_F(RendererTest, ChangesReachTheWidgetsAtOnce) {
  GtkWidget* w = GTK_WIDGET(host->window());
  const ui::Rect button = windowFrame(*screen->continueButton);
  screen->continueButton->setEnabled(true);
  screen->chip->setBackgroundColor(Brand::dangerBg);
  screen->chip->setText("Settings");
  screen->title->setHidden(true);
  ASSERT_TRUE(gtktest::nextFrame(w));
  auto p = picture();
  EXPECT_TRUE(near(p.at(button.x() + 8, button.midY()), Brand::indigo, 3))
      << "enabled: full alpha " << describe(p.at(button.x() + 8, button.midY()));
  const ui::Rect chip = windowFrame(*screen->chip);
  EXPECT_TRUE(near(p.at(chip.x() + 6, chip.midY()), Brand::dangerBg, 3));
  EXPECT_FALSE(gtk_widget_get_visible(widgetOf(*screen->title)));
  EXPECT_LT(chip.width(), 120) << "a shorter text, a narrower chip";
}

TEST_F(RendererTest, TheLayoutFollowsTheWindowsSize) {
  gtk_window_set_default_size(host->window(), 500, 700);
  ASSERT_TRUE(gtktest::iterateUntil([&] { return window->size() == ui::Size{500, 700}; }, 3.0));
  gtktest::nextFrame(GTK_WIDGET(host->window()));
  EXPECT_EQ(screen->hero->frame().width(), 500);
  EXPECT_EQ(screen->continueButton->frame().width(), 460);
}

TEST_F(RendererTest, ControlsAreButtonsNamedByTheirTitleOrText) {
  EXPECT_EQ(gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(widgetOf(*screen->outline))),
            GTK_ACCESSIBLE_ROLE_BUTTON);
  EXPECT_EQ(gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(widgetOf(*screen->terms))),
            GTK_ACCESSIBLE_ROLE_CHECKBOX);
  EXPECT_EQ(screen->outline->accessibilityLabel(), "Open network settings");
  EXPECT_EQ(screen->terms->accessibilityLabel(), "I have read and accept the Terms of Service");
  EXPECT_TRUE(gtk_widget_get_focusable(widgetOf(*screen->terms)));
  EXPECT_FALSE(gtk_widget_get_sensitive(widgetOf(*screen->continueButton))) << "disabled";
}

// A control with the keyboard focus has a 2-pixel ring just outside it, in the window's
// accent at 60 %: the app's colour reaches the backend through the window, never as a
// copy in the backend.
TEST_F(RendererTest, TheFocusRingIsDrawnInTheWindowsAccent) {
  GtkWindow* w = host->window();
  const ui::Rect frame = windowFrame(*screen->outline);
  // The ring's outer pixel row to the left of the button, half-way down.
  const int x = static_cast<int>(frame.minX()) - 2, y = static_cast<int>(frame.midY());
  const base::Color behind = picture().at(x, y);
  gtk_window_set_focus_visible(w, TRUE);
  for (base::Color accent : {Brand::indigo, base::Color::fromHex(0xD92626)}) {
    SCOPED_TRACE(describe(accent));
    window->setAccentColor(accent);
    gtk_window_set_focus(w, nullptr);
    gtktest::nextFrame(GTK_WIDGET(w));
    gtk_widget_grab_focus(widgetOf(*screen->outline));
    gtk_window_set_focus_visible(w, TRUE);
    ASSERT_TRUE(gtktest::nextFrame(GTK_WIDGET(w)));
    const base::Color drawn = picture().at(x, y);
    EXPECT_TRUE(near(drawn, over(accent, 0.6, behind), 6))
        << describe(drawn) << " over " << describe(behind);
  }
}

TEST_F(RendererTest, ClicksAndKeysBecomeTouchUpInside) {
  GtkWindow* w = host->window();
  // A click on the check row's text toggles it; on the disabled button it does nothing.
  const ui::Rect row = windowFrame(*screen->terms);
  ASSERT_TRUE(gtktest::click(w, row.maxX() - 40, row.midY()));
  ASSERT_TRUE(gtktest::iterateUntil([&] { return screen->terms->isChecked(); }, 3.0));
  const ui::Rect continueFrame = windowFrame(*screen->continueButton);
  ASSERT_TRUE(gtktest::click(w, continueFrame.midX(), continueFrame.midY()));
  const ui::Rect outline = windowFrame(*screen->outline);
  ASSERT_TRUE(gtktest::click(w, outline.midX(), outline.midY()));
  ASSERT_TRUE(gtktest::iterateUntil([&] { return screen->outlineTaps == 1; }, 3.0));
  EXPECT_EQ(screen->continueTaps, 0);

  // The keyboard: Return or space on the focused control.
  screen->continueButton->setEnabled(true);
  gtk_widget_grab_focus(widgetOf(*screen->continueButton));
  ASSERT_TRUE(gtktest::key(w, "Return"));
  ASSERT_TRUE(gtktest::iterateUntil([&] { return screen->continueTaps == 1; }, 3.0));
  gtk_widget_grab_focus(widgetOf(*screen->terms));
  ASSERT_TRUE(gtktest::key(w, "space"));
  ASSERT_TRUE(gtktest::iterateUntil([&] { return !screen->terms->isChecked(); }, 3.0));
}

}  // namespace

namespace {

// Frames the window paints during `seconds`.
int framesPainted(GtkWidget* widget, double seconds) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
  int frames = 0;
  gulong handler =
      g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](int* n) { ++*n; }), &frames);
  gtktest::iterateFor(seconds);
  g_signal_handler_disconnect(clock, handler);
  return frames;
}

TEST_F(RendererTest, AStillScreenPaintsNoFrames) {
  GtkWidget* w = GTK_WIDGET(host->window());
  gtktest::iterateFor(0.3);  // let the first frames settle
  EXPECT_EQ(framesPainted(w, 0.6), 0) << "nothing changes, so nothing is laid out or drawn";
  // One change is one frame or so, not a loop of layouts.
  screen->chip->setText("Granted");
  EXPECT_LE(framesPainted(w, 0.6), 3);
}

}  // namespace

namespace {

// One diagonal gradient, three times as wide as it is tall.
class WideGradientScreen : public ui::ViewController {
 public:
  std::shared_ptr<ui::GradientView> gradient = ui::GradientView::make();

 protected:
  void viewDidLoad() override {
    gradient->setColors({base::Color::fromHex(0xFF0000), base::Color::fromHex(0x00FF00),
                         base::Color::fromHex(0x0000FF)});
    gradient->setPoints({0, 0}, {1, 1});
    view()->addSubview(gradient);
    gradient->setLayout(ui::Layout().top(20).leading(20).size(300, 100));
  }
};

class GradientTest : public gtktest::WindowTest {};

TEST_F(GradientTest, RunsAlongTheViewsUnitSquareNotThePixelDiagonal) {
  auto screen = std::make_shared<WideGradientScreen>();
  show(screen);
  auto p = picture();
  const ui::Rect g = windowFrame(*screen->gradient);
  ASSERT_EQ(g.size, (ui::Size{300, 100}));
  const base::Color green = base::Color::fromHex(0x00FF00);
  // The middle stop lies on the other diagonal: the centre and the top-right and
  // bottom-left corners (along the pixel diagonal the corners would be nearly red and
  // nearly blue).
  struct Case {
    const char* where;
    double x, y;
    base::Color expected;
  } cases[] = {
      {"centre", g.midX(), g.midY(), green},
      {"top right", g.maxX() - 1.5, g.y() + 0.5, green},
      {"bottom left", g.x() + 0.5, g.maxY() - 1.5, green},
      {"top left", g.x() + 0.5, g.y() + 0.5, base::Color::fromHex(0xFF0000)},
      {"bottom right", g.maxX() - 1.5, g.maxY() - 1.5, base::Color::fromHex(0x0000FF)},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(near(p.at(c.x, c.y), c.expected, 12))
        << c.where << ": " << describe(p.at(c.x, c.y)) << " expected " << describe(c.expected);
  }
}

}  // namespace
