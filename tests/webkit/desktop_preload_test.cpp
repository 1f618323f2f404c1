// The store's start page painted beneath the splash, run for real: the app with its WebKit
// module against a store on a loopback page server. The web view has painted the page
// (its own picture is the page, its first animation frame ran) before the splash hands
// over, while nothing of it shows through the splash or has the keyboard focus; the store
// screen then shows that same web view, its page asked for once, and shows the page while
// the fade runs. A splash that hands over to another screen lets the view go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/screens/splash_view_controller.h"
#include "app/services/prefs.h"
#include "backends/gtk/screenshot.h"
#include "desktop_run.h"

namespace veranto {
namespace {

using app::Prefs;

// The page paints magenta from its first frame on, and notes when that frame ran.
constexpr const char* kPage =
    "<title>home</title><body style='margin:0;background:#ff00ff'><p>the store</p>"
    "<script>requestAnimationFrame(() => { window.firstFrameAt = Date.now(); });</script>";

double wallClockMs() {
  return static_cast<double>(g_get_real_time()) / 1000;
}

// Whether any of a few points across the picture is the page's magenta.
bool showsThePage(GdkTexture* picture) {
  const int width = gdk_texture_get_width(picture);
  const int height = gdk_texture_get_height(picture);
  std::string bytes(static_cast<std::size_t>(width) * height * 4, '\0');
  gdk_texture_download(picture, reinterpret_cast<guchar*>(bytes.data()),
                       static_cast<std::size_t>(width) * 4);
  for (auto [fx, fy] : {std::pair{0.05, 0.05}, {0.5, 0.5}, {0.95, 0.2}, {0.3, 0.9}}) {
    const auto at =
        (static_cast<std::size_t>(fy * height) * width + static_cast<std::size_t>(fx * width)) * 4;
    // Cairo's ARGB32 in memory: blue, green, red, alpha.
    const int blue = static_cast<unsigned char>(bytes[at]);
    const int green = static_cast<unsigned char>(bytes[at + 1]);
    const int red = static_cast<unsigned char>(bytes[at + 2]);
    if (red > 200 && blue > 200 && green < 100) return true;
  }
  return false;
}

// What GTK draws of the widget now (a web view: the last picture its web process sent).
bool pictureShowsThePage(GtkWidget* widget) {
  GdkTexture* picture = widget != nullptr ? gtk::renderTexture(widget) : nullptr;
  if (picture == nullptr) return false;
  const bool shows = showsThePage(picture);
  g_object_unref(picture);
  return shows;
}

// The splash's hand-over: when it came, and whether the web view showed the page while
// the cross-fade ran.
struct HandOver {
  GtkWidget** webView = nullptr;
  gtk::GtkWindowHost* host = nullptr;
  double atMs = -1;
  double pageShownMs = -1;  // after the hand-over
  int fadeFrames = 0;

  void watch(gtk::GtkWindowHost& windowHost) {
    host = &windowHost;
    g_signal_connect_swapped(host->stack(), "notify::visible-child", G_CALLBACK(onVisibleChild),
                             this);
  }
  static void onVisibleChild(HandOver* self) {
    if (self->atMs >= 0) return;
    self->atMs = wallClockMs();
    g_signal_connect_swapped(gtk_widget_get_frame_clock(GTK_WIDGET(self->host->window())),
                             "after-paint", G_CALLBACK(onFrame), self);
  }
  static void onFrame(HandOver* self, GdkFrameClock* clock) {
    const bool fading = self->host->isTransitioning();
    if (fading) ++self->fadeFrames;
    if (fading && pictureShowsThePage(*self->webView))
      self->pageShownMs = wallClockMs() - self->atMs;
    if (!fading || self->pageShownMs >= 0)
      g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(onFrame), self);
  }
};

class DesktopPreloadTest : public test::DesktopRunTest {
 protected:
  DesktopPreloadTest() { server.page("/", kPage); }

  static bool onSplash(gtk::DesktopApp& app) {
    return std::dynamic_pointer_cast<app::SplashViewController>(root(app)) != nullptr;
  }
  // Keeps `staged` pointing at the widget the window holds beneath the splash, null once
  // it is gone.
  static void watch(GtkWidget* widget, GtkWidget** staged) {
    *staged = widget;
    g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(staged));
  }
  static void unwatch(GtkWidget** staged) {
    if (*staged != nullptr)
      g_object_remove_weak_pointer(G_OBJECT(*staged), reinterpret_cast<gpointer*>(staged));
  }
};

// The splash lasts 2.5 s, here ten times as long until the web view has been made (and
// has painted, for the first test), then its 2.5 s from when it appeared, and at least a
// second more once the page has painted: on a machine so busy that the WebKit module and
// its processes take longer than 2.5 s, the splash waits for them rather than the store
// making a view of its own, and on a quiet one it ends as it does for the user. The fade
// lasts 0.28 s (17 frames at 60 Hz): on a machine so busy that it gets a few frames, it
// ends before the web process has drawn again. Such a run shows nothing of the timing
// tested here, and is tried again; a test whose every run was like that is skipped,
// saying so.
constexpr double kSlowSplash = 10;
constexpr double kPaintedAtLeastSeconds = 1;
constexpr int kAttempts = 3;
constexpr int kFadeFramesToTell = 8;

