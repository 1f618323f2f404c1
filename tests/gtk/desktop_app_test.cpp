// The desktop application's entry, run for real: launch, scene connection with the URLs
// the app was started with, the splash as the first screen, and the first activation
// posting the application-did-become-active notification.
#include <pthread.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/splash_view_controller.h"
#include "backends/gtk/web_view_module.h"
#include "bridge/scene_delegate_forwarder.h"
#include "gtk_test_support.h"
#include "main/desktop/desktop_app.h"
#include "platform/platform.h"
#include "support/temporary_folder.h"
#include "ui/window.h"

using namespace veranto;

namespace {

class RecordingForwarder final : public bridge::SceneDelegateForwarder {
 public:
  void sceneWillConnect(const std::shared_ptr<platform::Scene>& scene,
                        const platform::SceneSession&,
                        const platform::SceneConnectionOptions& options) override {
    connections.push_back(options);
    windowScene = scene && scene->isWindowScene();
  }
  std::vector<platform::SceneConnectionOptions> connections;
  bool windowScene = false;
};

struct Observed {
  gtk::DesktopApp* app = nullptr;
  int becameActive = 0;
  std::string title;
  bool splashIsRoot = false;
};

// Notes the window's title, then quits once the launch has settled.
void inspectAndQuit(GApplication* application, Observed& seen) {
  GList* windows = gtk_application_get_windows(GTK_APPLICATION(application));
  if (windows != nullptr) seen.title = gtk_window_get_title(GTK_WINDOW(windows->data));
  const auto& delegate = seen.app->sceneDelegate();
  seen.splashIsRoot = delegate && delegate->window &&
                      std::dynamic_pointer_cast<app::SplashViewController>(
                          delegate->window->rootViewController()) != nullptr;
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer app) {
        g_application_quit(G_APPLICATION(app));
        return G_SOURCE_REMOVE;
      },
      application, nullptr);
}

void watch(gtk::DesktopApp& app, Observed& observed) {
  observed.app = &app;
  GApplication* application = G_APPLICATION(app.application());
  // After the app's own start-up handler the platform is installed.
  g_signal_connect_after(application, "startup", G_CALLBACK(+[](GApplication*, gpointer data) {
                           platform::Platform::current().notificationCenter->addObserver(
                               platform::kApplicationDidBecomeActive,
                               [data](const platform::Notification&) {
                                 ++static_cast<Observed*>(data)->becameActive;
                               });
                         }),
                         &observed);
  g_signal_connect_after(application, "activate",
                         G_CALLBACK(+[](GApplication* application, gpointer data) {
                           inspectAndQuit(application, *static_cast<Observed*>(data));
                         }),
                         &observed);
  g_signal_connect_after(
      application, "open",
      G_CALLBACK(+[](GApplication* application, GFile**, gint, gchar*, gpointer data) {
        inspectAndQuit(application, *static_cast<Observed*>(data));
      }),
      &observed);
}

class DesktopAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gtktest::ensureGtk();
    // The app's defaults file goes to a folder of this test's own.
    gtktest::setEnvironment("XDG_CONFIG_HOME", config.string().c_str());
    forwarder = std::make_shared<RecordingForwarder>();
    bridge::SceneDelegateForwarder::installShared(forwarder);
  }
  void TearDown() override { gtktest::setEnvironment("XDG_CONFIG_HOME", nullptr); }
  testsupport::TemporaryFolder config{"veranto-app"};
  std::shared_ptr<RecordingForwarder> forwarder;
};

TEST_F(DesktopAppTest, LaunchConnectsTheSceneWithTheSplashAndBecomesActiveOnce) {
  gtk::DesktopApp app;
  Observed observed;
  watch(app, observed);
  std::vector<char*> argv{const_cast<char*>("veranto"), const_cast<char*>("--quit-after"),
                          const_cast<char*>("10")};
  EXPECT_EQ(app.run(static_cast<int>(argv.size()), argv.data()), 0);
  ASSERT_EQ(forwarder->connections.size(), 1u);
  EXPECT_TRUE(forwarder->windowScene);
  EXPECT_TRUE(forwarder->connections[0].urlContexts.empty());
  EXPECT_EQ(observed.title, "veranto");
  EXPECT_TRUE(observed.splashIsRoot);
  EXPECT_EQ(observed.becameActive, 1);
  EXPECT_FALSE(platform::Platform::isInstalled()) << "shutdown tears the platform down";
}

