#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/delegates/app_delegate.h"
#include "app/delegates/scene_delegate.h"
#include "backends/gtk/gtk_window_scene.h"
#include "backends/gtk/window_state.h"
#include "platform/platform.h"

namespace veranto::app {
class StoreViewController;
}

namespace veranto::gtk {

// The desktop application: a single-instance GtkApplication whose events drive the
// app's delegates, as the phone's application object does.
//
//   start-up (primary instance) -> the desktop platform, AppDelegate::didFinishLaunching
//   activate / open             -> scene connection: SceneDelegate makes the window
//   open in a running instance  -> the window comes forward, SceneDelegate::openURLContexts
//   the window becoming active  -> the application-did-become-active notification
//
// A second launch hands its arguments to the first instance and exits.
//
// The window is a GNOME app's: a header bar with the title and a primary menu (Reload, Zoom,
// Settings, About veranto, Quit) above the phone screens, and keys
//
//   F5, Ctrl+R               reload the page (with Shift: from the server)
//   Ctrl+plus, minus, 0      zoom the storefront in, out, back to its size
//   Ctrl+Q, Ctrl+W           quit, close the window
//   Alt+Left                 the back step (the window host's)
//
// Reload and zoom act only while the store screen shows. The window's size, whether it was
// maximised, and the zoom are kept in the app's state folder (window_state.h).
class DesktopApp {
 public:
  static constexpr const char* kApplicationId = "com.orvessa.veranto";

  DesktopApp();
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // The environment the app gives itself (the light theme, no session bus lookups), set
  // while the process has one thread: run() does it first, if not done already. Call it
  // before starting any thread of the process's own.
  static void prepareEnvironment();
  // Runs the application until its window closes (or --quit-after); the exit status.
  int run(int argc, char** argv);

  GtkApplication* application() const { return application_; }
  // The window state's file; empty: WindowStateFile::defaultPath() (tests give their own).
  void setWindowStatePath(std::filesystem::path path) { windowStatePath_ = std::move(path); }
  // The app's timers (the splash, toasts, retries) take `scale` times their time,
  // 0 < scale <= 10; set while the app runs, it also re-times those already waiting
  // (GlibMainQueue::setTimeScale). For the app's own tests, which need not wait out the
  // splash's 2.5 s in real time; a normal run keeps 1.
  void setTimeScale(double scale);
  double timeScale() const { return timeScale_; }
  // The zoom the storefront has now.
  double pageZoom() const { return windowState_.zoom; }
  // The primary menu (for tests and the tour).
  GMenuModel* primaryMenu() const { return primaryMenu_; }
  // The connected scene's delegate (null before the first activation).
  const std::shared_ptr<app::SceneDelegate>& sceneDelegate() const { return sceneDelegate_; }
  // Called with the web view made during the splash for the screen after it, once it
  // paints beneath the splash (the bench's marks listen to its page from then on).
  std::function<void(platform::WebViewEngine&)> onWebViewStaged;

  // Before GTK starts: a dark theme from the environment ($GTK_THEME "NAME:dark") would
  // override the light look, so it becomes the theme's light variant. Only the value
  // changes: the variable is not removed, which would move the environment under any
  // thread reading it.
  static void forceLightModeEnvironment();
  // The light variant of a $GTK_THEME value, or nothing when it is not a dark one.
  static std::optional<std::string> lightVariantOf(const char* theme);
  // Once GTK runs: the light variant of the theme.
  static void forceLightModeSettings();

  // The flags of a development option (--automation, --screenshot-dir): listed by --help in
  // development (Debug) builds, hidden but still accepted in release and package builds.
  static GOptionFlags developmentOptionFlags();

 private:
  static gint onHandleLocalOptions(GApplication* application, GVariantDict* options, gpointer self);
  static void onStartup(GApplication* application, gpointer self);
  static void onActivate(GApplication* application, gpointer self);
  static void onOpen(GApplication* application, GFile** files, gint count, const gchar* hint,
                     gpointer self);
  static void onShutdown(GApplication* application, gpointer self);
  static void onWindowActive(GObject* window, GParamSpec* pspec, gpointer self);
  static void onVisibleRoot(GObject* stack, GParamSpec* pspec, gpointer self);

  void connectScene(const std::vector<platform::UrlContext>& urls);
  void hostMade(const std::shared_ptr<GtkWindowHost>& host);
  void rootShown(GtkWindowHost& host, const std::shared_ptr<ui::ViewController>& root);
  void applicationBecameActive();
  void afterFirstFrame();
  void expectWebView(platform::Platform::PrepareWebView prepare);
  void startWebEngine();
  // Loads the web view module the first time (false when it is missing or unusable).
  bool loadWebViewModuleOnce();
  std::shared_ptr<platform::WebViewEngine> makeWebViewOnDemand();
  void stageWebView(const std::shared_ptr<platform::WebViewEngine>& webView);
  void applicationResignedActive();
  void addActions();
  void updateActions();
  // The store screen when it is the root, else null.
  std::shared_ptr<app::StoreViewController> storeScreen() const;
  void reload(bool fromOrigin);
  void zoomTo(double level);
  void applyZoom();
  void showAbout();
  void saveWindowState();
  void releaseStateWindow();
  static gboolean onCloseRequest(GtkWindow* window, gpointer self);

  GtkApplication* application_ = nullptr;
  std::string bundlePath_;
  double quitAfterSeconds_ = 0;
  std::string screenshotDir_;
  int screenshotCount_ = 0;

  std::shared_ptr<platform::Platform> platform_;
  app::AppDelegate appDelegate_;
  std::shared_ptr<app::SceneDelegate> sceneDelegate_;
  std::shared_ptr<GtkWindowScene> scene_;
  bool isActive_ = false;
  // The first screen's page (the splash); once another comes on, a web view asked for is
  // that screen's own, not one made ahead for it.
  GtkWidget* firstPage_ = nullptr;
  bool laterRootShown_ = false;
  bool firstFrameShown_ = false;
  bool webViewModuleTried_ = false;
  bool webViewModuleLoaded_ = false;
  bool makingWebViewOnDemand_ = false;
  // The app said the next screen shows a web view; what it wants run once one can be made.
  bool webViewExpected_ = false;
  bool webEngineStarted_ = false;
  platform::Platform::PrepareWebView prepareWebView_;
  bool failed_ = false;  // the bundle names no usable store host

  std::filesystem::path windowStatePath_;
  double timeScale_ = 1;
  WindowState windowState_;
  GMenuModel* primaryMenu_ = nullptr;  // ours
  GtkWindow* stateWindow_ = nullptr;   // the window whose state is kept (a reference)
};

// The class name of a screen without its namespace ("SplashViewController").
std::string screenName(const ui::ViewController& controller);

// Runs `then` once the widget's window has painted its next frame.
void afterNextPaint(GtkWidget* widget, std::function<void()> then);

}  // namespace veranto::gtk
