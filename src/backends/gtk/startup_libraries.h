#pragma once

#include <string>
#include <vector>

namespace veranto::gtk {

// The shared libraries GTK opens at run time before a window's first frame, to be loaded
// meanwhile on a thread of their own (linuxos::LibraryPreload) from the start of main():
// the GL stack GDK initialises as it opens the display (libGL, GLX and EGL's Mesa vendors,
// and Mesa's driver, which loads LLVM). GDK on X11 tries EGL first and, when it settles for
// GLX, Mesa's driver is closed and opened again: a preloaded driver stays loaded between.
// `driversPath` is $LIBGL_DRIVERS_PATH (Mesa's driver folders; null or empty: the built-in
// one).
std::vector<std::string> startupLibraries(const char* driversPath);

}  // namespace veranto::gtk