// A first launch shows consent after the splash: WebKit's libraries load meanwhile, off
// the main thread, and its engine starts only with the first web view asked for. A suite of
// its own, so that its process has loaded no module before.
class FirstLaunchSplashTest : public DesktopAppTest {};

// Runs the app (for 10 s at the most) and calls `atFirstFrame` once the app has seen its
// window's first frame too; the app ends after it. The app's exit status.
int runUntilFirstFrame(gtk::DesktopApp& app, std::function<void()> atFirstFrame) {
  struct Run {
    GApplication* application = nullptr;
    std::function<void()> atFirstFrame;
  } run{G_APPLICATION(app.application()), std::move(atFirstFrame)};
  g_signal_connect_after(
      app.application(), "activate", G_CALLBACK(+[](GApplication* application, gpointer data) {
        GList* windows = gtk_application_get_windows(GTK_APPLICATION(application));
        ASSERT_NE(windows, nullptr);
        gtk::afterNextPaint(GTK_WIDGET(windows->data), [data] {
          g_idle_add_full(
              G_PRIORITY_HIGH,
              +[](gpointer data) -> gboolean {
                auto& run = *static_cast<Run*>(data);
                run.atFirstFrame();
                g_application_quit(run.application);
                return G_SOURCE_REMOVE;
              },
              data, nullptr);
        });
      }),
      &run);
  std::vector<char*> argv{const_cast<char*>("veranto"), const_cast<char*>("--quit-after"),
                          const_cast<char*>("10")};
  return app.run(static_cast<int>(argv.size()), argv.data());
}

TEST_F(FirstLaunchSplashTest, StartsNoWebEngineUntilAWebViewIsAskedFor) {
  gtktest::setEnvironment("VERANTO_MODULE_DIR", VERANTO_FAKE_MODULE_DIR);
  int initsAfterFirstFrame = -1;
  int initsAfterAsking = -1;
  int initsAfterAskingAgain = -1;
  bool loadedOffTheMainThread = false;
  gtk::DesktopApp app;
  EXPECT_EQ(runUntilFirstFrame(app,
                               [&] {
                                 gtk::waitForWebViewModule();
                                 initsAfterFirstFrame = gtktest::fakeModuleNotes().inits;
                                 loadedOffTheMainThread = !pthread_equal(
                                     gtktest::fakeModuleNotes().loadedOn, pthread_self());
                                 auto& platform = platform::Platform::current();
                                 EXPECT_EQ(platform.makeWebView(), nullptr)
                                     << "the stand-in makes no engine";
                                 initsAfterAsking = gtktest::fakeModuleNotes().inits;
                                 platform.makeWebView();
                                 initsAfterAskingAgain = gtktest::fakeModuleNotes().inits;
                               }),
            0);
  EXPECT_EQ(initsAfterFirstFrame, 0);
  EXPECT_TRUE(loadedOffTheMainThread);
  EXPECT_EQ(initsAfterAsking, 1);
  EXPECT_EQ(initsAfterAskingAgain, 1) << "the module's own factory took over";
  gtktest::setEnvironment("VERANTO_MODULE_DIR", nullptr);
}

// The window's icon is loaded at every size the icon theme has for it. Each must be a
// pre-rendered PNG: one SVG among them brings in librsvg (~6 MiB) before the first frame.
// A suite of its own, so that nothing else in its process has loaded an SVG.
class WindowIconTest : public DesktopAppTest {};

TEST_F(WindowIconTest, IsDrawnWithoutTheSvgLoader) {
  std::vector<std::string> files;
  bool svgLoaderMapped = true;
  gtk::DesktopApp app;
  EXPECT_EQ(runUntilFirstFrame(
                app,
                [&] {
                  GtkIconTheme* theme = gtk_icon_theme_get_for_display(gdk_display_get_default());
                  const char* name = gtk::DesktopApp::kApplicationId;
                  int* sizes = gtk_icon_theme_get_icon_sizes(theme, name);
                  for (int* size = sizes; *size != 0; ++size) {
                    GtkIconPaintable* icon = gtk_icon_theme_lookup_icon(
                        theme, name, nullptr, *size == -1 ? 48 : *size, 1, GTK_TEXT_DIR_NONE,
                        static_cast<GtkIconLookupFlags>(0));
                    GFile* file = gtk_icon_paintable_get_file(icon);
                    char* path = file != nullptr ? g_file_get_path(file) : nullptr;
                    files.emplace_back(path != nullptr ? path : "(none)");
                    g_free(path);
                    if (file != nullptr) g_object_unref(file);
                    g_object_unref(icon);
                  }
                  g_free(sizes);
                  char* maps = nullptr;
                  if (g_file_get_contents("/proc/self/maps", &maps, nullptr, nullptr)) {
                    svgLoaderMapped = std::strstr(maps, "librsvg") != nullptr;
                  }
                  g_free(maps);
                }),
            0);
  EXPECT_GE(files.size(), 3u) << "the theme has the icon at several sizes";
  for (const auto& file : files) {
    EXPECT_TRUE(file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0) << file;
  }
  EXPECT_FALSE(svgLoaderMapped);
}

