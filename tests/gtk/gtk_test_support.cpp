/*
 * Runs GTK inside the test process and gives tests their waits, input and measurements. Every wait
 * here ends up in iterateUntil, which turns the default main context until a condition holds or
 * time runs out. Pointer and key input comes from a separate xdotool process that is waited for
 * without turning that loop, so callers must iterate afterwards to see its effect. The fixture
 * starts GTK once per process but installs a new platform for each test and takes it down again.
 */
#include "gtk_test_support.h"

#include <gdk/x11/gdkx.h>
#include <glib.h>
#include <gmodule.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/services/singletons.h"
#include "backends/gtk/desktop_platform.h"
#include "backends/gtk/screenshot.h"
#include "bridge/scene_delegate_forwarder.h"
#include "main/desktop/desktop_app.h"
#include "ui/toolkit.h"

namespace veranto::gtktest {

// The condition is tested before the first turn, so one that already holds returns without
// handling any events. It is called again for the result, so it must be repeatable.
bool iterateUntil(const std::function<bool()>& done, double seconds) {
  bool expired = false;
  guint deadline = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(seconds * 1000),
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired, nullptr);
  // Each turn may block until a source is ready. The deadline timer guarantees a wake-up even when
  // nothing else happens.
  while (!done() && !expired)
    g_main_context_iteration(nullptr, TRUE);
  // An expired timer has already removed itself and its id is no longer valid. One still pending
  // must go now, because it points at a local variable.
  if (!expired) g_source_remove(deadline);
  return done();
}

void iterateFor(double seconds) {
  iterateUntil([] { return false; }, seconds);
}

namespace {

// Variables that tests change later. Adding a name to the environment can move the whole table
// while GTK's threads read it, so the names are created up front; a new one for setEnvironment
// belongs here.
constexpr const char* kChangedVariables[] = {"XDG_CONFIG_HOME", "VERANTO_MODULE_DIR"};

void makeChangedVariables() {
  static const bool made = [] {
    // FALSE keeps a value the process was started with; only absent names get an empty one.
    for (const char* name : kChangedVariables)
      g_setenv(name, "", FALSE);
    return true;
  }();
  (void)made;
}

}  // namespace

void setEnvironment(const char* name, const char* value) {
  makeChangedVariables();
  ASSERT_NE(g_getenv(name), nullptr) << name << " is not made before GTK starts";
  // Null stores an empty string instead of unsetting the variable, so the name stays present for
  // the next change.
  g_setenv(name, value != nullptr ? value : "", TRUE);
}

void ensureGtk() {
  // The static runs this once per process and remembers the result, so after a failed start each
  // later call fails the assertion without trying again.
  static bool started = [] {
    makeChangedVariables();
    // The desktop window keeps its size in the state folder: the build tree's, never the
    // user's (set before GTK's threads read the environment).
    g_setenv("XDG_STATE_HOME", VERANTO_BINARY_DIR "/tests/test-state", TRUE);
    // GLX rather than EGL first: the same software GL, without Mesa's EGL probe, which
    // leaks from a driver it unloads (see lsan.supp).
    g_setenv("GDK_DEBUG", "gl-glx", FALSE);
    gtk::DesktopApp::forceLightModeEnvironment();
    const bool ok = gtk_init_check();
    if (ok) gtk::DesktopApp::forceLightModeSettings();
    return ok;
  }();
  ASSERT_TRUE(started) << "GTK could not open the test's display";
}

void GtkTest::SetUp() {
  ensureGtk();
  gtk::DesktopPlatformOptions options;
  options.defaultsInMemory = true;
  platform_ = gtk::makeDesktopPlatform(options);
  // The new platform is in place before the singletons are reset, so whatever they build next
  // finds this test's platform.
  platform::Platform::install(platform_);
  app::resetSingletons();
}

void GtkTest::TearDown() {
  app::resetSingletons();
  bridge::SceneDelegateForwarder::installShared(nullptr);
  // Let windows finish going before the platform (and its main queue) goes.
  iterateFor(0.02);
  ui::Toolkit::install(nullptr);
  platform::Platform::install(nullptr);
  // The fixture's own reference goes last, which keeps the platform alive through the uninstalling
  // above.
  platform_.reset();
}

