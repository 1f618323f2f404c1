// The desktop app: the process entry hands control to the application's main loop with
// the app's delegates (see backends/gtk/desktop_app.h).
#include "backends/gtk/desktop_app.h"

int main(int argc, char** argv) {
  veranto::gtk::DesktopApp app;
  return app.run(argc, argv);
}
