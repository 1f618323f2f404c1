// The start-up baseline: a bare GTK 4 window of the app's size with nothing in it. Prints
// "mark first-frame MS" once the window's first frame is painted, then idles until killed.
//
//   bench-gtk-window                # no title bar (none is drawn without a window manager)
//   bench-gtk-window --header-bar   # the app's header bar above the empty content
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

#include "bench_marks.h"
#include "header_bar.h"

namespace {
void onAfterPaint(GdkFrameClock* clock, gpointer) {
  bench::mark("first-frame");
  g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(onAfterPaint), nullptr);
}

void onMap(GtkWidget* window, gpointer) {
  g_signal_connect(gtk_widget_get_frame_clock(window), "after-paint", G_CALLBACK(onAfterPaint),
                   nullptr);
}
}  // namespace

int main(int argc, char** argv) {
  bool headerBar = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--header-bar") != 0) {
      std::fputs("usage: bench-gtk-window [--header-bar]\n", stderr);
      return 2;
    }
    headerBar = true;
  }
  gtk_init();
  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), "bench");
  gtk_window_set_default_size(GTK_WINDOW(window), 390, 844);
  if (headerBar) bench::installHeaderBar(GTK_WINDOW(window));
  g_signal_connect(window, "map", G_CALLBACK(onMap), nullptr);
  g_signal_connect(window, "close-request",
                   G_CALLBACK(+[](GtkWindow*, gpointer) -> gboolean { exit(0); }), nullptr);
  gtk_window_present(GTK_WINDOW(window));
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}
