#include "main/desktop/desktop_app.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "app/components/brand.h"
#include "app/screens/store_view_controller.h"
#include "app/services/app_info.h"
#include "app/services/singletons.h"
#include "app/services/store_config.h"
#include "app/update/update_checker.h"
#include "backends/gtk/dark_variant.h"
#include "backends/gtk/desktop_permissions.h"
#include "backends/gtk/desktop_platform.h"
#include "backends/gtk/glib_main_queue.h"
#include "backends/gtk/http_client_module.h"
#include "backends/gtk/native_widget.h"
#include "backends/gtk/page_zoom.h"
#include "backends/gtk/screenshot.h"
#include "backends/gtk/session_bus.h"
#include "backends/gtk/web_view_module.h"
#include "backends/gtk/window_chrome.h"
#include "base/type_name.h"
#include "bridge/scene_delegate_forwarder.h"
#include "platform/info_dictionary.h"
#include "ui/toolkit.h"
#include "ui/window.h"

namespace veranto::gtk {

std::string screenName(const ui::ViewController& controller) {
  return base::shortTypeName(typeid(controller));
}

namespace {
struct PaintWaiter {
  std::function<void()> then;
  GdkFrameClock* clock = nullptr;
  gulong handler = 0;
  bool armed = false;  // waiting for the paint: afterPaint owns it now
};

void afterPaint(GdkFrameClock* clock, gpointer data) {
  auto* waiter = static_cast<PaintWaiter*>(data);
  g_signal_handler_disconnect(clock, waiter->handler);
  auto then = std::move(waiter->then);
  g_object_unref(waiter->clock);
  delete waiter;
  if (then) then();
}

gboolean onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer data) {
  auto* waiter = static_cast<PaintWaiter*>(data);
  waiter->armed = true;
  waiter->clock = GDK_FRAME_CLOCK(g_object_ref(clock));
  waiter->handler = g_signal_connect(clock, "after-paint", G_CALLBACK(afterPaint), waiter);
  gtk_widget_queue_draw(widget);
  return G_SOURCE_REMOVE;
}

GMenuModel* makePrimaryMenu() {
  GMenu* menu = g_menu_new();
  GMenu* page = g_menu_new();
  g_menu_append(page, "Reload", "app.reload");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(page));
  GMenu* zoom = g_menu_new();
  g_menu_append(zoom, "Zoom In", "app.zoom-in");
  g_menu_append(zoom, "Zoom Out", "app.zoom-out");
  g_menu_append(zoom, "Actual Size", "app.zoom-reset");
  g_menu_append_section(menu, "Zoom", G_MENU_MODEL(zoom));
  GMenu* app = g_menu_new();
  g_menu_append(app, "Settings", "app.settings");
  g_menu_append(app, "About veranto", "app.about");
  g_menu_append(app, "Quit", "app.quit");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(app));
  for (GMenu* section : {page, zoom, app})
    g_object_unref(section);
  return G_MENU_MODEL(menu);
}

// The actions that act on the store's web view: enabled only while it shows.
constexpr const char* kPageActions[] = {"reload", "reload-bypass-cache", "zoom-in", "zoom-out",
                                        "zoom-reset"};

DesktopApp* appOf(gpointer data) {
  return static_cast<DesktopApp*>(data);
}
}  // namespace

void afterNextPaint(GtkWidget* widget, std::function<void()> then) {
  auto* waiter = new PaintWaiter{std::move(then)};
  // The tick runs in the update phase of the next frame; that frame's paint follows.
  gtk_widget_add_tick_callback(widget, onTick, waiter, [](gpointer data) {
    auto* waiter = static_cast<PaintWaiter*>(data);
    if (!waiter->armed) delete waiter;  // the widget went before its next frame
  });
}

