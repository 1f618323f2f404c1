/*
 * Runs tasks one at a time in the order queued: async appends under mutex_ and wakes run, which
 * loops on the worker thread.
 */
#include "backends/posix/thread_serial_queue.h"

namespace veranto::posix {

ThreadSerialQueue::ThreadSerialQueue(std::string label) : label_(std::move(label)) {
  worker_ = std::thread([this] { run(); });
}

ThreadSerialQueue::~ThreadSerialQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void ThreadSerialQueue::async(base::Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void ThreadSerialQueue::waitUntilIdle() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough, since run removes a task before calling it.
  idle_.wait(lock, [this] { return tasks_.empty() && !running_; });
}

void ThreadSerialQueue::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) {
      if (stopping_) return;
      continue;
    }
    base::Task task = std::move(tasks_.front());
    tasks_.pop_front();
    running_ = true;
    lock.unlock();
    task();
    // Destroys the captures while unlocked, so their destructors may call async, and before
    // waitUntilIdle can return.
    task = nullptr;
    lock.lock();
    running_ = false;
    if (tasks_.empty()) idle_.notify_all();
  }
}

}  // namespace veranto::posix
