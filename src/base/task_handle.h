#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace veranto::base {

// A handle on a task posted to run later. Cancelling is idempotent and stops a run
// that has not started; cancelling after the run is harmless.
//
//   TaskHandle handle = queue.postDelayed(2.5, [] { ... });
//   handle.cancel();
//
// A queue may pass `onCancel` to drop the pending task at once (a real timer is removed
// instead of waking the loop for nothing); it runs at most once, on the first cancel().
class TaskHandle {
 public:
  TaskHandle() = default;

  static TaskHandle make(std::function<void()> onCancel = nullptr) {
    return TaskHandle(std::make_shared<State>(std::move(onCancel)));
  }

  void cancel() const {
    if (state_ && !state_->cancelled.exchange(true) && state_->onCancel) state_->onCancel();
  }
  bool isCancelled() const { return state_ && state_->cancelled.load(); }
  // An empty handle refers to no task.
  bool isEmpty() const { return !state_; }

 private:
  struct State {
    explicit State(std::function<void()> hook) : onCancel(std::move(hook)) {}
    std::atomic<bool> cancelled{false};
    const std::function<void()> onCancel;
  };
  explicit TaskHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace veranto::base
