#pragma once

// A real GTK window showing one screen, for tests that look at it or act on it.
//
//   class MyTest : public gtktest::WindowTest {};
//   TEST_F(MyTest, X) { show(std::make_shared<Screen>()); ... picture() ... }
#include <memory>

#include "backends/gtk/gtk_window_host.h"
#include "backends/gtk/gtk_window_scene.h"
#include "backends/gtk/renderer.h"
#include "gtk_test_support.h"
#include "ui/window.h"

namespace veranto::gtktest {

class WindowTest : public GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    scene = std::make_shared<gtk::GtkWindowScene>(nullptr);
    window = std::make_shared<ui::Window>(scene);
    window->setBackgroundColor(base::Color::white());
    host = scene->hosts().at(0);
  }
  void TearDown() override {
    window.reset();
    host.reset();
    scene.reset();
    GtkTest::TearDown();
  }
  // Shows `screen` as the first root and waits until the window has painted it.
  void show(const std::shared_ptr<ui::ViewController>& screen) {
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    ASSERT_TRUE(iterateUntil(
        [&] {
          return gtk_widget_get_mapped(GTK_WIDGET(host->window())) &&
                 screen->view()->frame().width() > 0 &&
                 !Picture::of(GTK_WIDGET(host->window())).empty();
        },
        5.0));
    nextFrame(GTK_WIDGET(host->window()));
  }
  Picture picture() { return Picture::of(GTK_WIDGET(host->window())); }
  // The widget of a view on the current screen, or on the top alert.
  GtkWidget* widgetOf(const ui::View& view) {
    for (GtkWidget* page : {host->topLayer(), host->currentPage()}) {
      if (page == nullptr) continue;
      if (auto* renderer = gtk::Renderer::ofPage(page)) {
        if (GtkWidget* w = renderer->widgetFor(view)) return w;
      }
    }
    return nullptr;
  }
  // A view's frame in window coordinates.
  ui::Rect windowFrame(const ui::View& view) {
    graphene_rect_t bounds{};
    GtkWidget* widget = widgetOf(view);
    EXPECT_NE(widget, nullptr);
    if (widget == nullptr) return {};
    EXPECT_TRUE(gtk_widget_compute_bounds(widget, GTK_WIDGET(host->window()), &bounds));
    return ui::Rect(bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height);
  }

  std::shared_ptr<gtk::GtkWindowScene> scene;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<gtk::GtkWindowHost> host;
};

}  // namespace veranto::gtktest