Picture Picture::of(GtkWidget* widget) {
  Picture picture;
  GdkTexture* texture = gtk::renderTexture(widget);
  if (texture == nullptr) return picture;
  picture.width_ = gdk_texture_get_width(texture);
  picture.height_ = gdk_texture_get_height(texture);
  // Rows are packed at four bytes a pixel: a picture 100 wide has a stride of 400. The download
  // below and at() must agree on this.
  picture.stride_ = static_cast<std::size_t>(picture.width_) * 4;
  picture.bytes_.resize(picture.stride_ * static_cast<std::size_t>(picture.height_));
  gdk_texture_download(texture, picture.bytes_.data(), picture.stride_);
  g_object_unref(texture);
  return picture;
}

base::Color Picture::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return base::Color::clear();
  // gdk_texture_download writes cairo's ARGB32: premultiplied, native-endian words.
  const std::uint8_t* p =
      &bytes_[static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x) * 4];
  const std::uint32_t word =
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  const double a = ((word >> 24) & 0xFF) / 255.0;
  // Leaves before the division by alpha below.
  if (a <= 0) return base::Color::clear();
  // Undoes the premultiplication. Bytes 00 00 80 80 give the word 0x80800000: alpha is 128/255,
  // and red is 128/255 divided by that, so 1.0. The cap catches a colour byte larger than its
  // alpha.
  auto channel = [a](std::uint32_t v) { return std::min(1.0, (v & 0xFF) / 255.0 / a); };
  return base::Color{channel(word >> 16), channel(word >> 8), channel(word), a};
}

bool near(base::Color a, base::Color b, int tolerance) {
  auto diff = [](double x, double y) {
    return std::abs(std::lround(x * 255) - std::lround(y * 255));
  };
  return diff(a.red, b.red) <= tolerance && diff(a.green, b.green) <= tolerance &&
         diff(a.blue, b.blue) <= tolerance && diff(a.alpha, b.alpha) <= tolerance;
}

std::string describe(base::Color color) {
  char text[48];
  std::snprintf(text, sizeof text, "#%06X alpha %.2f", color.rgbHex(), color.alpha);
  return text;
}

std::string screenshotPath(const std::string& name) {
  const std::string dir = std::string(VERANTO_BINARY_DIR) + "/screenshots";
  g_mkdir_with_parents(dir.c_str(), 0755);
  return dir + "/" + name + ".png";
}

bool nextFrame(GtkWidget* widget) {
  bool painted = false;
  gtk::afterNextPaint(widget, [&painted] { painted = true; });
  // False means no paint was reported within two seconds.
  return iterateUntil([&] { return painted; }, 2.0);
}

namespace {
std::string windowId(GtkWindow* window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  // Without a surface, or on a display other than X11, the id is empty, and the input functions
  // return false before starting xdotool.
  if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) return {};
  return std::to_string(gdk_x11_surface_get_xid(surface));
}

bool xdotool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = "xdotool";
  argv.push_back(program.data());
  // Spawning takes mutable, null-terminated pointers, so the strings are copied and must stay
  // unchanged until the call returns.
  std::vector<std::string> copies = args;
  for (auto& a : copies)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  gint status = -1;
  GError* error = nullptr;
  const bool ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                nullptr, nullptr, nullptr, &status, &error);
  if (error != nullptr) {
    ADD_FAILURE() << "xdotool: " << error->message;
    g_error_free(error);
  }
  // Starting the program is not enough: a nonzero exit also gives false, though only a failed
  // start is recorded as a test failure above.
  return ran && g_spawn_check_wait_status(status, nullptr);
}

std::string number(double value) {
  return std::to_string(static_cast<int>(std::lround(value)));
}
}  // namespace

bool click(GtkWindow* window, double x, double y) {
  const std::string id = windowId(window);
  if (id.empty()) return false;
  return xdotool({"mousemove", "--window", id, number(x), number(y), "click", "1"});
}

