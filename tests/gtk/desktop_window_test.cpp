// The desktop app's window as a GNOME app's, run for real: the header bar with its primary
// menu above a screen of the phone's size, the keys, the About window, and the size,
// maximised state and zoom kept in the state folder across launches.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backends/gtk/desktop_platform.h"
#include "backends/gtk/gtk_system_services.h"
#include "backends/gtk/gtk_window_host.h"
#include "backends/gtk/page_zoom.h"
#include "backends/gtk/window_chrome.h"
#include "backends/gtk/window_state.h"
#include "gtk_test_support.h"
#include "main/desktop/desktop_app.h"
#include "platform/platform.h"

using namespace veranto;

namespace {

// Steps run one after another on the app's loop once it has activated; each is polled
// until it says it is done, then the app quits. The app quits by itself after 20 s.
struct Script {
  std::vector<std::function<bool(GtkApplication*)>> steps;
  std::size_t next = 0;
  GtkApplication* application = nullptr;
  bool finished = false;
  guint poll = 0;
};

gboolean runStep(gpointer data) {
  auto* script = static_cast<Script*>(data);
  while (script->next < script->steps.size()) {
    if (!script->steps[script->next](script->application)) return G_SOURCE_CONTINUE;
    ++script->next;
  }
  script->finished = true;
  script->poll = 0;
  g_application_quit(G_APPLICATION(script->application));
  return G_SOURCE_REMOVE;
}

int run(gtk::DesktopApp& app, Script& script) {
  script.application = app.application();
  g_signal_connect_after(app.application(), "activate",
                         G_CALLBACK(+[](GApplication*, gpointer data) {
                           static_cast<Script*>(data)->poll = g_timeout_add(50, runStep, data);
                         }),
                         &script);
  std::vector<char*> argv{const_cast<char*>("veranto"), const_cast<char*>("--quit-after"),
                          const_cast<char*>("20")};
  const int status = app.run(static_cast<int>(argv.size()), argv.data());
  // A run that ended before the last step (a key that quits, --quit-after) leaves the poll
  // behind, pointing at the caller's script.
  if (script.poll != 0) g_source_remove(script.poll);
  return status;
}

GtkWindow* mainWindow(GtkApplication* application) {
  GList* windows = gtk_application_get_windows(application);
  return windows ? GTK_WINDOW(g_list_last(windows)->data) : nullptr;
}

// The main window once it is on screen, else null.
GtkWindow* shownWindow(GtkApplication* application) {
  GtkWindow* window = mainWindow(application);
  return window != nullptr && gtk_widget_get_mapped(GTK_WIDGET(window)) ? window : nullptr;
}

// The labels of a menu model's items, sections and submenus flattened, in order.
void collectLabels(GMenuModel* model, std::vector<std::string>& labels) {
  for (int i = 0; i < g_menu_model_get_n_items(model); ++i) {
    gchar* label = nullptr;
    if (g_menu_model_get_item_attribute(model, i, G_MENU_ATTRIBUTE_LABEL, "s", &label) &&
        g_menu_model_get_item_link(model, i, G_MENU_LINK_SECTION) == nullptr) {
      labels.push_back(label);
    }
    g_free(label);
    for (const char* link : {G_MENU_LINK_SECTION, G_MENU_LINK_SUBMENU}) {
      if (GMenuModel* inner = g_menu_model_get_item_link(model, i, link)) {
        collectLabels(inner, labels);
        g_object_unref(inner);
      }
    }
  }
}

std::vector<std::string> accelsFor(GtkApplication* application, const char* action) {
  std::vector<std::string> keys;
  gchar** accels = gtk_application_get_accels_for_action(application, action);
  for (gchar** accel = accels; accel && *accel; ++accel)
    keys.push_back(*accel);
  g_strfreev(accels);
  return keys;
}

bool enabled(GtkApplication* application, const char* action) {
  return g_action_group_get_action_enabled(G_ACTION_GROUP(application), action);
}

GtkWidget* screenOf(GtkWindow* window) {
  // The window's child: the overlay that holds the phone screens.
  return gtk_window_get_child(window);
}

class DesktopWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gtktest::ensureGtk();
    config = g_dir_make_tmp("veranto-window-XXXXXX", nullptr);
    ASSERT_NE(config, nullptr);
    gtktest::setEnvironment("XDG_CONFIG_HOME", config);
    statePath = std::filesystem::path(config) / "state" / "window-state.ini";
  }
  void TearDown() override {
    gtktest::setEnvironment("XDG_CONFIG_HOME", nullptr);
    std::filesystem::remove_all(config);
    g_free(config);
  }
  gchar* config = nullptr;
  std::filesystem::path statePath;
};

