#pragma once

// The desktop app run for real in this test program, with its WebKit module, against a
// store on a loopback page server: a returning user's profile (the store comes right after
// the splash) and a bundle naming that store.
//
//   class MyTest : public test::DesktopRunTest {};
//   TEST_F(MyTest, X) {
//     runApp([&](gtk::DesktopApp& app) { return loadedStore(app) != nullptr; });
//   }
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/screens/store_view_controller.h"
#include "backends/gtk/gtk_window_host.h"
#include "main/desktop/desktop_app.h"
#include "webkit_test_support.h"

namespace veranto::test {

class DesktopRunTest : public ::testing::Test {
 protected:
  DesktopRunTest();
  ~DesktopRunTest() override;

  // The returning user's flags, as at the start (a run may have changed them).
  static void writeProfile();

  // Runs the app until `step` has returned true (polled on its loop every 50 ms), then
  // quits it; the app quits by itself after 40 s. The app's own timers (the splash's
  // hand-over, toasts) take `timeScale` times as long.
  void runApp(const std::function<bool(gtk::DesktopApp&)>& step, double timeScale = 1);

  // The root screen of the app's window, or null.
  static std::shared_ptr<ui::ViewController> root(gtk::DesktopApp& app);
  // The store screen once its page has loaded and the fade to it is over, or null.
  static std::shared_ptr<app::StoreViewController> loadedStore(gtk::DesktopApp& app);
  static GtkWindow* window(gtk::DesktopApp& app);
  static gtk::GtkWindowHost* host(gtk::DesktopApp& app);

  PageServer server;
  std::filesystem::path bundle = std::filesystem::path(temporaryHome()) / "desktop-bundle.json";
  std::filesystem::path statePath = std::filesystem::path(temporaryHome()) / "desktop-state.ini";
};

}  // namespace veranto::test
