// The desktop app: the process entry hands control to the application's main loop with
// the app's delegates (see backends/gtk/desktop_app.h). Two developer aids ride along, both
// off unless asked for: --automation FILE (automation.h) and the bench marks
// (bench_marks.h, with VERANTO_BENCH_T0).
#include "automation.h"
#include "backends/gtk/desktop_app.h"
#include "bench_marks.h"

int main(int argc, char** argv) {
  veranto::gtk::DesktopApp app;
  veranto::automation::Automation automation(app);
  automation.addOption();
  veranto::benchmarks::installBenchMarks(app);
  const int status = app.run(argc, argv);
  return status == 0 && !automation.succeeded() ? 1 : status;
}