DesktopApp::DesktopApp() {
  application_ = gtk_application_new(kApplicationId, G_APPLICATION_HANDLES_OPEN);
  GApplication* app = G_APPLICATION(application_);
  g_application_add_main_option(app, "bundle", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_FILENAME,
                                "Use this bundle file instead of the installed one (development)",
                                "FILE");
  g_application_add_main_option(app, "quit-after", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_DOUBLE,
                                "Quit by itself after this many seconds", "SECONDS");
  g_application_add_main_option(
      app, "screenshot-dir", 0, developmentOptionFlags(), G_OPTION_ARG_FILENAME,
      "Write a PNG of the window into DIR after every screen change", "DIR");
  g_application_add_main_option(app, "version", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                "Print the version and the build code, and exit", nullptr);
  // Links opened with the app (the desktop entry's %u) come as arguments.
  g_application_set_option_context_parameter_string(app, "[URL…]");
  g_application_set_option_context_summary(app, "Shop the veranto store in a window of its own.");
  g_signal_connect(app, "handle-local-options", G_CALLBACK(onHandleLocalOptions), this);
  g_signal_connect(app, "startup", G_CALLBACK(onStartup), this);
  g_signal_connect(app, "activate", G_CALLBACK(onActivate), this);
  g_signal_connect(app, "open", G_CALLBACK(onOpen), this);
  g_signal_connect(app, "shutdown", G_CALLBACK(onShutdown), this);
  primaryMenu_ = makePrimaryMenu();
}

DesktopApp::~DesktopApp() {
  g_object_unref(application_);
  g_object_unref(primaryMenu_);
}

