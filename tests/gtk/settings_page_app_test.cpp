// The app's settings page in the running desktop app: opening it leaves the app, closing
// it returns to it, which then becomes active again exactly once, whether or not the
// focus moves with the windows.
#include <filesystem>

#include "backends/gtk/desktop_permissions.h"
#include "gtk_test_support.h"
#include "main/desktop/desktop_app.h"
#include "platform/platform.h"
#include "support/temporary_folder.h"

using namespace veranto;

namespace {

struct SettingsRound {
  GtkApplication* application = nullptr;
  int becameActive = 0;
  int step = 0;
  int beforeOpen = -1;
  int whileOpen = -1;
  int afterClose = -1;
  bool opened = false;
};

gboolean settingsStep(gpointer data) {
  auto* round = static_cast<SettingsRound*>(data);
  GtkWindow* main = GTK_WINDOW(gtk_application_get_windows(round->application)->data);
  auto permissions = gtk::desktopPermissionServices(platform::Platform::current());
  auto& settings = permissions->settingsWindow();
  switch (round->step++) {
    case 0:
      gtktest::focus(main);
      return G_SOURCE_CONTINUE;
    case 1: {
      round->beforeOpen = round->becameActive;
      auto& system = *platform::Platform::current().system;
      system.openURL(*base::Url::parse(system.openSettingsURLString()));
      round->opened = settings.isOpen();
      return G_SOURCE_CONTINUE;
    }
    case 2:
      // As a window manager would: the page takes the focus.
      if (settings.window()) gtktest::focus(settings.window());
      return G_SOURCE_CONTINUE;
    case 3:
      round->whileOpen = round->becameActive;
      if (settings.window()) gtk_window_close(settings.window());
      return G_SOURCE_CONTINUE;
    case 4:
    case 5:
      // The focus coming back (if it does) must not count twice.
      return G_SOURCE_CONTINUE;
    default:
      round->afterClose = round->becameActive;
      g_application_quit(G_APPLICATION(round->application));
      return G_SOURCE_REMOVE;
  }
}

TEST(SettingsPageAppTest, ClosingTheSettingsPageMakesTheAppActiveAgainOnce) {
  gtktest::ensureGtk();
  testsupport::TemporaryFolder config("veranto-settings");
  gtktest::setEnvironment("XDG_CONFIG_HOME", config.string().c_str());

  gtk::DesktopApp app;
  SettingsRound round;
  round.application = app.application();
  g_signal_connect_after(
      G_APPLICATION(app.application()), "startup", G_CALLBACK(+[](GApplication*, gpointer data) {
        platform::Platform::current().notificationCenter->addObserver(
            platform::kApplicationDidBecomeActive, [data](const platform::Notification&) {
              ++static_cast<SettingsRound*>(data)->becameActive;
            });
      }),
      &round);
  g_signal_connect_after(
      G_APPLICATION(app.application()), "activate",
      G_CALLBACK(+[](GApplication*, gpointer data) { g_timeout_add(150, settingsStep, data); }),
      &round);
  std::vector<char*> argv{const_cast<char*>("veranto"), const_cast<char*>("--quit-after"),
                          const_cast<char*>("10")};
  EXPECT_EQ(app.run(static_cast<int>(argv.size()), argv.data()), 0);

  EXPECT_TRUE(round.opened);
  EXPECT_GE(round.beforeOpen, 1);
  EXPECT_EQ(round.whileOpen, round.beforeOpen);
  EXPECT_EQ(round.afterClose, round.beforeOpen + 1);
  // The answers live in their own file beside the defaults.
  EXPECT_FALSE(std::filesystem::exists(config / "veranto" / "permissions.json"))
      << "nothing was answered, so nothing was written";

  gtktest::setEnvironment("XDG_CONFIG_HOME", nullptr);
}

}  // namespace
