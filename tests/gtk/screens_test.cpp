// Each screen of the app drawn by GTK: its texts are there, its key colours are where they
// belong, and a picture of it lands in build/<preset>/screenshots/. The permissions screen
// steps back to the consent screen by a drag from the left edge or Alt+Left.
#include <functional>
#include <string>

#include "app/components/brand.h"
#include "app/components/chip_label.h"
#include "app/components/primary_button.h"
#include "app/screens/consent_view_controller.h"
#include "app/screens/offline_view_controller.h"
#include "app/screens/permissions_view_controller.h"
#include "app/screens/splash_view_controller.h"
#include "app/services/app_router.h"
#include "backends/gtk/screenshot.h"
#include "ui/button.h"
#include "ui/gradient_view.h"
#include "ui/label.h"
#include "ui/scroll_view.h"
#include "window_fixture.h"

using namespace veranto;
using app::Brand;
using gtktest::describe;
using gtktest::near;

namespace {

ui::View* find(ui::View& view, const std::function<bool(ui::View&)>& match) {
  if (match(view)) return &view;
  for (const auto& child : view.subviews()) {
    if (ui::View* found = find(*child, match)) return found;
  }
  return nullptr;
}

ui::Label* label(ui::View& root, const std::string& text) {
  return static_cast<ui::Label*>(find(root, [&](ui::View& v) {
    auto* l = dynamic_cast<ui::Label*>(&v);
    return l != nullptr && l->text() == text;
  }));
}

ui::Button* button(ui::View& root, const std::string& title) {
  return static_cast<ui::Button*>(find(root, [&](ui::View& v) {
    auto* b = dynamic_cast<ui::Button*>(&v);
    return b != nullptr && b->title() == title;
  }));
}

ui::GradientView* hero(ui::View& root) {
  return static_cast<ui::GradientView*>(find(root, [](ui::View& v) {
    return dynamic_cast<ui::GradientView*>(&v) != nullptr && v.cornerRadius() == 28;
  }));
}

base::Color over(base::Color top, double alpha, base::Color below) {
  return {top.red * alpha + below.red * (1 - alpha), top.green * alpha + below.green * (1 - alpha),
          top.blue * alpha + below.blue * (1 - alpha), 1};
}

class ScreensTest : public gtktest::WindowTest {
 protected:
  // Shows the screen, checks that each text is drawn in its colour and writes its picture.
  void showAndPicture(const std::shared_ptr<ui::ViewController>& screen, const std::string& name) {
    show(screen);
    gtk::writePng(GTK_WIDGET(host->window()), gtktest::screenshotPath(name));
    expectNoTextCut(GTK_WIDGET(host->window()));
  }
  // Every text of the window is shown whole: no label's layout ends in an ellipsis.
  static void expectNoTextCut(GtkWidget* widget) {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
      if (GTK_IS_LABEL(child)) {
        EXPECT_FALSE(pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(child))))
            << '"' << gtk_label_get_text(GTK_LABEL(child)) << "\" is cut short";
      }
      expectNoTextCut(child);
    }
  }
  // Pixels of `text`'s label within a few levels of its colour: the text is drawn.
  void expectDrawn(const std::string& text) {
    ui::Label* l = label(*window->rootViewController()->view(), text);
    ASSERT_NE(l, nullptr) << "no label \"" << text << "\"";
    const ui::Rect frame = windowFrame(*l);
    ASSERT_GT(frame.width(), 0) << text;
    auto p = picture();
    int inked = 0;
    for (int y = static_cast<int>(frame.minY()); y < static_cast<int>(frame.maxY()); ++y)
      for (int x = static_cast<int>(frame.minX()); x < static_cast<int>(frame.maxX()); ++x)
        inked += near(p.at(x, y), l->effectiveTextColor(), 40) ? 1 : 0;
    EXPECT_GT(inked, 8) << "\"" << text << "\" is not drawn";
  }
  void expectGradientEnds(ui::View& root) {
    ui::GradientView* h = hero(root);
    ASSERT_NE(h, nullptr);
    const ui::Rect f = windowFrame(*h);
    auto p = picture();
    EXPECT_TRUE(near(p.at(f.x() + 2, f.y() + 2), Brand::indigo, 5))
        << "first stop at the top-left: " << describe(p.at(f.x() + 2, f.y() + 2));
    // The bottom-right corner is rounded: just inside it, along the diagonal.
    const auto end = p.at(f.maxX() - 12, f.maxY() - 12);
    EXPECT_TRUE(near(end, Brand::violet, 10)) << "last stop at the bottom-right: " << describe(end);
    EXPECT_TRUE(near(p.at(f.x() + 1, f.maxY() - 1), root.backgroundColor(), 3))
        << "rounded bottom corners";
  }
};

