// The libraries preloaded at start are the very files GTK goes on to open: a wrong folder
// would only make the preload fail quietly, and the first frame as slow as before.
#include "backends/gtk/startup_libraries.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "gtk_test_support.h"

using namespace veranto;

namespace {

class StartupLibrariesTest : public gtktest::GtkTest {};

std::string driverOf(const std::vector<std::string>& libraries) {
  for (const auto& library : libraries) {
    if (library.ends_with("_dri.so")) return library;
  }
  return {};
}

TEST(StartupLibraries, MesaDriverComesFromTheFirstFolderOfTheDriversPath) {
  const std::string builtIn = driverOf(gtk::startupLibraries(nullptr));
  ASSERT_FALSE(builtIn.empty());
  const struct {
    const char* driversPath;
    std::string driver;
  } cases[] = {
      {nullptr, builtIn},
      {"", builtIn},
      {":/b", builtIn},
      {"/a", "/a/swrast_dri.so"},
      {"/a:/b", "/a/swrast_dri.so"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driversPath != nullptr ? c.driversPath : "(unset)");
    EXPECT_EQ(driverOf(gtk::startupLibraries(c.driversPath)), c.driver);
  }
}

// Each preloaded name is a library that loads, and the driver is the one GTK goes on to
// draw with: once a window is drawn (on the tests' X server, Mesa's software driver) a
// dlopen of its name finds it already loaded. (GDK's EGL attempt closes Mesa's EGL vendor
// again, so only its loading is checked.)
TEST_F(StartupLibrariesTest, EachLoadsAndTheDriverIsTheOneGtkDrawsWith) {
  GtkWidget* window = gtk_window_new();
  gtk_window_present(GTK_WINDOW(window));
  ASSERT_TRUE(gtktest::nextFrame(window));
  const auto libraries = gtk::startupLibraries(g_getenv("LIBGL_DRIVERS_PATH"));
  const std::string driver = driverOf(libraries);
  void* loaded = dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr) << driver << " is not loaded";
  if (loaded != nullptr) dlclose(loaded);
  for (const auto& library : libraries) {
    void* handle = dlopen(library.c_str(), RTLD_NOW);
    EXPECT_NE(handle, nullptr) << dlerror();
    if (handle != nullptr) dlclose(handle);
  }
  gtk_window_destroy(GTK_WINDOW(window));
}

}  // namespace