void DesktopApp::addActions() {
  const GActionEntry entries[] = {
      {"reload",
       +[](GSimpleAction*, GVariant*, gpointer self) { appOf(self)->reload(false); },
       nullptr,
       nullptr,
       nullptr,
       {}},
      {"reload-bypass-cache",
       +[](GSimpleAction*, GVariant*, gpointer self) { appOf(self)->reload(true); },
       nullptr,
       nullptr,
       nullptr,
       {}},
      {"zoom-in",
       +[](GSimpleAction*, GVariant*, gpointer self) {
         appOf(self)->zoomTo(zoomedIn(appOf(self)->pageZoom()));
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
      {"zoom-out",
       +[](GSimpleAction*, GVariant*, gpointer self) {
         appOf(self)->zoomTo(zoomedOut(appOf(self)->pageZoom()));
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
      {"zoom-reset",
       +[](GSimpleAction*, GVariant*, gpointer self) { appOf(self)->zoomTo(1); },
       nullptr,
       nullptr,
       nullptr,
       {}},
      {"settings",
       +[](GSimpleAction*, GVariant*, gpointer) {
         // The app's own page in the settings, as the screens open it.
         auto& system = *platform::Platform::current().system;
         if (auto url = base::Url::parse(system.openSettingsURLString())) system.openURL(*url);
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
      {"about",
       +[](GSimpleAction*, GVariant*, gpointer self) { appOf(self)->showAbout(); },
       nullptr,
       nullptr,
       nullptr,
       {}},
      {"quit",
       +[](GSimpleAction*, GVariant*, gpointer self) {
         g_application_quit(G_APPLICATION(appOf(self)->application()));
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
      {"close-window",
       +[](GSimpleAction*, GVariant*, gpointer self) {
         if (GtkWindow* window = gtk_application_get_active_window(appOf(self)->application()))
           gtk_window_close(window);
       },
       nullptr,
       nullptr,
       nullptr,
       {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(application_), entries, G_N_ELEMENTS(entries), this);
  const struct {
    const char* action;
    std::vector<const char*> keys;
  } accels[] = {
      {"app.reload", {"F5", "<Control>r"}},
      {"app.reload-bypass-cache", {"<Shift>F5", "<Control><Shift>r"}},
      {"app.zoom-in", {"<Control>plus", "<Control>equal", "<Control>KP_Add"}},
      {"app.zoom-out", {"<Control>minus", "<Control>KP_Subtract"}},
      {"app.zoom-reset", {"<Control>0", "<Control>KP_0"}},
      {"app.quit", {"<Control>q"}},
      {"app.close-window", {"<Control>w"}},
  };
  for (const auto& accel : accels) {
    std::vector<const char*> keys = accel.keys;
    keys.push_back(nullptr);
    gtk_application_set_accels_for_action(application_, accel.action, keys.data());
  }
  updateActions();
}

std::shared_ptr<app::StoreViewController> DesktopApp::storeScreen() const {
  if (!sceneDelegate_ || !sceneDelegate_->window) return nullptr;
  return std::dynamic_pointer_cast<app::StoreViewController>(
      sceneDelegate_->window->rootViewController());
}

void DesktopApp::updateActions() {
  auto store = storeScreen();
  const bool onStore = store && store->webView();
  for (const char* name : kPageActions) {
    GAction* action = g_action_map_lookup_action(G_ACTION_MAP(application_), name);
    if (action != nullptr) g_simple_action_set_enabled(G_SIMPLE_ACTION(action), onStore);
  }
}

void DesktopApp::reload(bool fromOrigin) {
  if (auto store = storeScreen()) {
    store->reloadPage(fromOrigin ? platform::ReloadKind::fromOrigin : platform::ReloadKind::normal);
  }
}

void DesktopApp::zoomTo(double level) {
  windowState_.zoom = std::clamp(level, WindowState::kMinZoom, WindowState::kMaxZoom);
  applyZoom();
  saveWindowState();
}

void DesktopApp::applyZoom() {
  auto store = storeScreen();
  if (store && store->webView()) store->webView()->setPageZoom(windowState_.zoom);
}

void DesktopApp::showAbout() {
  const auto& bundle = platform::Platform::current().bundle;
  std::string version = app::AppInfo::version();
  if (bundle) {
    if (auto build = bundle->string("CFBundleVersion")) version += " (" + *build + ")";
  }
  AboutFacts facts{"veranto", version, kApplicationId, "Powered by Halvik Group", {}};
  for (const auto& [title, path] :
       {std::pair{"Terms of Service", "/terms"}, std::pair{"Privacy Policy", "/privacy"}}) {
    if (auto url = app::StoreConfig::storeURL(path)) facts.links.push_back({title, url->string()});
  }
  GtkWindow* parent = gtk_application_get_active_window(application_);
  showAboutDialog(parent, facts, [](const std::string& link) {
    // In the browser, as the consent screen opens the same documents.
    if (auto url = base::Url::parse(link); url && platform::Platform::isInstalled())
      platform::Platform::current().system->openURL(*url);
  });
}

void DesktopApp::saveWindowState() {
  if (stateWindow_ != nullptr) {
    // The default size follows the user's resizing and stays the unmaximised size.
    int width = 0;
    int height = 0;
    gtk_window_get_default_size(stateWindow_, &width, &height);
    if (width > 0 && height > 0) {
      windowState_.width = width;
      windowState_.height = height;
    }
    windowState_.maximized = gtk_window_is_maximized(stateWindow_);
  }
  WindowStateFile file(windowStatePath_.empty() ? WindowStateFile::defaultPath()
                                                : windowStatePath_);
  if (!file.save(windowState_))
    g_debug("the window state could not be saved to %s", file.path().c_str());
}

gboolean DesktopApp::onCloseRequest(GtkWindow*, gpointer data) {
  // Kept as it is now: once closed, the window no longer says whether it was maximised.
  auto* self = appOf(data);
  self->saveWindowState();
  self->releaseStateWindow();
  return FALSE;  // and close
}

void DesktopApp::releaseStateWindow() {
  if (stateWindow_ == nullptr) return;
  g_signal_handlers_disconnect_by_data(stateWindow_, this);
  g_object_unref(std::exchange(stateWindow_, nullptr));
}

std::optional<std::string> DesktopApp::lightVariantOf(const char* theme) {
  // GTK takes what follows the last colon as the variant.
  const char* colon = theme != nullptr ? std::strrchr(theme, ':') : nullptr;
  if (colon == nullptr || std::strcmp(colon + 1, "dark") != 0) return std::nullopt;
  return std::string(theme, colon);
}

void DesktopApp::forceLightModeEnvironment() {
  if (auto light = lightVariantOf(g_getenv("GTK_THEME")))
    g_setenv("GTK_THEME", light->c_str(), TRUE);
}

void DesktopApp::forceLightModeSettings() {
  setDarkVariant(gtk_settings_get_default(), false);
}

void DesktopApp::prepareEnvironment() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  forceLightModeEnvironment();
  // No session bus can be found: the start-up's lookups fail at once (session_bus.h).
  skipSessionBusLookups();
}

int DesktopApp::run(int argc, char** argv) {
  // Debug messages (G_MESSAGES_DEBUG=veranto) go to stderr with the rest: stdout carries the
  // bench marks a runner reads.
  g_log_writer_default_set_use_stderr(TRUE);
  prepareEnvironment();
  const int status = g_application_run(G_APPLICATION(application_), argc, argv);
  return failed_ ? 1 : status;
}

GOptionFlags DesktopApp::developmentOptionFlags() {
#if VERANTO_LIST_DEVELOPMENT_OPTIONS
  return G_OPTION_FLAG_NONE;
#else
  return G_OPTION_FLAG_HIDDEN;
#endif
}

gint DesktopApp::onHandleLocalOptions(GApplication*, GVariantDict* options, gpointer data) {
  auto* self = static_cast<DesktopApp*>(data);
  if (g_variant_dict_contains(options, "version")) {
    std::printf("veranto %s (build %s)\n", VERANTO_VERSION_NAME, VERANTO_VERSION_CODE);
    return 0;
  }
  const gchar* bundle = nullptr;
  if (g_variant_dict_lookup(options, "bundle", "^&ay", &bundle) && bundle)
    self->bundlePath_ = bundle;
  double seconds = 0;
  if (g_variant_dict_lookup(options, "quit-after", "d", &seconds)) {
    if (!(seconds > 0) || !std::isfinite(seconds)) {
      std::fputs("veranto: --quit-after needs a positive number of seconds\n", stderr);
      return 2;
    }
    self->quitAfterSeconds_ = seconds;
  }
  const gchar* dir = nullptr;
  if (g_variant_dict_lookup(options, "screenshot-dir", "^&ay", &dir) && dir) {
    self->screenshotDir_ = dir;
    g_mkdir_with_parents(dir, 0755);
  }
  return -1;  // go on: register, then activate or open
}

void DesktopApp::setTimeScale(double scale) {
  timeScale_ = scale;
  if (!platform_) return;
  if (auto* queue = dynamic_cast<GlibMainQueue*>(platform_->mainQueue.get()))
    queue->setTimeScale(scale);
}

void DesktopApp::onStartup(GApplication* application, gpointer data) {
  // Only in the primary instance: a second launch forwards its arguments and exits.
  auto* self = static_cast<DesktopApp*>(data);
  forceLightModeSettings();
  DesktopPlatformOptions options;
  options.accentColor = app::Brand::indigo;
  options.bundlePath = self->bundlePath_;
  options.timeScale = self->timeScale_;
  std::optional<std::string> bundleProblem;
  self->platform_ = makeDesktopPlatform(options, &bundleProblem);
  // The router's word, as the splash comes on, that the store follows it.
  self->platform_->expectWebView = [self](platform::Platform::PrepareWebView prepare) {
    self->expectWebView(std::move(prepare));
  };
  // A web view asked for before the web engine started starts it; the module's own
  // factory takes this one's place then.
  self->platform_->makeWebView = [self] { return self->makeWebViewOnDemand(); };
  platform::Platform::install(self->platform_);
  self->windowState_ =
      WindowStateFile(self->windowStatePath_.empty() ? WindowStateFile::defaultPath()
                                                     : self->windowStatePath_)
          .load();
  // The window and the task switcher show the app's icon, by its name in the icon theme
  // (installed in hicolor; the data folder's copy for runs from the build tree).
  const std::string icons = dataDirectory() + "/icons";
  gtk_icon_theme_add_search_path(gtk_icon_theme_get_for_display(gdk_display_get_default()),
                                 icons.c_str());
  gtk_window_set_default_icon_name(kApplicationId);
  self->addActions();
  // The app's settings page is another app on a phone: opening it leaves this one, closing
  // it comes back (whether or not the window manager moves the focus).
  if (auto permissions = desktopPermissionServices(*self->platform_)) {
    auto& settings = permissions->settingsWindow();
    settings.onOpened = [self] { self->applicationResignedActive(); };
    settings.onClosed = [self] { self->applicationBecameActive(); };
  }
  app::resetSingletons();
  const std::string bundleFile = bundleFilePath(options);
  std::optional<std::string> error;
  if (bundleProblem) {
    error = "veranto: the bundle " + bundleFile + " " + *bundleProblem;
  } else {
    error = app::StoreConfig::startupError(bundleFile);
  }
  if (error) {
    // Without a store host there is nothing to show: say which file and why, and end.
    std::fprintf(stderr, "%s\n", error->c_str());
    self->failed_ = true;
    g_application_quit(application);
    return;
  }
  if (auto warning = app::UpdateChecker::startupWarning()) {
    std::fprintf(stderr, "%s\n", warning->c_str());
  }
  self->appDelegate_.didFinishLaunching();
  if (self->quitAfterSeconds_ > 0) {
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(self->quitAfterSeconds_ * 1000),
        [](gpointer app) {
          g_application_quit(G_APPLICATION(app));
          return G_SOURCE_REMOVE;
        },
        g_object_ref(application), g_object_unref);
  }
}

void DesktopApp::onActivate(GApplication*, gpointer data) {
  auto* self = static_cast<DesktopApp*>(data);
  if (self->failed_) return;
  if (!self->sceneDelegate_) {
    self->connectScene({});
    return;
  }
  // A second launch without arguments: bring the window forward.
  for (const auto& host : self->scene_->hosts())
    gtk_window_present(host->window());
}

void DesktopApp::onOpen(GApplication*, GFile** files, gint count, const gchar*, gpointer data) {
  auto* self = static_cast<DesktopApp*>(data);
  if (self->failed_) return;
  std::vector<platform::UrlContext> urls;
  for (gint i = 0; i < count; ++i) {
    gchar* uri = g_file_get_uri(files[i]);
    if (uri != nullptr) {
      if (auto url = base::Url::parse(uri)) urls.push_back({*url});
      g_free(uri);
    }
  }
  if (!self->sceneDelegate_) {
    self->connectScene(urls);  // launched with URLs: they come with the connection
    return;
  }
  for (const auto& host : self->scene_->hosts())
    gtk_window_present(host->window());
  if (!urls.empty()) self->sceneDelegate_->openURLContexts(self->scene_, urls);
}

void DesktopApp::connectScene(const std::vector<platform::UrlContext>& urls) {
  platform::SceneSession session;
  auto configuration = appDelegate_.configurationForConnecting(session);
  sceneDelegate_ = configuration.makeDelegate();
  scene_ = std::make_shared<GtkWindowScene>(application_);
  scene_->onHostMade = [this](const std::shared_ptr<GtkWindowHost>& host) { hostMade(host); };
  platform::SceneConnectionOptions options;
  options.urlContexts = urls;
  sceneDelegate_->sceneWillConnect(scene_, session, options);
  // WebKit is loaded once the splash is on screen, off the start-up path.
  for (const auto& host : scene_->hosts()) {
    afterNextPaint(GTK_WIDGET(host->window()), [this] { afterFirstFrame(); });
  }
  // The application's first activation.
  applicationBecameActive();
}

void DesktopApp::afterFirstFrame() {
  if (!platform_) return;
  firstFrameShown_ = true;
  if (webViewExpected_) {
    startWebEngine();
    return;
  }
  // No web view comes next (a first launch's consent screen): WebKit's libraries load off
  // the main thread, and its engine (context, network session, network process) starts
  // when a web view is first asked for, so that nothing wakes the splash.
  openWebViewModuleInBackground();
}

bool DesktopApp::loadWebViewModuleOnce() {
  if (!webViewModuleTried_) {
    webViewModuleTried_ = true;
    webViewModuleLoaded_ = loadWebViewModule(*platform_);
  }
  return webViewModuleLoaded_;
}

std::shared_ptr<platform::WebViewEngine> DesktopApp::makeWebViewOnDemand() {
  // Loading the module replaces platform_->makeWebView, this function's caller, which uses
  // nothing of its own after this returns.
  if (makingWebViewOnDemand_ || !platform_ || !loadWebViewModuleOnce()) return nullptr;
  makingWebViewOnDemand_ = true;
  auto make = platform_->makeWebView;
  auto webView = make ? make() : nullptr;
  makingWebViewOnDemand_ = false;
  return webView;
}

// Only when the router says the store follows the splash: a view made for nothing would
// leave WebKit's display-refresh thread behind, which WebKit ends 30 s after its last
// frame, waking an idle screen's main thread.
void DesktopApp::expectWebView(platform::Platform::PrepareWebView prepare) {
  if (laterRootShown_) return;
  webViewExpected_ = true;
  if (prepare) prepareWebView_ = std::move(prepare);
  // WebKit is loaded once the splash is on screen, off the start-up path.
  if (firstFrameShown_) startWebEngine();
}

void DesktopApp::startWebEngine() {
  if (laterRootShown_ || !loadWebViewModuleOnce()) return;
  // The store's web view comes right after the splash: its web process starts now, while
  // the splash is on screen, instead of when the store screen makes its view.
  if (!webEngineStarted_) {
    webEngineStarted_ = true;
    // The store screen checks for updates as it comes on: the HTTP client loads now, on a
    // thread of its own. Other screens load it with their first request, if any.
    if (auto* http = desktopHttpClient(*platform_)) http->preload();
  }
  if (auto prepare = std::move(prepareWebView_)) {
    prepareWebView_ = nullptr;
    stageWebView(prepare());
  }
}

// The store's web view, made during the splash, paints its page beneath it: WebKit runs
// no animation frame for a view that is not mapped, so the cross-fade would otherwise go
// into an empty view.
void DesktopApp::stageWebView(const std::shared_ptr<platform::WebViewEngine>& webView) {
  auto* native = dynamic_cast<NativeWidget*>(webView.get());
  const auto hosts = scene_ ? scene_->hosts() : std::vector<std::shared_ptr<GtkWindowHost>>{};
  if (native == nullptr || hosts.empty()) return;
  // At the zoom the store screen gives it, so that the page is not laid out again then.
  webView->setPageZoom(windowState_.zoom);
  hosts.front()->stageBeneath(native->widget());
  if (onWebViewStaged) onWebViewStaged(*webView);
}

void DesktopApp::onVisibleRoot(GObject* stack, GParamSpec*, gpointer data) {
  auto* self = static_cast<DesktopApp*>(data);
  GtkWidget* page = gtk_stack_get_visible_child(GTK_STACK(stack));
  if (page == nullptr) return;
  if (self->firstPage_ == nullptr) {
    self->firstPage_ = page;
  } else if (page != self->firstPage_) {
    // Any screen after the splash: a web view asked for now is the screen's own.
    self->laterRootShown_ = true;
  }
  // A new store screen takes the zoom the user chose; the page keys follow the screen.
  self->applyZoom();
  self->updateActions();
}

void DesktopApp::hostMade(const std::shared_ptr<GtkWindowHost>& host) {
  GtkWindow* window = host->window();
  installHeaderBar(window, primaryMenu_, GtkWindowHost::kDefaultWidth,
                   GtkWindowHost::kDefaultHeight);
  // The phone screens below the bar never get smaller than a small phone's.
  gtk_widget_set_size_request(GTK_WIDGET(host->overlay()), WindowState::kMinWidth,
                              WindowState::kMinHeight);
  if (stateWindow_ == nullptr) {
    stateWindow_ = GTK_WINDOW(g_object_ref(window));
    if (windowState_.width && windowState_.height)
      gtk_window_set_default_size(window, *windowState_.width, *windowState_.height);
    if (windowState_.maximized) gtk_window_maximize(window);
    g_signal_connect(window, "close-request", G_CALLBACK(onCloseRequest), this);
  }
  g_signal_connect(host->window(), "notify::is-active", G_CALLBACK(onWindowActive), this);
  g_signal_connect(host->stack(), "notify::visible-child", G_CALLBACK(onVisibleRoot), this);
  if (firstPage_ == nullptr) firstPage_ = gtk_stack_get_visible_child(host->stack());
  std::weak_ptr<GtkWindowHost> weak = host;
  host->onRootShown = [this, weak](const std::shared_ptr<ui::ViewController>& root) {
    if (auto strong = weak.lock()) rootShown(*strong, root);
  };
}

void DesktopApp::rootShown(GtkWindowHost& host, const std::shared_ptr<ui::ViewController>& root) {
  if (screenshotDir_.empty() || !root) return;
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%02d-", ++screenshotCount_);
  std::string path = screenshotDir_ + "/" + prefix + screenName(*root) + ".png";
  // The screen alone, without the window's header bar: the phone's picture.
  GtkWidget* screen = GTK_WIDGET(host.overlay());
  afterNextPaint(screen, [screen = GTK_WIDGET(g_object_ref(screen)), path] {
    writePng(screen, path);
    g_object_unref(screen);
  });
}

void DesktopApp::onWindowActive(GObject* window, GParamSpec*, gpointer data) {
  auto* self = static_cast<DesktopApp*>(data);
  if (gtk_window_is_active(GTK_WINDOW(window))) {
    self->applicationBecameActive();
  } else {
    self->applicationResignedActive();
  }
}

void DesktopApp::applicationResignedActive() {
  if (!isActive_) return;
  isActive_ = false;
  appDelegate_.willResignActive();
}

void DesktopApp::applicationBecameActive() {
  if (isActive_ || !platform_) return;
  isActive_ = true;
  appDelegate_.didBecomeActive();
  platform_->notificationCenter->post(platform::kApplicationDidBecomeActive);
}

void DesktopApp::onShutdown(GApplication*, gpointer data) {
  auto* self = static_cast<DesktopApp*>(data);
  if (self->stateWindow_ != nullptr) self->saveWindowState();
  self->releaseStateWindow();
  self->appDelegate_.willTerminate();
  for (const auto& host :
       self->scene_ ? self->scene_->hosts() : std::vector<std::shared_ptr<GtkWindowHost>>{}) {
    g_signal_handlers_disconnect_by_data(host->window(), self);
    g_signal_handlers_disconnect_by_data(host->stack(), self);
  }
  waitForWebViewModule();
  // Screens and singletons go while the platform they use still exists.
  self->sceneDelegate_.reset();
  self->scene_.reset();
  app::resetSingletons();
  bridge::SceneDelegateForwarder::installShared(nullptr);
  ui::Toolkit::install(nullptr);
  platform::Platform::install(nullptr);
  self->platform_.reset();
}

}  // namespace veranto::gtk