TEST_F(ScreensTest, Splash) {
  auto splash = std::make_shared<app::SplashViewController>();
  showAndPicture(splash, "splash");
  auto p = picture();
  EXPECT_TRUE(near(p.at(10, 10), base::Color::white(), 1));
  // The logo, 160 x 160 in the middle: the maker's dark tile.
  const auto tile = p.at(195 - 60, 422 + 50);
  EXPECT_LT(tile.red + tile.green + tile.blue, 1.0) << describe(tile);
  expectDrawn("Powered by");
  expectDrawn("Halvik Group");
}

TEST_F(ScreensTest, ConsentWithContinueDisabledAtHalfAlpha) {
  auto consent = std::make_shared<app::ConsentViewController>(false);
  showAndPicture(consent, "consent");
  auto& root = *consent->view();
  for (const char* text :
       {"veranto", "Terms of Service", "Privacy Policy", "Powered by Halvik Group"})
    expectDrawn(text);
  // Scrolled to the end of its body: the check rows and Continue.
  ui::View* scroll = find(root, [](ui::View& v) { return v.isScrollView(); });
  ASSERT_NE(scroll, nullptr);
  GtkWidget* scrolled = gtk_widget_get_first_child(widgetOf(*scroll));
  ASSERT_TRUE(GTK_IS_SCROLLED_WINDOW(scrolled));
  GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
  ASSERT_GT(gtk_adjustment_get_upper(v), gtk_adjustment_get_page_size(v)) << "the body scrolls";
  gtk_adjustment_set_value(v, gtk_adjustment_get_upper(v) - gtk_adjustment_get_page_size(v));
  gtktest::nextFrame(GTK_WIDGET(host->window()));
  gtk::writePng(GTK_WIDGET(host->window()), gtktest::screenshotPath("consent-scrolled"));
  expectDrawn("I have read and accept the Terms of Service");
  ui::Button* continueButton = button(root, "Continue");
  ASSERT_NE(continueButton, nullptr);
  const ui::Rect f = windowFrame(*continueButton);
  const auto fill = picture().at(f.x() + 8, f.midY());
  EXPECT_TRUE(near(fill, over(Brand::indigo, 0.5, Brand::backgroundWarm), 3))
      << "disabled: " << describe(fill);
  EXPECT_TRUE(near(picture().at(3, 3), Brand::backgroundWarm, 1));
}

TEST_F(ScreensTest, PermissionsWithItsHeroCardsAndChips) {
  auto permissions = std::make_shared<app::PermissionsViewController>();
  showAndPicture(permissions, "permissions");
  auto& root = *permissions->view();
  expectGradientEnds(root);
  for (const char* text : {"Let's set up your app", "Location", "Camera", "Notifications"})
    expectDrawn(text);
  // A chip in its neutral state, and the main action in full indigo.
  auto* chip = static_cast<app::ChipLabel*>(
      find(root, [](ui::View& v) { return dynamic_cast<app::ChipLabel*>(&v) != nullptr; }));
  ASSERT_NE(chip, nullptr);
  const ui::Rect c = windowFrame(*chip);
  EXPECT_TRUE(near(picture().at(c.x() + 5, c.midY()), chip->backgroundColor(), 3))
      << describe(picture().at(c.x() + 5, c.midY()));
  EXPECT_DOUBLE_EQ(chip->cornerRadius(), chip->frame().height() / 2);
  ui::Button* allow = button(root, "Allow and continue");
  ASSERT_NE(allow, nullptr);
  const ui::Rect a = windowFrame(*allow);
  EXPECT_TRUE(near(picture().at(a.x() + 8, a.midY()), Brand::indigo, 3));
}

