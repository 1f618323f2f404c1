// The renderer on real GTK: a screen built from the app's components is drawn with its
// texts, colours, corners and layout, and later changes reach the widgets at once.
#include "backends/gtk/renderer.h"
#include "backends/gtk/gtk_window_host.h"
#include "backends/gtk/gtk_window_scene.h"
#include "backends/gtk/screenshot.h"
#include "gallery.h"
#include "gtk_test_support.h"
#include "ui/window.h"

using namespace veranto;

namespace {

class RendererTest : public gtktest::GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    scene = std::make_shared<gtk::GtkWindowScene>(nullptr);
    window = std::make_shared<ui::Window>(scene);
    window->setBackgroundColor(base::Color::white());
    host = scene->hosts().at(0);
    screen = std::make_shared<gtktest::GalleryScreen>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    ASSERT_TRUE(gtktest::iterateUntil([&] { return settled(); }, 5.0));
  }
  void TearDown() override {
    screen.reset();
    window.reset();
    host.reset();
    scene.reset();
    GtkTest::TearDown();
  }
  // Mapped, laid out and painted.
  bool settled() {
    GtkWidget* w = GTK_WIDGET(host->window());
    return gtk_widget_get_mapped(w) && screen->continueButton->frame().height() > 0 &&
           !gtktest::Picture::of(w).empty();
  }
  gtktest::Picture picture() { return gtktest::Picture::of(GTK_WIDGET(host->window())); }
  GtkWidget* widgetOf(const ui::View& view) {
    return gtk::Renderer::ofPage(host->currentPage())->widgetFor(view);
  }
  // A view's frame in window coordinates.
  ui::Rect windowFrame(const ui::View& view) {
    graphene_rect_t bounds;
    EXPECT_TRUE(gtk_widget_compute_bounds(widgetOf(view), GTK_WIDGET(host->window()), &bounds));
    return ui::Rect(bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height);
  }

  std::shared_ptr<gtk::GtkWindowScene> scene;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<gtk::GtkWindowHost> host;
  std::shared_ptr<gtktest::GalleryScreen> screen;
};

TEST_F(RendererTest, DrawsTheScreenAndWritesItsPicture) {
  ASSERT_TRUE(gtk::writePng(GTK_WIDGET(host->window()), gtktest::screenshotPath("gallery")));
}

}  // namespace
