#include "backends/gtk/glib_main_queue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace veranto::gtk {

struct GlibMainQueue::Job {
  GlibMainQueue* queue;  // null for tasks posted from other threads
  GSource* source;
  base::Task task;
  std::shared_ptr<std::atomic<bool>> alive;
  // A delayed task's delay as posted, before the time scale, and when it was posted.
  double seconds = -1;
  gint64 postedAt = 0;
};

namespace {
// A delayed task's source: dispatched once its ready time has come (set and moved by the
// queue), calling its callback.
gboolean dispatchDelayed(GSource*, GSourceFunc callback, gpointer data) {
  return callback != nullptr ? callback(data) : G_SOURCE_REMOVE;
}
GSourceFuncs delayedFuncs = {nullptr, nullptr, dispatchDelayed, nullptr, nullptr, nullptr};
}  // namespace

GlibMainQueue::GlibMainQueue(GMainContext* context)
    : context_(g_main_context_ref(context ? context : g_main_context_default())),
      alive_(std::make_shared<std::atomic<bool>>(true)) {}

GlibMainQueue::~GlibMainQueue() {
  alive_->store(false);
  std::unordered_map<GSource*, Job*> pending;
  pending.swap(pending_);
  for (const auto& [source, job] : pending)
    g_source_destroy(source);
  g_main_context_unref(context_);
}

gboolean GlibMainQueue::runJob(gpointer data) {
  auto* job = static_cast<Job*>(data);
  if (job->alive->load() && job->task) {
    // The task may post, cancel or even destroy the queue: run a moved-out copy.
    base::Task task = std::move(job->task);
    task();
  }
  return G_SOURCE_REMOVE;
}

void GlibMainQueue::dropJob(gpointer data) {
  auto* job = static_cast<Job*>(data);
  if (job->queue != nullptr && job->alive->load()) job->queue->pending_.erase(job->source);
  delete job;
}

GSource* GlibMainQueue::attach(GSource* source, Job* job) {
  job->source = source;
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, &GlibMainQueue::runJob, job, &GlibMainQueue::dropJob);
  if (job->queue != nullptr) pending_.emplace(source, job);
  g_source_attach(source, context_);
  return source;
}

gint64 GlibMainQueue::dueTime(gint64 postedAt, double seconds) const {
  double ms = std::ceil(seconds * timeScale_ * 1000.0);
  if (!(ms < static_cast<double>(std::numeric_limits<guint>::max()))) {
    ms = std::numeric_limits<guint>::max();  // also NaN: far in the future, never at once
  }
  return postedAt + static_cast<gint64>(ms) * 1000;
}

void GlibMainQueue::setTimeScale(double scale) {
  timeScale_ = scale;
  for (const auto& [source, job] : pending_) {
    if (job->seconds >= 0) g_source_set_ready_time(source, dueTime(job->postedAt, job->seconds));
  }
}

void GlibMainQueue::post(base::Task task) {
  GSource* source = g_idle_source_new();
  g_source_set_name(source, "veranto task");
  attach(source, new Job{this, nullptr, std::move(task), alive_});
  g_source_unref(source);
}

base::TaskHandle GlibMainQueue::postDelayed(double seconds, base::Task task) {
  auto* job = new Job{this, nullptr, std::move(task), alive_};
  job->seconds = std::max(0.0, seconds);
  job->postedAt = g_get_monotonic_time();
  GSource* source = g_source_new(&delayedFuncs, sizeof(GSource));
  g_source_set_ready_time(source, dueTime(job->postedAt, job->seconds));
  g_source_set_name(source, "veranto delayed task");
  attach(source, job);
  // The handle keeps the source's memory alive (not the task) so that cancel() can remove
  // it whether or not it has run; removing a source twice is harmless.
  std::shared_ptr<GSource> held(source, &g_source_unref);
  return base::TaskHandle::make([held] { g_source_destroy(held.get()); });
}

void GlibMainQueue::postFromAnyThread(base::Task task) {
  // g_source_attach is thread-safe and wakes the context; the idle source runs on the
  // thread that iterates it, after the sources attached before it.
  GSource* source = g_idle_source_new();
  g_source_set_name(source, "veranto task from another thread");
  attach(source, new Job{nullptr, nullptr, std::move(task), alive_});
  g_source_unref(source);
}

}  // namespace veranto::gtk