TEST_F(ScreensTest, OfflineWithItsDetails) {
  auto offline = std::make_shared<app::OfflineViewController>();
  showAndPicture(offline, "offline");
  auto& root = *offline->view();
  expectGradientEnds(root);
  for (const char* text : {"You're offline", "Device", "Carrier", "Not available",
                           "How to get back online", "Powered by Halvik Group"})
    expectDrawn(text);
  ui::Button* retry = button(root, "Try again");
  ASSERT_NE(retry, nullptr);
  const ui::Rect r = windowFrame(*retry);
  EXPECT_TRUE(near(picture().at(r.x() + 8, r.midY()), Brand::indigo, 3));
}

// Scrolled to the end, a screen's scroll content shows its last part whole above the action
// bar, with the content's bottom inset below it: nothing is clipped under the bar.
class ScrolledToTheEndTest : public ScreensTest {
 protected:
  void expectLastPartAboveTheBar(const std::shared_ptr<ui::ViewController>& screen) {
    show(screen);
    ui::View& root = *screen->view();
    auto* scroll =
        static_cast<ui::ScrollView*>(find(root, [](ui::View& v) { return v.isScrollView(); }));
    ASSERT_NE(scroll, nullptr);
    ui::View* bar = find(root, [](ui::View& v) { return v.shadowOpacity() == 0.08; });
    ASSERT_NE(bar, nullptr) << "the action bar";
    // The content holds one stack; its last arranged view is the note.
    ASSERT_EQ(scroll->contentView()->subviews().size(), 1u);
    ui::View& stack = *scroll->contentView()->subviews().front();
    ASSERT_FALSE(stack.subviews().empty());
    ui::View& last = *stack.subviews().back();

    GtkWidget* scrolled = gtk_widget_get_first_child(widgetOf(*scroll));
    ASSERT_TRUE(GTK_IS_SCROLLED_WINDOW(scrolled));
    GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
    gtk_adjustment_set_value(v, gtk_adjustment_get_upper(v) - gtk_adjustment_get_page_size(v));
    ASSERT_TRUE(gtktest::nextFrame(GTK_WIDGET(host->window())));
    gtktest::nextFrame(GTK_WIDGET(host->window()));

    const ui::Rect note = windowFrame(last);
    const ui::Rect barFrame = windowFrame(*bar);
    const auto& pin = stack.layout().pin(ui::Edge::bottom);
    const double inset = pin ? pin->constant : 0;
    EXPECT_LE(note.maxY() + inset, barFrame.minY() + 0.5)
        << "the last part ends at " << note.maxY() << ", the bar starts at " << barFrame.minY();
    // Its bottom edge is drawn, rounded corners and all: its colour just inside the bottom
    // edge, and not in the very corner.
    auto p = picture();
    const auto inside = p.at(note.midX(), note.maxY() - 2);
    EXPECT_TRUE(near(inside, last.backgroundColor(), 3)) << describe(inside);
    const auto corner = p.at(note.x() + 1, note.maxY() - 1);
    EXPECT_FALSE(near(corner, last.backgroundColor(), 3)) << "rounded: " << describe(corner);
  }
};

TEST_F(ScrolledToTheEndTest, PermissionsShowsTheWholeNote) {
  expectLastPartAboveTheBar(std::make_shared<app::PermissionsViewController>());
}

TEST_F(ScrolledToTheEndTest, OfflineShowsTheWholeNote) {
  expectLastPartAboveTheBar(std::make_shared<app::OfflineViewController>());
}

// The permissions screen as the router's root, for the back step.
class BackStepTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    app::AppRouter::shared().install(window);
    show(std::make_shared<app::PermissionsViewController>());
  }
  bool onConsent() {
    return std::dynamic_pointer_cast<app::ConsentViewController>(window->rootViewController()) !=
           nullptr;
  }
};

TEST_F(BackStepTest, ADragFromTheLeftEdgeGoesBackToConsent) {
  ASSERT_TRUE(gtktest::drag(host->window(), 2, 500, 170, 505));
  ASSERT_TRUE(gtktest::iterateUntil([&] { return onConsent(); }, 3.0));
}

TEST_F(BackStepTest, ADragFromTheMiddleDoesNot) {
  ASSERT_TRUE(gtktest::drag(host->window(), 200, 500, 370, 505));
  gtktest::iterateFor(0.5);
  EXPECT_FALSE(onConsent());
}

TEST_F(BackStepTest, AltLeftGoesBackToConsent) {
  ASSERT_TRUE(gtktest::key(host->window(), "alt+Left"));
  ASSERT_TRUE(gtktest::iterateUntil([&] { return onConsent(); }, 3.0));
}

}  // namespace
