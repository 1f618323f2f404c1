#include "backends/gtk/glib_main_queue.h"

#include <cmath>
#include <limits>
#include <utility>

namespace veranto::gtk {

struct GlibMainQueue::Job {
  GlibMainQueue* queue;  // null for tasks posted from other threads
  GSource* source;
  base::Task task;
  std::shared_ptr<std::atomic<bool>> alive;
};

GlibMainQueue::GlibMainQueue(GMainContext* context)
    : context_(g_main_context_ref(context ? context : g_main_context_default())),
      alive_(std::make_shared<std::atomic<bool>>(true)) {}

GlibMainQueue::~GlibMainQueue() {
  alive_->store(false);
  std::unordered_set<GSource*> pending;
  pending.swap(pending_);
  for (GSource* source : pending)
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

GSource* GlibMainQueue::attach(GSource* source, base::Task task, bool tracked) {
  auto* job = new Job{tracked ? this : nullptr, source, std::move(task), alive_};
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, &GlibMainQueue::runJob, job, &GlibMainQueue::dropJob);
  if (tracked) pending_.insert(source);
  g_source_attach(source, context_);
  return source;
}

void GlibMainQueue::post(base::Task task) {
  GSource* source = g_idle_source_new();
  g_source_set_name(source, "veranto task");
  attach(source, std::move(task), true);
  g_source_unref(source);
}

base::TaskHandle GlibMainQueue::postDelayed(double seconds, base::Task task) {
  double ms = std::ceil(std::max(0.0, seconds) * timeScale_ * 1000.0);
  if (!(ms < static_cast<double>(std::numeric_limits<guint>::max()))) {
    ms = std::numeric_limits<guint>::max();  // also NaN: far in the future, never at once
  }
  GSource* source = g_timeout_source_new(static_cast<guint>(ms));
  g_source_set_name(source, "veranto delayed task");
  attach(source, std::move(task), true);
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
  attach(source, std::move(task), false);
  g_source_unref(source);
}

}  // namespace veranto::gtk
