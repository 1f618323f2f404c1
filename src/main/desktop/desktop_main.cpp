// The desktop app: the process entry hands control to the application's main loop with
// the app's delegates (see main/desktop/desktop_app.h). Two developer aids ride along, both
// off unless asked for: --automation FILE (automation.h) and the bench marks
// (bench_marks.h, with VERANTO_BENCH_T0).
#include <cstdlib>

#include "automation.h"
#include "backends/gtk/startup_libraries.h"
#include "backends/linux/library_preload.h"
#include "bench_marks.h"
#include "main/desktop/desktop_app.h"

#if defined(__SANITIZE_ADDRESS__)
// Builds with AddressSanitizer: its tracking of dynamic TLS misreads the blocks of libraries
// opened at run time (the WebKit module and what it brings) on this glibc, and the leak
// check at exit then crashes. ASAN_OPTIONS given at run time still come first.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv) {
  veranto::gtk::DesktopApp app;
  veranto::automation::Automation automation(app);
  automation.addOption();
  veranto::benchmarks::installBenchMarks(app);
  // The environment is set while this is the only thread. Then the GL driver GTK opens
  // before the first frame loads on a thread meanwhile (startup_libraries.h); it has ended when
  // main returns.
  veranto::gtk::DesktopApp::prepareEnvironment();
  veranto::linuxos::LibraryPreload preload(
      veranto::gtk::startupLibraries(std::getenv("LIBGL_DRIVERS_PATH")));
  const int status = app.run(argc, argv);
  return status == 0 && !automation.succeeded() ? 1 : status;
}
