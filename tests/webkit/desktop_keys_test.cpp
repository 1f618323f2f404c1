// The desktop app's keys on the store screen, run for real: the app with its WebKit module
// against a store on a loopback page server, keys typed through the X server. F5 reloads
// the page, Ctrl+plus and Ctrl+minus zoom it, and the next launch shows the store at the
// zoom it was left at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop_run.h"
// Last: Xlib's macros (None, Status) would clash with the headers above.
#include <gdk/x11/gdkx.h>

namespace veranto {
namespace {

bool xdotool(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>("xdotool")};
  for (const auto& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  gint status = -1;
  return g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                      nullptr, &status, nullptr) &&
         g_spawn_check_wait_status(status, nullptr);
}

// The app's window, by the X server's id, for xdotool.
std::string windowId(GtkWindow* window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) return {};
  return std::to_string(gdk_x11_surface_get_xid(surface));
}

// True once GTK has seen the window take the keyboard focus; until then asks the X
// server to give it the focus (a key typed before GTK knows it is focused may be lost on
// a busy machine), and the caller polls again.
bool focused(GtkWindow* window) {
  if (gtk_window_is_active(window)) return true;
  const std::string id = windowId(window);
  if (!id.empty()) xdotool({"windowfocus", "--sync", id});
  return false;
}

bool key(GtkWindow* window, const std::string& keys) {
  return !windowId(window).empty() && xdotool({"key", keys});
}

// The splash hands over to the store in a tenth of its 2.5 s.
constexpr double kQuickSplash = 0.1;

class DesktopKeysTest : public test::DesktopRunTest {
 protected:
  DesktopKeysTest() { server.page("/", "<title>home</title><p>the store</p>"); }
};

TEST_F(DesktopKeysTest, F5ReloadsAndCtrlPlusZoomsTheStoreWhichKeepsItsZoomNextTime) {
  int step = 0;
  int requests = 0;
  int polls = 0;
  runApp(
      [&](gtk::DesktopApp& app) {
        auto store = loadedStore(app);
        if (!store) return false;
        GtkWindow* main = window(app);
        if (!focused(main)) return false;
        switch (step) {
          case 0:
            requests = server.requests("/");
            EXPECT_TRUE(key(main, "F5"));
            ++step;
            return false;
          case 1:  // the page is asked for again
            if (server.requests("/") == requests) {
              // A key typed while the window's focus is still settling can be lost on a busy
              // machine; F5 again changes nothing this step checks.
              if (++polls % 40 == 0) {
                EXPECT_TRUE(key(main, "F5"));
              }
              return false;
            }
            EXPECT_DOUBLE_EQ(store->webView()->pageZoom(), 1);
            EXPECT_TRUE(key(main, "ctrl+plus"));
            ++step;
            return false;
          case 2:
            if (store->webView()->pageZoom() != 1.1) return false;
            EXPECT_TRUE(key(main, "ctrl+plus"));
            ++step;
            return false;
          case 3:
            if (store->webView()->pageZoom() != 1.2) return false;
            EXPECT_TRUE(key(main, "ctrl+minus"));
            ++step;
            return false;
          default:
            return app.pageZoom() == 1.1 && store->webView()->pageZoom() == 1.1;
        }
      },
      kQuickSplash);
  EXPECT_EQ(step, 4);

  // The next launch: the store comes on at the zoom it was left at; Ctrl+0 gives the page
  // its own size back.
  bool reset = false;
  runApp(
      [&](gtk::DesktopApp& app) {
        auto store = loadedStore(app);
        if (!store) return false;
        if (!focused(window(app))) return false;
        if (!reset) {
          EXPECT_DOUBLE_EQ(store->webView()->pageZoom(), 1.1);
          reset = key(window(app), "ctrl+0");
          return false;
        }
        return store->webView()->pageZoom() == 1;
      },
      kQuickSplash);
  EXPECT_TRUE(reset);
}

}  // namespace
}  // namespace veranto
