#pragma once

#include <string>

// The session bus at start-up. Where no session bus can exist (CI, kiosks, a bare X
// server), GIO still looks for one each time something asks for it: the application's
// registration, GTK's display set-up and its accessibility bridge. Each time it spawns
// dbus-launch along PATH only to fail, a few milliseconds apiece.
//
//   gtk::skipSessionBusLookups();     // in main's thread, before g_application_run
//
// skipSessionBusLookups() gives GIO an empty session bus address, so those lookups fail at
// once, with the outcome they would have had: no bus, so the application runs unregistered
// (GApplication's own fallback without a bus) and GTK without file transfer or
// accessibility bus. The address stays for the process's life, and what it starts (web
// processes, URL handlers) inherits it: taking it away again would change the environment
// while GTK's threads read it (glibc moves the variables when one is removed), and it
// means what the missing variable meant, no bus. Where a bus may exist nothing changes:
// single-instance launches work through it as before.

namespace veranto::gtk {

// Whether GIO could find a session bus, looking where it looks: an address (set, even if
// empty), something at <runtimeDir>/bus, or, with an X display, an executable dbus-launch
// along `path` (which finds or starts one). Null stands for an unset variable.
bool sessionBusMayExist(const char* address, const std::string& runtimeDir, const char* display,
                        const char* path);
// The same from this process's environment ($DBUS_SESSION_BUS_ADDRESS, GLib's runtime
// folder, $DISPLAY, $PATH).
bool sessionBusMayExist();

// When no session bus may exist and this is the process's only thread (the environment is
// not safe to change otherwise), sets the empty address; true if it did. It then also
// becomes GLib's log writer (once per process: call it from the program, not a library),
// passing everything to the default writer except GTK's warning that it could not have the
// session bus, which the empty address causes.
bool skipSessionBusLookups();

}  // namespace veranto::gtk
