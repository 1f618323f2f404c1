/*
 * Runs the real desktop app inside a test and inspects it while its main loop is turning. The
 * fixture puts a profile and a bundle file on disk, runApp starts an app that reads that bundle,
 * and a timer on the app's loop calls the test's step until it returns true. The remaining helpers
 * look up the window, its host and its root screen from within such a step. The page server has to
 * exist before the bundle is written, because its port goes into the file. Runs within one test
 * share the window state file, which is removed with the fixture.
 */
#include "desktop_run.h"

#include <fstream>
#include <string>
#include <vector>

#include "backends/posix/file_key_value_store.h"
#include "ui/window.h"

namespace veranto::test {

namespace fs = std::filesystem;

DesktopRunTest::DesktopRunTest() {
  writeProfile();
  // The stream is a temporary, so the file is flushed and closed when this statement ends, before
  // a run can read it.
  std::ofstream(bundle) << R"({"CFBundleShortVersionString":"2.0","CFBundleVersion":"45",)"
                        << R"("StoreHost":"127.0.0.1","StoreScheme":"http","StorePort":)"
                        << server.port() << "}";
}

void DesktopRunTest::writeProfile() {
  const fs::path config = posix::FileKeyValueStore::defaultFolder();
  fs::create_directories(config);
  std::ofstream(config / "defaults.json")
      << R"({"consent_given":true,"permissions_done":true,"store_loaded":true})";
}

DesktopRunTest::~DesktopRunTest() {
  fs::remove(bundle);
  fs::remove(statePath);
}

void DesktopRunTest::runApp(const std::function<bool(gtk::DesktopApp&)>& step, double timeScale) {
  gtk::DesktopApp app;
  app.setWindowStatePath(statePath);
  app.setTimeScale(timeScale);
  struct Run {
    gtk::DesktopApp* app;
    const std::function<bool(gtk::DesktopApp&)>* step;
    guint poll = 0;
  } run{&app, &step};
  // Connecting after the default handler delays the first poll until the app's own activation has
  // run.
  g_signal_connect_after(app.application(), "activate",
                         G_CALLBACK(+[](GApplication*, gpointer data) {
                           auto* run = static_cast<Run*>(data);
                           run->poll = g_timeout_add(
                               50,
                               [](gpointer data) -> gboolean {
                                 auto* run = static_cast<Run*>(data);
                                 if (!(*run->step)(*run->app)) return G_SOURCE_CONTINUE;
                                 // Cleared because returning G_SOURCE_REMOVE destroys the source;
                                 // the clean-up after run() must not remove that id a second time.
                                 run->poll = 0;
                                 g_application_quit(G_APPLICATION(run->app->application()));
                                 return G_SOURCE_REMOVE;
                               },
                               data);
                         }),
                         &run);
  const std::string bundleArg = bundle.string();
  std::vector<char*> argv{const_cast<char*>("veranto"), const_cast<char*>("--bundle"),
                          const_cast<char*>(bundleArg.c_str()), const_cast<char*>("--quit-after"),
                          const_cast<char*>("40")};
  EXPECT_EQ(app.run(static_cast<int>(argv.size()), argv.data()), 0);
  // A run ended by --quit-after leaves the poll behind, pointing at this frame.
  if (run.poll != 0) g_source_remove(run.poll);
}

std::shared_ptr<ui::ViewController> DesktopRunTest::root(gtk::DesktopApp& app) {
  const auto& scene = app.sceneDelegate();
  return scene && scene->window ? scene->window->rootViewController() : nullptr;
}

std::shared_ptr<app::StoreViewController> DesktopRunTest::loadedStore(gtk::DesktopApp& app) {
  auto store = std::dynamic_pointer_cast<app::StoreViewController>(root(app));
  // A non-null store also proves that the scene delegate and its window exist, since root()
  // returns null without them, so the dereference here needs no check of its own.
  if (!store || !store->webView() || app.sceneDelegate()->window->isTransitioning()) return nullptr;
  return evaluateText(*store->webView(), "document.readyState") == "complete" ? store : nullptr;
}

GtkWindow* DesktopRunTest::window(gtk::DesktopApp& app) {
  return gtk_application_get_active_window(app.application());
}

gtk::GtkWindowHost* DesktopRunTest::host(gtk::DesktopApp& app) {
  const auto& scene = app.sceneDelegate();
  return scene && scene->window ? dynamic_cast<gtk::GtkWindowHost*>(scene->window->host())
                                : nullptr;
}

}  // namespace veranto::test
