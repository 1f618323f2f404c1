// Where GIO could find a session bus, judged without asking GIO (which would spawn
// dbus-launch to find out).
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "backends/gtk/session_bus.h"
#include "support/temporary_folder.h"

using namespace veranto;

namespace {

namespace fs = std::filesystem;

// Runs a table of address, runtime folder, display and search path through sessionBusMayExist. All
// four go in as arguments, so the rows neither depend on the real environment nor change it.
TEST(SessionBus, ABusMayExistOnlyWhereGioWouldLookForOne) {
  testsupport::TemporaryFolder temporary("veranto-bus");
  const fs::path& dir = temporary.path();
  const fs::path runtime = dir / "runtime", withBus = dir / "runtime-bus";
  const fs::path bin = dir / "bin", notExecutable = dir / "noexec";
  for (const auto& folder : {runtime, withBus, bin, notExecutable})
    fs::create_directories(folder);
  std::ofstream(withBus / "bus").put('\n');  // a socket in real life; any entry counts
  std::ofstream(bin / "dbus-launch") << "#!/bin/sh\n";
  // A file made by ofstream has no execute bit. Only this copy gains one, so the two launchers
  // differ in nothing else.
  fs::permissions(bin / "dbus-launch", fs::perms::owner_all);
  std::ofstream(notExecutable / "dbus-launch") << "#!/bin/sh\n";
  // The first folder does not exist, so the launcher is found only if the search goes on to the
  // second entry.
  const std::string withLauncher = "/nonexistent:" + bin.string();

  struct Case {
    const char* what;
    // Null stands for an unset variable, "" for one set to nothing; the rows expect different
    // answers for the two.
    const char* address;
    fs::path runtimeDir;
    const char* display;
    std::string path;
    bool mayExist;
  };
  const Case cases[] = {
      {"an address", "unix:path=/run/user/1000/bus", runtime, ":0", "/nonexistent", true},
      {"an empty address is still one", "", runtime, ":0", "/nonexistent", true},
      {"the runtime folder's bus", nullptr, withBus, nullptr, "/nonexistent", true},
      {"dbus-launch with a display", nullptr, runtime, ":0", withLauncher, true},
      {"dbus-launch without a display", nullptr, runtime, nullptr, withLauncher, false},
      {"dbus-launch with an empty display", nullptr, runtime, "", withLauncher, false},
      {"a dbus-launch that cannot run", nullptr, runtime, ":0", notExecutable.string(), false},
      {"a folder named dbus-launch", nullptr, runtime, ":0", dir.string() + "/nested", false},
      {"nothing at all", nullptr, runtime, ":0", "/nonexistent", false},
  };
  // Folders normally carry execute bits too, so a test of those bits alone would take this one for
  // a launcher.
  fs::create_directories(dir / "nested" / "dbus-launch");
  for (const auto& c : cases) {
    EXPECT_EQ(gtk::sessionBusMayExist(c.address, c.runtimeDir.string(), c.display, c.path.c_str()),
              c.mayExist)
        << c.what;
  }
}

TEST(SessionBus, TheEnvironmentIsLeftAloneWhileOtherThreadsRun) {
  if (g_getenv("DISPLAY") == nullptr) GTEST_SKIP() << "the app's case has a display";
  // With another thread running, changing the environment is not safe, whatever the bus.
  std::promise<void> release;
  std::thread other([done = release.get_future()]() mutable { done.wait(); });
  const char* before = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied because unsetting the variable may invalidate the pointer; afterwards `before` only
  // tells whether it was set.
  const std::string saved = before ? before : "";
  g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // EXPECT rather than ASSERT: an early return would destroy a joinable thread and terminate the
  // program.
  EXPECT_FALSE(gtk::skipSessionBusLookups());
  EXPECT_EQ(g_getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
  // Must precede join(), as the other thread waits for this value.
  release.set_value();
  other.join();
  if (before) g_setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), TRUE);
}

}  // namespace