TEST_F(DesktopWindowTest, AHeaderBarWithThePrimaryMenuSitsAboveAScreenOfThePhonesSize) {
  gtk::DesktopApp app;
  app.setWindowStatePath(statePath);
  Script script;
  GtkWindow* window = nullptr;
  script.steps = {
      [&](GtkApplication* application) {
        window = mainWindow(application);
        return window != nullptr && gtk_widget_get_height(screenOf(window)) > 0;
      },
      [&](GtkApplication* application) {
        // The header bar, with the title and the menu button.
        GtkWidget* bar = gtk_window_get_titlebar(window);
        EXPECT_TRUE(bar && GTK_IS_HEADER_BAR(bar));
        EXPECT_STREQ(gtk_window_get_title(window), "veranto");
        GtkPopoverMenu* menu = gtk::primaryMenu(window);
        EXPECT_NE(menu, nullptr);
        std::vector<std::string> labels;
        if (menu) collectLabels(gtk_popover_menu_get_menu_model(menu), labels);
        EXPECT_EQ(labels, (std::vector<std::string>{"Reload", "Zoom In", "Zoom Out", "Actual Size",
                                                    "Settings", "About veranto", "Quit"}));
        // The screen below it keeps the phone's size, and never gets smaller than 360 x 640.
        GtkWidget* screen = screenOf(window);
        EXPECT_EQ(gtk_widget_get_width(screen), gtk::GtkWindowHost::kDefaultWidth);
        EXPECT_EQ(gtk_widget_get_height(screen), gtk::GtkWindowHost::kDefaultHeight);
        int minWidth = 0;
        int minHeight = 0;
        gtk_widget_get_size_request(screen, &minWidth, &minHeight);
        EXPECT_EQ(minWidth, 360);
        EXPECT_EQ(minHeight, 640);
        // The keys.
        EXPECT_EQ(accelsFor(application, "app.reload"),
                  (std::vector<std::string>{"F5", "<Control>r"}));
        EXPECT_EQ(accelsFor(application, "app.reload-bypass-cache"),
                  (std::vector<std::string>{"<Shift>F5", "<Shift><Control>r"}));
        EXPECT_EQ(accelsFor(application, "app.zoom-in")[0], "<Control>plus");
        EXPECT_EQ(accelsFor(application, "app.zoom-out")[0], "<Control>minus");
        EXPECT_EQ(accelsFor(application, "app.zoom-reset")[0], "<Control>0");
        EXPECT_EQ(accelsFor(application, "app.quit"), std::vector<std::string>{"<Control>q"});
        EXPECT_EQ(accelsFor(application, "app.close-window"),
                  std::vector<std::string>{"<Control>w"});
        // Keys for the web view do nothing away from the store screen.
        for (const char* action : {"reload", "reload-bypass-cache", "zoom-in", "zoom-out"})
          EXPECT_FALSE(enabled(application, action)) << action;
        for (const char* action : {"settings", "about", "quit", "close-window"})
          EXPECT_TRUE(enabled(application, action)) << action;
        // The window's icon is the app's, found in the icon theme (X11 takes it from there).
        EXPECT_STREQ(gtk_window_get_default_icon_name(), gtk::DesktopApp::kApplicationId);
        EXPECT_TRUE(gtk_icon_theme_has_icon(
            gtk_icon_theme_get_for_display(gtk_widget_get_display(GTK_WIDGET(window))),
            gtk::DesktopApp::kApplicationId));
        return true;
      },
  };
  EXPECT_EQ(run(app, script), 0);
  EXPECT_TRUE(script.finished);
}

TEST_F(DesktopWindowTest, CtrlWClosesTheWindowAndTheSizeAndZoomComeBackNextTime) {
  // A window left at 520 x 900, zoomed to 120 %.
  gtk::WindowStateFile(statePath).save({520, 900, false, 1.2});
  {
    gtk::DesktopApp app;
    app.setWindowStatePath(statePath);
    Script script;
    script.steps = {
        [&](GtkApplication* application) {
          GtkWindow* window = shownWindow(application);
          if (window == nullptr) return false;
          int width = 0;
          int height = 0;
          gtk_window_get_default_size(window, &width, &height);
          EXPECT_EQ(width, 520);
          EXPECT_EQ(height, 900);
          EXPECT_DOUBLE_EQ(app.pageZoom(), 1.2);
          // The user makes it wider, then closes it with the keyboard.
          gtk_window_set_default_size(window, 610, 900);
          return gtktest::key(window, "ctrl+w");
        },
        [&](GtkApplication*) { return false; },  // until the close ends the app
    };
    EXPECT_EQ(run(app, script), 0);
    EXPECT_FALSE(script.finished) << "Ctrl+W ended the app";
  }
  const gtk::WindowState kept = gtk::WindowStateFile(statePath).load();
  EXPECT_EQ(kept.width, 610);
  EXPECT_EQ(kept.height, 900);
  EXPECT_FALSE(kept.maximized);
  EXPECT_DOUBLE_EQ(kept.zoom, 1.2);
}