TEST_F(DesktopAppTest, URLsGivenAtLaunchArriveWithTheSceneConnection) {
  gtk::DesktopApp app;
  Observed observed;
  watch(app, observed);
  std::vector<char*> argv{const_cast<char*>("veranto"),
                          const_cast<char*>("https://shop.example/p/1?x=2")};
  EXPECT_EQ(app.run(static_cast<int>(argv.size()), argv.data()), 0);
  ASSERT_EQ(forwarder->connections.size(), 1u);
  ASSERT_EQ(forwarder->connections[0].urlContexts.size(), 1u);
  EXPECT_EQ(forwarder->connections[0].urlContexts[0].url.string(), "https://shop.example/p/1?x=2");
}

// After the launch: the window gets the focus, loses it to another window and gets it
// back; each return is one more application-did-become-active. Each step waits for the
// one before to show (the X server's focus reaches GTK later on a busy machine).
struct FocusRound {
  Observed* observed;
  GtkApplication* application;
  GtkWindow* other = nullptr;
  int step = 0;
  int settleTicks = 0;
  int afterReturn = -1;
  guint poll = 0;
};

gboolean focusStep(gpointer data) {
  auto* round = static_cast<FocusRound*>(data);
  GtkWindow* main = GTK_WINDOW(gtk_application_get_windows(round->application)->data);
  switch (round->step) {
    case 0:
      gtktest::focus(main);
      break;
    case 1:
      if (!gtk_window_is_active(main)) return G_SOURCE_CONTINUE;
      round->other = GTK_WINDOW(gtk_window_new());
      gtk_window_present(round->other);
      break;
    case 2:
      if (!gtk_widget_get_mapped(GTK_WIDGET(round->other))) return G_SOURCE_CONTINUE;
      gtktest::focus(round->other);
      break;
    case 3:
      if (!gtk_window_is_active(round->other) || gtk_window_is_active(main))
        return G_SOURCE_CONTINUE;
      gtktest::focus(main);
      break;
    case 4:
      if (!gtk_window_is_active(main) || round->observed->becameActive < 2)
        return G_SOURCE_CONTINUE;
      break;
    default:
      // A few turns more, for a notification posted twice.
      if (++round->settleTicks < 5) return G_SOURCE_CONTINUE;
      round->afterReturn = round->observed->becameActive;
      gtk_window_destroy(round->other);
      round->poll = 0;
      g_application_quit(G_APPLICATION(round->application));
      return G_SOURCE_REMOVE;
  }
  ++round->step;
  return G_SOURCE_CONTINUE;
}

TEST_F(DesktopAppTest, ReturningToTheWindowPostsBecameActiveAgain) {
  gtk::DesktopApp app;
  Observed observed;
  observed.app = &app;
  GApplication* application = G_APPLICATION(app.application());
  g_signal_connect_after(application, "startup", G_CALLBACK(+[](GApplication*, gpointer data) {
                           platform::Platform::current().notificationCenter->addObserver(
                               platform::kApplicationDidBecomeActive,
                               [data](const platform::Notification&) {
                                 ++static_cast<Observed*>(data)->becameActive;
                               });
                         }),
                         &observed);
  FocusRound round{&observed, app.application()};
  g_signal_connect_after(application, "activate", G_CALLBACK(+[](GApplication*, gpointer data) {
                           static_cast<FocusRound*>(data)->poll =
                               g_timeout_add(50, focusStep, data);
                         }),
                         &round);
  // The app's own limit ends a round that never completes.
  std::vector<char*> argv{const_cast<char*>("veranto"), const_cast<char*>("--quit-after"),
                          const_cast<char*>("60")};
  EXPECT_EQ(app.run(static_cast<int>(argv.size()), argv.data()), 0);
  // Left behind by a run that --quit-after ended.
  if (round.poll != 0) g_source_remove(round.poll);
  EXPECT_EQ(round.afterReturn, 2) << "the launch, then the return to the window (step "
                                  << round.step << ")";
}