bool drag(GtkWindow* window, double fromX, double fromY, double toX, double toY) {
  const std::string id = windowId(window);
  if (id.empty()) return false;
  std::vector<std::string> args{"mousemove",   "--window",  id, number(fromX),
                                number(fromY), "mousedown", "1"};
  // A few steps on the way, as a hand moves.
  constexpr int kSteps = 6;
  for (int i = 1; i <= kSteps; ++i) {
    // The cast avoids integer division, which would give 0 until the last step. From x = 2 to 160
    // the moves land on 28, 55, 81, 107, 134 and 160.
    const double t = static_cast<double>(i) / kSteps;
    for (const auto& a : {std::string("mousemove"), std::string("--window"), id,
                          number(fromX + (toX - fromX) * t), number(fromY + (toY - fromY) * t)})
      args.push_back(a);
  }
  args.push_back("mouseup");
  args.push_back("1");
  return xdotool(args);
}

bool key(GtkWindow* window, const std::string& keys) {
  const std::string id = windowId(window);
  if (id.empty()) return false;
  // XTEST key events go to the focused window (events sent to a window are marked as
  // synthetic).
  return xdotool({"windowfocus", "--sync", id}) && xdotool({"key", keys});
}

bool focus(GtkWindow* window) {
  const std::string id = windowId(window);
  return !id.empty() && xdotool({"windowfocus", "--sync", id});
}

bool backButton(GtkWindow* window, double x, double y) {
  const std::string id = windowId(window);
  if (id.empty()) return false;
  // Button 8 is the back button in X's numbering.
  return xdotool({"mousemove", "--window", id, number(x), number(y), "click", "8"});
}

// Holds a reference so the widget outlives the callback. GTK is given this object's address, so it
// must stay where it was built.
FrameTimes::FrameTimes(GtkWidget* widget) : widget_(GTK_WIDGET(g_object_ref(widget))) {
  tick_ = gtk_widget_add_tick_callback(widget_, &FrameTimes::onTick, this, nullptr);
}

FrameTimes::~FrameTimes() {
  gtk_widget_remove_tick_callback(widget_, tick_);
  g_object_unref(widget_);
}

gboolean FrameTimes::onTick(GtkWidget*, GdkFrameClock* clock, gpointer self) {
  // Frame times are in microseconds, hence the division by 1e6 in the methods below.
  static_cast<FrameTimes*>(self)->times_.push_back(gdk_frame_clock_get_frame_time(clock));
  return G_SOURCE_CONTINUE;
}

// Counts from the first recorded frame, not from construction, so it is zero until a second frame
// arrives.
double FrameTimes::elapsed() const {
  return times_.empty() ? 0.0 : static_cast<double>(times_.back() - times_.front()) / 1e6;
}

double FrameTimes::firstGap() const {
  return times_.size() < 2 ? 0.0 : static_cast<double>(times_[1] - times_[0]) / 1e6;
}

// Frames at 0, 16000 and 66000 give 0.05 seconds; fewer than two give zero.
double FrameTimes::longestGap() const {
  gint64 longest = 0;
  for (std::size_t i = 1; i < times_.size(); ++i)
    longest = std::max(longest, times_[i] - times_[i - 1]);
  return static_cast<double>(longest) / 1e6;
}

bool FrameTimes::waitUntil(double seconds, const std::function<bool()>& done, double timeout) {
  // True can mean either enough frame time or an early done, which may be empty. If no frames
  // come, elapsed() stays zero and the timeout decides.
  return iterateUntil([&] { return elapsed() >= seconds || (done && done()); }, timeout);
}

FakeModuleNotes fakeModuleNotes() {
  // Opening a library that is already loaded yields the same copy with one more reference, so
  // these are the values its earlier user left.
  GModule* same = g_module_open(VERANTO_FAKE_MODULE_DIR "/libveranto_webkit.so",
                                static_cast<GModuleFlags>(G_MODULE_BIND_LOCAL));
  FakeModuleNotes notes;
  gpointer symbol = nullptr;
  if (same == nullptr) return notes;
  if (g_module_symbol(same, "veranto_fake_module_inits", &symbol))
    notes.inits = *static_cast<int*>(symbol);
  if (g_module_symbol(same, "veranto_fake_module_loaded_on", &symbol))
    notes.loadedOn = *static_cast<pthread_t*>(symbol);
  if (g_module_symbol(same, "veranto_fake_module_initialised_on", &symbol))
    notes.initialisedOn = *static_cast<pthread_t*>(symbol);
  // Drops only the reference taken here. The notes were copied first, since the symbols' memory
  // may go with the module.
  g_module_close(same);
  return notes;
}

}  // namespace veranto::gtktest
