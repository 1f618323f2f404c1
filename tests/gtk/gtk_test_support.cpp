#include "gtk_test_support.h"

#include <glib.h>

#include <cmath>
#include <cstdio>

#include "app/support/singletons.h"
#include "backends/gtk/desktop_app.h"
#include "backends/gtk/desktop_platform.h"
#include "backends/gtk/screenshot.h"
#include "bridge/scene_delegate_forwarder.h"
#include "ui/toolkit.h"

namespace veranto::gtktest {

bool iterateUntil(const std::function<bool()>& done, double seconds) {
  bool expired = false;
  guint deadline = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(seconds * 1000),
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired, nullptr);
  while (!done() && !expired)
    g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(deadline);
  return done();
}

void iterateFor(double seconds) {
  iterateUntil([] { return false; }, seconds);
}

void ensureGtk() {
  static bool started = [] {
    // GLX rather than EGL first: the same software GL, without Mesa's EGL probe, which
    // leaks from a driver it unloads (see lsan.supp).
    g_setenv("GDK_DEBUG", "gl-glx", FALSE);
    gtk::DesktopApp::forceLightModeEnvironment();
    const bool ok = gtk_init_check();
    if (ok) gtk::DesktopApp::forceLightModeSettings();
    return ok;
  }();
  ASSERT_TRUE(started) << "GTK needs a display: run under xvfb-run -a";
}

void GtkTest::SetUp() {
  ensureGtk();
  gtk::DesktopPlatformOptions options;
  options.defaultsInMemory = true;
  platform_ = gtk::makeDesktopPlatform(options);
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
  platform_.reset();
}

Picture Picture::of(GtkWidget* widget) {
  Picture picture;
  GdkTexture* texture = gtk::renderTexture(widget);
  if (texture == nullptr) return picture;
  picture.width_ = gdk_texture_get_width(texture);
  picture.height_ = gdk_texture_get_height(texture);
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
  if (a <= 0) return base::Color::clear();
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

}  // namespace veranto::gtktest
