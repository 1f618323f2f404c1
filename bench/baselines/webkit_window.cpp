// The web view baselines: a bare WebKitGTK 6.0 window of the app's size that shows one page.
//
//   bench-webkit-window --mode start URL       # the web view is made at start-up
//   bench-webkit-window --mode late URL        # ... at the mark (2.5 s after the first frame,
//                                              # as the app's store screen after the splash)
//   bench-webkit-window --mode prespawn URL    # a hidden web view loads about:blank at start
//                                              # (spawning the web and network processes);
//                                              # at the mark a view related to it loads URL
//   bench-webkit-window --header-bar ...       # with the app's header bar (header_bar.h)
//
// Marks (see bench_marks.h): "first-frame", "at" (the mark) and "page-content": the page's
// first content is painted. The demo store's pages tell it themselves, posting to the
// message handler "verantoBenchContent" from a timer queued in the first animation frame
// after parsing (which runs once that frame is painted); the app's bench marks listen for
// the same message, so both are timed alike.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_marks.h"
#include "header_bar.h"

namespace {

struct State {
  GtkWidget* window = nullptr;
  GtkWidget* hidden = nullptr;  // prespawn: the view that started the processes
  WebKitUserContentManager* content = nullptr;
  std::string url;
  std::string mode = "late";
  bool headerBar = false;
  double atSeconds = 2.5;
  bool contentSeen = false;
};

void onContent(WebKitUserContentManager*, JSCValue*, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (state->contentSeen) return;
  state->contentSeen = true;
  bench::mark("page-content");
}

WebKitUserContentManager* makeContentManager(State* state) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "verantoBenchContent",
                                                              nullptr);
  g_signal_connect(content, "script-message-received::verantoBenchContent", G_CALLBACK(onContent),
                   state);
  return content;
}

void showPage(State* state) {
  GtkWidget* view = nullptr;
  if (state->hidden) {
    // A related view shares the web process, but in 6.0 not the content manager.
    view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", state->hidden,
                                   "user-content-manager", state->content, nullptr));
  } else {
    view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", state->content, nullptr));
  }
  gtk_window_set_child(GTK_WINDOW(state->window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), state->url.c_str());
  if (state->hidden) {
    g_object_unref(state->hidden);  // the new view keeps the web process
    state->hidden = nullptr;
  }
}

gboolean atMark(gpointer data) {
  bench::mark("at");
  showPage(static_cast<State*>(data));
  return G_SOURCE_REMOVE;
}

void onAfterPaint(GdkFrameClock* clock, gpointer data) {
  auto* state = static_cast<State*>(data);
  g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(onAfterPaint), data);
  bench::mark("first-frame");
  if (state->mode != "start") {
    g_timeout_add(static_cast<guint>(state->atSeconds * 1000), atMark, state);
  }
}

void onMap(GtkWidget* window, gpointer data) {
  g_signal_connect(gtk_widget_get_frame_clock(window), "after-paint", G_CALLBACK(onAfterPaint),
                   data);
}

[[noreturn]] void usage() {
  std::fputs(
      "usage: bench-webkit-window [--mode start|late|prespawn] [--at SECONDS] [--header-bar] URL\n",
      stderr);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  static State state;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mode") == 0 && i + 1 < argc) {
      state.mode = argv[++i];
    } else if (std::strcmp(argv[i], "--at") == 0 && i + 1 < argc) {
      state.atSeconds = std::strtod(argv[++i], nullptr);
    } else if (std::strcmp(argv[i], "--header-bar") == 0) {
      state.headerBar = true;
    } else if (argv[i][0] != '-' && state.url.empty()) {
      state.url = argv[i];
    } else {
      usage();
    }
  }
  if (state.url.empty() ||
      (state.mode != "start" && state.mode != "late" && state.mode != "prespawn")) {
    usage();
  }

  gtk_init();
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_object_set(settings, "gtk-application-prefer-dark-theme", FALSE, nullptr);
  }
  state.content = makeContentManager(&state);
  state.window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(state.window), "bench");
  gtk_window_set_default_size(GTK_WINDOW(state.window), 390, 844);
  if (state.headerBar) bench::installHeaderBar(GTK_WINDOW(state.window));
  g_signal_connect(state.window, "map", G_CALLBACK(onMap), &state);

  if (state.mode == "prespawn") {
    state.hidden = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", state.content, nullptr));
    g_object_ref_sink(state.hidden);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(state.hidden), "about:blank");
  } else if (state.mode == "start") {
    showPage(&state);
  }
  gtk_window_present(GTK_WINDOW(state.window));
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}
