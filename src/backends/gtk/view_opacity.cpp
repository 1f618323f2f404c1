/*
 * Fades a widget with a tick callback that interpolates between two opacities kept in its
 * ViewWidgetState. Starting a fade fills in that state, and each frame reads it until the duration
 * has passed.
 */
#include "backends/gtk/view_opacity.h"

#include <algorithm>

#include "backends/gtk/view_widget_state.h"

namespace veranto::gtk {
namespace {

gboolean opacityTick(GtkWidget* widget, GdkFrameClock* clock, gpointer) {
  ViewWidgetState* state = stateOf(widget);
  if (state == nullptr) return G_SOURCE_REMOVE;
  const gint64 now = gdk_frame_clock_get_frame_time(clock);
  if (state->start < 0) state->start = now;
  // Frame time is in microseconds: 50,000 into a 0.2 s fade gives t = 0.25, eased to about 0.156.
  const double t = state->duration > 0 ? (now - state->start) / (state->duration * 1e6) : 1.0;
  const double p = std::clamp(t, 0.0, 1.0);
  const double eased = p * p * (3 - 2 * p);  // ease in and out
  gtk_widget_set_opacity(widget,
                         state->fromOpacity + (state->toOpacity - state->fromOpacity) * eased);
  if (p >= 1.0) {
    // The return value drops the callback, so its id must be cleared or the next fade would add
    // none.
    state->tick = 0;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

void stopOpacityAnimation(GtkWidget* widget, ViewWidgetState& state) {
  if (state.tick != 0) gtk_widget_remove_tick_callback(widget, state.tick);
  state.tick = 0;
}

void applyOpacity(GtkWidget* widget, ViewWidgetState& state, double target, bool animate,
                  double duration) {
  if (!animate || duration <= 0 || !gtk_widget_get_mapped(widget)) {
    stopOpacityAnimation(widget, state);
    gtk_widget_set_opacity(widget, target);
    return;
  }
  // A running fade turns towards the new target from the opacity it has reached, keeping its
  // callback; -1 makes the next tick the new start.
  state.fromOpacity = gtk_widget_get_opacity(widget);
  state.toOpacity = target;
  state.duration = duration;
  state.start = -1;
  if (state.tick == 0)
    state.tick = gtk_widget_add_tick_callback(widget, opacityTick, nullptr, nullptr);
}

}  // namespace veranto::gtk
