#include "backends/sim/sim_main_queue.h"

#include <algorithm>

namespace veranto::sim {
namespace {
struct Later {
  template <class E>
  bool operator()(const E& a, const E& b) const {
    if (a.due != b.due) return a.due > b.due;
    return a.sequence > b.sequence;
  }
};
}  // namespace

SimMainQueue::SimMainQueue(std::function<void()> waitForBackground)
    : waitForBackground_(std::move(waitForBackground)), mainThread_(std::this_thread::get_id()) {}

void SimMainQueue::enqueue(double due, base::Task task, base::TaskHandle handle) {
  entries_.push_back(Entry{due, sequence_++, std::move(task), std::move(handle)});
  std::push_heap(entries_.begin(), entries_.end(), Later{});
}

void SimMainQueue::post(base::Task task) {
  enqueue(now_, std::move(task), {});
}

base::TaskHandle SimMainQueue::postDelayed(double seconds, base::Task task) {
  auto handle = base::TaskHandle::make();
  enqueue(now_ + std::max(0.0, seconds), std::move(task), handle);
  return handle;
}

void SimMainQueue::postFromAnyThread(base::Task task) {
  std::lock_guard lock(inboxMutex_);
  inbox_.push_back(std::move(task));
}

void SimMainQueue::drainInbox() {
  if (waitForBackground_) waitForBackground_();
  std::vector<base::Task> arrived;
  {
    std::lock_guard lock(inboxMutex_);
    arrived.swap(inbox_);
  }
  for (auto& task : arrived)
    enqueue(now_, std::move(task), {});
}

bool SimMainQueue::runNextDueBy(double limit) {
  drainInbox();
  // Due times and targets are sums of decimal delays: one that rounding puts a hair
  // past the target still counts as due by it (34.06 + 0.6 against 34.06 + 0.599 + 0.001).
  constexpr double kTolerance = 1e-9;
  if (entries_.empty() || entries_.front().due > limit + kTolerance) return false;
  std::pop_heap(entries_.begin(), entries_.end(), Later{});
  Entry entry = std::move(entries_.back());
  entries_.pop_back();
  now_ = std::max(now_, entry.due);
  if (!entry.handle.isCancelled()) entry.task();
  return true;
}

void SimMainQueue::advance(double seconds) {
  // Sum in one step so that advance(0.1) ten times lands where advance(1.0) does, give
  // or take rounding, and never past a due time by accident.
  const double target = now_ + std::max(0.0, seconds);
  while (runNextDueBy(target)) {
  }
  now_ = std::max(now_, target);
}

void SimMainQueue::runUntilIdle() {
  while (runNextDueBy(now_)) {
  }
}

void SimMainQueue::runAll(double limitSeconds) {
  const double limit = now_ + limitSeconds;
  while (runNextDueBy(limit)) {
  }
}

std::size_t SimMainQueue::pendingCount() const {
  std::size_t count = 0;
  for (const auto& e : entries_)
    count += e.handle.isCancelled() ? 0 : 1;
  std::lock_guard lock(inboxMutex_);
  return count + inbox_.size();
}

void SimMainQueue::discardPending() {
  std::vector<Entry> entries;
  entries.swap(entries_);
  std::vector<base::Task> inbox;
  {
    std::lock_guard lock(inboxMutex_);
    inbox.swap(inbox_);
  }
  // Destroyed here, outside the lock; a task's captures may post nothing any more.
}

}  // namespace veranto::sim