TEST_F(DesktopPreloadTest, TheStartPagePaintsUnseenBeneathTheSplashAndTheStoreShowsThatView) {
  std::string missed;     // what the runs tried missed
  bool tellable = false;  // a run whose splash and fade had the time to show it
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const int requests = server.requests("/");
    GtkWidget* staged = nullptr;
    HandOver handOver{&staged};
    bool paintedOnSplash = false;
    double splashSeenMs = -1;
    runApp(
        [&](gtk::DesktopApp& app) {
          auto* host = this->host(app);
          if (host == nullptr) return false;
          if (onSplash(app)) {
            if (splashSeenMs < 0) splashSeenMs = wallClockMs();
            if (staged == nullptr) {
              if (host->stagedWidget() == nullptr) return false;
              watch(host->stagedWidget(), &staged);
              handOver.watch(*host);  // the next root is the splash's hand-over
            }
            // The web view's own picture is the page: it has painted.
            if (paintedOnSplash || !pictureShowsThePage(staged)) return false;
            paintedOnSplash = true;
            const double shownSeconds = (wallClockMs() - splashSeenMs) / 1000;
            app.setTimeScale(std::clamp(
                (shownSeconds + kPaintedAtLeastSeconds) / app::SplashViewController::kHandOverDelay,
                1.0, kSlowSplash));
            EXPECT_TRUE(gtk_widget_get_mapped(staged));
            EXPECT_EQ(gtk_widget_get_width(staged),
                      gtk_widget_get_width(GTK_WIDGET(host->overlay())));
            EXPECT_EQ(gtk_widget_get_height(staged),
                      gtk_widget_get_height(GTK_WIDGET(host->overlay())));
            GtkWidget* focus = gtk_window_get_focus(host->window());
            EXPECT_FALSE(focus != nullptr &&
                         (focus == staged || gtk_widget_is_ancestor(focus, staged)));
            EXPECT_FALSE(pictureShowsThePage(GTK_WIDGET(host->overlay())))
                << "the page shows through the splash";
            return false;
          }
          if (!paintedOnSplash) return true;  // too late for this run
          auto store = loadedStore(app);
          if (!store) return false;
          auto engine = std::dynamic_pointer_cast<webkit::WebKitWebViewEngine>(store->webView());
          EXPECT_TRUE(engine && engine->widget() == staged) << "the store shows another web view";
          EXPECT_EQ(host->stagedWidget(), nullptr);
          const double firstFrameMs = std::atof(
              test::evaluateText(*store->webView(), "String(window.firstFrameAt)").c_str());
          EXPECT_GT(handOver.atMs, 0);
          EXPECT_LT(firstFrameMs, handOver.atMs)
              << "the page's first frame came after the hand-over";
          return true;
        },
        kSlowSplash);
    unwatch(&staged);
    if (!paintedOnSplash) {
      missed += " the page did not paint while the splash showed;";
      tellable = tellable || staged != nullptr;
      continue;
    }
    EXPECT_EQ(server.requests("/") - requests, 1);
    // The fade goes to the painted page, not to an empty view.
    if (handOver.pageShownMs >= 0) return;
    missed += " the web view showed nothing while the fade ran (" +
              std::to_string(handOver.fadeFrames) + " frames);";
    tellable = tellable || handOver.fadeFrames >= kFadeFramesToTell;
  }
  if (!tellable) GTEST_SKIP() << "too busy to tell in " << kAttempts << " runs:" << missed;
  ADD_FAILURE() << "in " << kAttempts << " runs:" << missed;
}

TEST_F(DesktopPreloadTest, ASplashThatHandsOverElsewhereLetsTheViewGo) {
  bool stagedOnSplash = false;
  for (int attempt = 0; attempt < kAttempts && !stagedOnSplash; ++attempt) {
    writeProfile();
    GtkWidget* staged = nullptr;
    runApp(
        [&](gtk::DesktopApp& app) {
          auto* host = this->host(app);
          if (host == nullptr) return false;
          if (onSplash(app)) {
            if (staged == nullptr && host->stagedWidget() != nullptr) {
              stagedOnSplash = true;
              watch(host->stagedWidget(), &staged);
              // The user's consent is gone before the hand-over: it leads to the consent screen.
              Prefs::setBool(Prefs::kConsentGiven, false);
              app.setTimeScale(1);
            }
            return false;
          }
          if (!stagedOnSplash) return true;  // too late for this run
          EXPECT_EQ(gtk::screenName(*root(app)), "ConsentViewController");
          return staged == nullptr && host->stagedWidget() == nullptr;
        },
        kSlowSplash);
    EXPECT_EQ(staged, nullptr) << "the staged web view outlived the hand-over";
    unwatch(&staged);
  }
  EXPECT_TRUE(stagedOnSplash) << "no web view was made during the splash";
}

}  // namespace
}  // namespace veranto
