#pragma once

#include <atomic>
#include <memory>

namespace veranto::base {

// A handle on a task posted to run later. Cancelling is idempotent and stops a run
// that has not started; cancelling after the run is harmless.
//
//   TaskHandle handle = queue.postDelayed(2.5, [] { ... });
//   handle.cancel();
class TaskHandle {
 public:
  TaskHandle() = default;

  static TaskHandle make() { return TaskHandle(std::make_shared<std::atomic<bool>>(false)); }

  void cancel() const {
    if (cancelled_) cancelled_->store(true);
  }
  bool isCancelled() const { return cancelled_ && cancelled_->load(); }
  // An empty handle refers to no task.
  bool isEmpty() const { return !cancelled_; }

 private:
  explicit TaskHandle(std::shared_ptr<std::atomic<bool>> flag) : cancelled_(std::move(flag)) {}
  std::shared_ptr<std::atomic<bool>> cancelled_;
};

}  // namespace veranto::base