TEST_F(DesktopAppTest, ClosingTheWindowEndsTheAppAndTearsItDown) {
  gtk::DesktopApp app;
  GApplication* application = G_APPLICATION(app.application());
  // Closed while the splash waits: its pending hand-over, the monitor's thread and the
  // window all go without running anything more.
  g_signal_connect_after(application, "activate", G_CALLBACK(+[](GApplication* a, gpointer) {
                           g_timeout_add(
                               300,
                               [](gpointer app) {
                                 GList* windows = gtk_application_get_windows(GTK_APPLICATION(app));
                                 if (windows != nullptr)
                                   gtk_window_close(GTK_WINDOW(windows->data));
                                 return G_SOURCE_REMOVE;
                               },
                               a);
                         }),
                         nullptr);
  // Only a run the close did not end meets this limit (the app has none of its own here).
  struct Limit {
    GApplication* application;
    bool reached = false;
  } limit{application};
  const guint guard = g_timeout_add_seconds(
      60,
      [](gpointer data) {
        auto* limit = static_cast<Limit*>(data);
        limit->reached = true;
        g_application_quit(limit->application);
        return G_SOURCE_REMOVE;
      },
      &limit);
  std::vector<char*> argv{const_cast<char*>("veranto")};
  EXPECT_EQ(app.run(static_cast<int>(argv.size()), argv.data()), 0);
  if (!limit.reached) g_source_remove(guard);
  EXPECT_FALSE(limit.reached) << "the close ended the run";
  EXPECT_FALSE(platform::Platform::isInstalled());
}

TEST_F(DesktopAppTest, ABundleWithoutAStoreHostStopsTheStartWithAMessage) {
  const std::string bundle = (config / "bundle.json").string();
  ASSERT_TRUE(g_file_set_contents(bundle.c_str(), "{\"CFBundleVersion\": \"45\"}", -1, nullptr));
  gtk::DesktopApp app;
  std::vector<char*> argv{const_cast<char*>("veranto"), const_cast<char*>("--bundle"),
                          const_cast<char*>(bundle.c_str())};
  EXPECT_EQ(app.run(static_cast<int>(argv.size()), argv.data()), 1);
  EXPECT_TRUE(forwarder->connections.empty()) << "no window";
}

// A dark theme from the environment becomes its light variant; any other value stays.
TEST_F(DesktopAppTest, ADarkThemeFromTheEnvironmentBecomesItsLightVariant) {
  const struct {
    const char* theme;
    std::optional<std::string> light;
  } cases[] = {
      {"Adwaita:dark", "Adwaita"},
      {"HighContrast:dark", "HighContrast"},
      {":dark", ""},
      {"Adwaita", std::nullopt},
      {"Adwaita:light", std::nullopt},
      {"Adwaita:darker", std::nullopt},
      {"", std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gtk::DesktopApp::lightVariantOf(c.theme), c.light) << (c.theme ? c.theme : "unset");
  }
  gboolean dark = TRUE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  EXPECT_FALSE(dark);
}

// Each change of the setting reloads the theme (~10 ms at start-up), even to the value it
// already has: it is switched off only when it is on.
TEST_F(DesktopAppTest, TheDarkVariantIsSwitchedOffOnlyWhenItIsOn) {
  GtkSettings* settings = gtk_settings_get_default();
  int changes = 0;
  const gulong handler = g_signal_connect(
      settings, "notify::gtk-application-prefer-dark-theme",
      G_CALLBACK(+[](GObject*, GParamSpec*, gpointer count) { ++*static_cast<int*>(count); }),
      &changes);
  g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
  gtk::DesktopApp::forceLightModeSettings();
  gboolean dark = TRUE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  EXPECT_FALSE(dark);
  EXPECT_EQ(changes, 2) << "on, then off";
  gtk::DesktopApp::forceLightModeSettings();
  EXPECT_EQ(changes, 2) << "already off: left alone";
  g_signal_handler_disconnect(settings, handler);
}

}  // namespace
