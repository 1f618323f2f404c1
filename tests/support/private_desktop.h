#pragma once

// The desktop a GUI test process runs on: an X server (Xvfb) and a D-Bus session bus of its
// own, started before the first test and ended, with what they started, after the last.
// Nothing a test leaves on its display or bus (windows, grabs, a bus that GIO launched, an
// accessibility bus and its folder) reaches another test, and GUI tests run side by side.
//
// A test program gets one by linking veranto_test_desktop: the desktop is up before any
// GoogleTest environment is set up, and $DISPLAY, $DBUS_SESSION_BUS_ADDRESS and
// $XDG_RUNTIME_DIR point at it for the test and for every process it starts. Both servers
// die with the test process, even when it crashes.
#include <string>

namespace veranto::testsupport {

struct PrivateDesktop {
  std::string display;     // ":N"
  std::string busAddress;  // the session bus's address
  std::string runtimeDir;  // $XDG_RUNTIME_DIR, empty and private to the test process
};

// The running desktop; empty fields before it started or when it could not start.
const PrivateDesktop& privateDesktop();

}  // namespace veranto::testsupport
