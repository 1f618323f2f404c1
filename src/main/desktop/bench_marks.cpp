/*
 * Prints start-up times as an app comes up, by hanging a chain of signal handlers on it: the
 * window being added leads to its map, which leads to its first paint and to the page changes of
 * its stack. The page change that brings on a bridge screen with a web view starts the last leg,
 * where a message from the page and a painted frame must both arrive. The handlers get no user
 * data and share one file-wide record, whose flags and negative times make the milestones count
 * once.
 */
#include "bench_marks.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "app/delegates/scene_delegate.h"
#include "app/screens/splash_view_controller.h"
#include "backends/gtk/gtk_window_host.h"
#include "bridge/bridge_view_controller.h"
#include "main/desktop/desktop_app.h"
#include "platform/web_view_engine.h"
#include "ui/window.h"

namespace veranto::benchmarks {
namespace {

double nowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Times are absolute monotonic milliseconds; -1 means not reached yet, which no reading of that
// clock can be.
struct Marks {
  double originMs = -1;
  gtk::DesktopApp* app = nullptr;
  bool windowSeen = false;
  bool handedOver = false;
  bool contentHandler = false;
  double splashShownMs = -1;
  double contentMs = -1;     // the page reported its first content
  double storeFrameMs = -1;  // the first frame with the store screen on
  bool storeFrameAwaited = false;
  bool contentMarked = false;
};

Marks marks;

// Takes an absolute time: with the origin at 5000.0, 5123.4 prints as 123.4. The flush gets each
// line to a reader on a pipe at once.
void mark(const std::string& name, double atMs) {
  std::printf("mark %s %.1f\n", name.c_str(), atMs - marks.originMs);
  std::fflush(stdout);
}

// The content is on screen once the page has painted it and the store screen shows.
void markStoreContent() {
  // Both the page's message and the store frame call this, in either order, and the second to
  // arrive prints. Content at 1800 and the frame at 2600 give 2600, less the origin.
  if (marks.contentMarked || marks.contentMs < 0 || marks.storeFrameMs < 0) return;
  marks.contentMarked = true;
  mark("store-content", std::max(marks.contentMs, marks.storeFrameMs));
}

class ContentMark final : public platform::ScriptMessageHandler {
 public:
  void didReceiveScriptMessage(platform::UserContentController&,
                               const platform::ScriptMessage&) override {
    if (marks.contentMs >= 0) return;
    marks.contentMs = nowMs();
    markStoreContent();
  }
};

void listenForContent(platform::WebViewEngine& webView) {
  // Reached both when a view is staged and when its screen comes on; the flag keeps the handler
  // from being added twice.
  if (marks.contentHandler) return;
  if (auto content = webView.userContentController()) {
    marks.contentHandler =
        content->addScriptMessageHandler(std::make_shared<ContentMark>(), "verantoBenchContent");
  }
}

void onStoreFrame(GdkFrameClock* clock, gpointer) {
  // The clock emits after-paint for every frame, so the handler removes itself first.
  g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(onStoreFrame), nullptr);
  marks.storeFrameMs = nowMs();
  markStoreContent();
}

std::shared_ptr<ui::Window> appWindow() {
  const auto& scene = marks.app->sceneDelegate();
  return scene ? scene->window : nullptr;
}

void onAfterPaint(GdkFrameClock* clock, gpointer) {
  g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(onAfterPaint), nullptr);
  mark("first-frame", nowMs());
}

// The window's stack shows each root screen as a page of its own. When the splash's page
// comes on, the splash appears and starts its hand-over delay.
void onVisibleChild(GObject*, GParamSpec*, gpointer) {
  const double at = nowMs();
  const auto window = appWindow();
  const auto root = window ? window->rootViewController() : nullptr;
  if (!root) return;
  const std::string name = gtk::screenName(*root);
  if (name == "SplashViewController" && marks.splashShownMs < 0) {
    marks.splashShownMs = at;
  } else if (!marks.handedOver && marks.splashShownMs >= 0) {
    marks.handedOver = true;
    // Calculated, not measured, and printed only at the next page change: a splash shown at 400
    // with a 2.5 s delay gives 2900 at scale 1, 650 at scale 0.1.
    mark("splash-handover", marks.splashShownMs + app::SplashViewController::kHandOverDelay *
                                                      marks.app->timeScale() * 1e3);
  }
  mark("screen-" + name, at);
  auto bridge = std::dynamic_pointer_cast<bridge::BridgeViewController>(root);
  if (bridge && bridge->webView() && !marks.storeFrameAwaited) {
    marks.storeFrameAwaited = true;
    listenForContent(*bridge->webView());
    auto* host = dynamic_cast<gtk::GtkWindowHost*>(window->host());
    if (GdkFrameClock* clock =
            host ? gtk_widget_get_frame_clock(GTK_WIDGET(host->window())) : nullptr) {
      g_signal_connect(clock, "after-paint", G_CALLBACK(onStoreFrame), nullptr);
    }
  }
}

// The window maps as it becomes visible, before the splash's page comes on.
void onMap(GtkWidget* widget, gpointer) {
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(onMap), nullptr);
  // A widget has a frame clock only once realized, so this waits for the map.
  g_signal_connect(gtk_widget_get_frame_clock(widget), "after-paint", G_CALLBACK(onAfterPaint),
                   nullptr);
  const auto window = appWindow();
  if (auto* host = window ? dynamic_cast<gtk::GtkWindowHost*>(window->host()) : nullptr) {
    g_signal_connect(host->stack(), "notify::visible-child", G_CALLBACK(onVisibleChild), nullptr);
    // A page already showing sends no notification, so it is handled directly.
    if (gtk_stack_get_visible_child(host->stack()) != nullptr)
      onVisibleChild(nullptr, nullptr, nullptr);
  }
}

void onWindowAdded(GtkApplication*, GtkWindow* window, gpointer) {
  // Later windows, such as dialogs, are ignored.
  if (marks.windowSeen) return;
  marks.windowSeen = true;
  g_signal_connect(window, "map", G_CALLBACK(onMap), nullptr);
}

}  // namespace

void installBenchMarks(gtk::DesktopApp& app) {
  const char* origin = std::getenv("VERANTO_BENCH_T0");
  if (origin == nullptr || *origin == '\0') return;
  // Nanoseconds to milliseconds, the unit of nowMs().
  marks.originMs = std::strtod(origin, nullptr) / 1e6;
  marks.app = &app;
  // A page loading beneath the splash reports its content before the store comes on.
  app.onWebViewStaged = listenForContent;
  g_signal_connect(app.application(), "window-added", G_CALLBACK(onWindowAdded), nullptr);
}

}  // namespace veranto::benchmarks
