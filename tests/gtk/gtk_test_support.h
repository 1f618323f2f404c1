#pragma once

// Helpers for tests on the real GLib loop and GTK under Xvfb. Waits are bounded: they
// iterate the default main context until a condition holds or a deadline passes (a GLib
// timeout source, so the loop sleeps between events instead of spinning).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <pthread.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/color.h"
#include "platform/platform.h"

namespace veranto::gtktest {

// Iterates the default main context until `done()` holds; false if `seconds` passed first.
bool iterateUntil(const std::function<bool()>& done, double seconds);
// Iterates the default main context for `seconds`.
void iterateFor(double seconds);

// GTK, started once per test program (in light mode).
void ensureGtk();

// Sets one of the variables tests change ($XDG_CONFIG_HOME, $VERANTO_MODULE_DIR) while
// GTK's threads may read the environment. glibc moves its variables when one is added or
// removed, so these are made (empty, which the app reads as unset) before GTK starts, and
// from then on only their values change: null or "" stands for unset.
void setEnvironment(const char* name, const char* value);

// A fresh desktop platform installed for each test, with the singletons reset; torn down
// (screens first) at the end.
class GtkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  platform::Platform& platform() { return *platform_; }

  std::shared_ptr<platform::Platform> platform_;
};

// What a widget shows, as pixels (un-premultiplied sRGB).
class Picture {
 public:
  // Renders `widget` now; empty when it has no size yet.
  static Picture of(GtkWidget* widget);
  bool empty() const { return width_ == 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  base::Color at(int x, int y) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::size_t stride_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// Whether two colours agree within `tolerance` per 8-bit component (alpha included).
bool near(base::Color a, base::Color b, int tolerance = 3);
std::string describe(base::Color color);

// build/<preset>/screenshots/<name>.png, for a reviewer to look at.
std::string screenshotPath(const std::string& name);

// Iterates until `widget`'s window has painted a new frame (bounded).
bool nextFrame(GtkWidget* widget);

// What the stand-in WebKit module (tests/gtk/module) noted: its initialisations and the
// threads that loaded and initialised it. Read through a handle of the caller's own.
struct FakeModuleNotes {
  int inits = 0;
  pthread_t loadedOn{};
  pthread_t initialisedOn{};
};
FakeModuleNotes fakeModuleNotes();

// The frame times of a widget's frame clock, from the next frame on. GTK's animations (a
// stack's cross-fade, CSS transitions) start at the first frame after they are asked for
// and advance by frame time, so a test that looks at one part-way reads its time here, not
// on the wall clock: on a busy machine the first frame may come late.
//
//   gtktest::FrameTimes frames(GTK_WIDGET(window));
//   startTheFade();                        // 0.28 s
//   frames.waitUntil(0.07);                // a quarter into the fade, by its own clock
//   double progress = frames.elapsed() / 0.28;   // what the picture shows now
class FrameTimes {
 public:
  explicit FrameTimes(GtkWidget* widget);
  ~FrameTimes();
  FrameTimes(const FrameTimes&) = delete;
  FrameTimes& operator=(const FrameTimes&) = delete;

  // Seconds from the first frame to the latest one.
  double elapsed() const;
  // The time between the first two frames, and the longest between two so far.
  double firstGap() const;
  double longestGap() const;
  // Iterates until `seconds` have passed since the first frame, or `done()` holds
  // (bounded by `timeout` of real time).
  bool waitUntil(double seconds, const std::function<bool()>& done = nullptr, double timeout = 5.0);

 private:
  static gboolean onTick(GtkWidget*, GdkFrameClock* clock, gpointer self);
  GtkWidget* widget_;
  guint tick_ = 0;
  std::vector<gint64> times_;  // µs
};

// Real input through the X server (xdotool's XTEST events), at window coordinates.
// The events are queued when the call returns; iterate the loop to deliver them.
bool click(GtkWindow* window, double x, double y);
bool drag(GtkWindow* window, double fromX, double fromY, double toX, double toY);
// Keys by xdotool name ("Escape", "Return", "alt+Left"), to the window (focused first).
bool key(GtkWindow* window, const std::string& keys);
// Gives the window the keyboard focus (it becomes the active window).
bool focus(GtkWindow* window);
// A press of the mouse's back button (8).
bool backButton(GtkWindow* window, double x, double y);

}  // namespace veranto::gtktest
