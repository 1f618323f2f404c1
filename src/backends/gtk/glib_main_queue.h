#pragma once

#include <glib.h>

#include <atomic>
#include <memory>
#include <unordered_map>

#include "base/main_queue.h"

namespace veranto::gtk {

// The main queue on a GLib main context (the default one: the context GTK runs).
// Each task is one GLib source at the default priority, so tasks run in posting order,
// each on a later iteration of the loop; a delayed task is a timeout source that a
// cancelled handle removes at once, so nothing wakes the loop for a cancelled task.
//
//   GlibMainQueue queue;                           // on the thread that runs the loop
//   auto h = queue.postDelayed(0.35, [] { ... });
//   h.cancel();                                    // the timeout source is gone
//   queue.postFromAnyThread([] { ... });           // from a worker thread
//
// Destroying the queue drops every task it still holds; tasks posted from other threads
// that arrive afterwards do nothing.
class GlibMainQueue final : public base::MainQueue {
 public:
  explicit GlibMainQueue(GMainContext* context = nullptr);
  ~GlibMainQueue() override;
  GlibMainQueue(const GlibMainQueue&) = delete;
  GlibMainQueue& operator=(const GlibMainQueue&) = delete;

  void post(base::Task task) override;
  base::TaskHandle postDelayed(double seconds, base::Task task) override;
  void postFromAnyThread(base::Task task) override;

  // Sources of this queue still waiting to run (main thread).
  std::size_t pendingCount() const { return pending_.size(); }

  // Delays last `scale` times as long (0 < scale <= 10): a development aid that runs the
  // app's timers (the splash, toasts, retries) faster for its own tests
  // (DesktopApp::setTimeScale, the automation script's time-scale). The delays still
  // waiting are timed again from when they were posted, as if posted under the new scale.
  void setTimeScale(double scale);

 private:
  struct Job;
  static gboolean runJob(gpointer data);
  static void dropJob(gpointer data);
  GSource* attach(GSource* source, Job* job);
  // When a delay of `seconds` posted at `postedAt` (monotonic microseconds) is due.
  gint64 dueTime(gint64 postedAt, double seconds) const;

  GMainContext* context_;
  std::shared_ptr<std::atomic<bool>> alive_;
  // Sources made by post() and postDelayed(), removed when the queue goes.
  std::unordered_map<GSource*, Job*> pending_;
  double timeScale_ = 1;
};

}  // namespace veranto::gtk