TEST_F(DesktopWindowTest, CtrlQQuits) {
  gtk::DesktopApp app;
  app.setWindowStatePath(statePath);
  Script script;
  script.steps = {
      [&](GtkApplication* application) {
        GtkWindow* window = shownWindow(application);
        return window != nullptr && gtktest::key(window, "ctrl+q");
      },
      [&](GtkApplication*) { return false; },
  };
  const auto start = g_get_monotonic_time();
  EXPECT_EQ(run(app, script), 0);
  EXPECT_FALSE(script.finished);
  EXPECT_LT((g_get_monotonic_time() - start) / 1e6, 15.0) << "the key ended the run";
  EXPECT_TRUE(std::filesystem::exists(statePath)) << "quitting keeps the window's state";
}

TEST_F(DesktopWindowTest, AboutShowsTheBundlesVersionTheMakerAndTheLegalLinks) {
  gtk::DesktopApp app;
  app.setWindowStatePath(statePath);
  Script script;
  std::vector<std::string> opened;
  GtkAboutDialog* about = nullptr;
  script.steps = {
      [&](GtkApplication* application) {
        if (shownWindow(application) == nullptr) return false;
        gtk::desktopSystemServices(platform::Platform::current())->urlOpener =
            [&](const std::string& url) { opened.push_back(url); };
        g_action_group_activate_action(G_ACTION_GROUP(application), "about", nullptr);
        return true;
      },
      [&](GtkApplication* application) {
        for (GList* w = gtk_application_get_windows(application); w; w = w->next) {
          if (GTK_IS_ABOUT_DIALOG(w->data)) about = GTK_ABOUT_DIALOG(w->data);
        }
        return about != nullptr;
      },
      [&](GtkApplication*) {
        const auto& bundle = platform::Platform::current().bundle;
        const std::string version = bundle->string("CFBundleShortVersionString").value_or("") +
                                    " (" + bundle->string("CFBundleVersion").value_or("") + ")";
        EXPECT_STREQ(gtk_about_dialog_get_program_name(about), "veranto");
        EXPECT_EQ(gtk_about_dialog_get_version(about), version);
        EXPECT_STREQ(gtk_about_dialog_get_comments(about), "Powered by Halvik Group");
        EXPECT_STREQ(gtk_about_dialog_get_logo_icon_name(about), gtk::DesktopApp::kApplicationId);
        const std::string website = gtk_about_dialog_get_website(about);
        EXPECT_EQ(website.substr(website.size() - 6), "/terms");
        // Its links open as the app opens the store's documents, in the browser.
        gboolean handled = FALSE;
        g_signal_emit_by_name(about, "activate-link", website.c_str(), &handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(opened, std::vector<std::string>{website});
        gtk_window_close(GTK_WINDOW(about));
        return true;
      },
  };
  EXPECT_EQ(run(app, script), 0);
  EXPECT_TRUE(script.finished);
}

TEST(WindowState, ValuesOutOfRangeFallBackToTheDefaults) {
  gchar* folder = g_dir_make_tmp("veranto-state-XXXXXX", nullptr);
  const auto path = std::filesystem::path(folder) / "window-state.ini";
  const struct {
    const char* file;
    std::optional<int> width;
    bool maximized;
    double zoom;
  } cases[] = {
      {"[window]\nwidth=800\nheight=900\nmaximized=true\n[page]\nzoom=1.5\n", 800, true, 1.5},
      {"[window]\nwidth=100\nheight=900\n", std::nullopt, false, 1},  // below the minimum
      {"[window]\nwidth=800\n", std::nullopt, false, 1},              // a side alone
      {"[window]\nwidth=99999999\nheight=900\n", std::nullopt, false, 1},
      {"[page]\nzoom=50\n", std::nullopt, false, 1},
      {"[page]\nzoom=nan\n", std::nullopt, false, 1},
      {"not a key file\n\x01", std::nullopt, false, 1},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(g_file_set_contents(path.c_str(), c.file, -1, nullptr));
    const auto state = gtk::WindowStateFile(path).load();
    EXPECT_EQ(state.width, c.width) << c.file;
    EXPECT_EQ(state.maximized, c.maximized) << c.file;
    EXPECT_DOUBLE_EQ(state.zoom, c.zoom) << c.file;
  }
  std::filesystem::remove(path);
  EXPECT_FALSE(gtk::WindowStateFile(path).load().width) << "no file";
  std::filesystem::remove_all(folder);
  g_free(folder);
}

TEST(PageZoom, StepsThroughGnomeWebsLevelsAndStopsAtTheEnds) {
  EXPECT_DOUBLE_EQ(gtk::zoomedIn(1.0), 1.1);
  EXPECT_DOUBLE_EQ(gtk::zoomedOut(1.0), 0.9);
  EXPECT_DOUBLE_EQ(gtk::zoomedIn(1.0999999), 1.2);  // a stored step read back
  EXPECT_DOUBLE_EQ(gtk::zoomedIn(1.15), 1.2);       // between steps: the next one
  EXPECT_DOUBLE_EQ(gtk::zoomedOut(1.15), 1.1);
  EXPECT_DOUBLE_EQ(gtk::zoomedIn(3.0), 3.0);
  EXPECT_DOUBLE_EQ(gtk::zoomedOut(0.3), 0.3);
}

}  // namespace
