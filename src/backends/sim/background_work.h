#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/serial_queue.h"

namespace veranto::sim {

// Runs simulated system answers off the main thread, as the real services do, and lets the
// world wait until all of them have finished before it pumps the main queue. Every world's
// answers run on one worker thread, started on first use and kept for the process's life:
// a thread per answer, or per world, cost more than the answers, and one worker keeps their
// order (the order they were asked in) the same on every run. The worker is woken when the
// world waits, not at each answer: nothing but the world's wait looks at what they did.
class BackgroundWork {
 public:
  BackgroundWork() = default;
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
  ~BackgroundWork() { waitUntilIdle(); }

  // From any thread, an answer itself included.
  void run(std::function<void()> work) {
    Worker& w = worker();
    std::lock_guard lock(w.mutex);
    w.queue.push_back({this, std::move(work)});
    ++pending_;
  }

  // Returns when every answer, and every answer those posted in turn, has finished.
  void waitUntilIdle() {
    Worker& w = worker();
    std::unique_lock lock(w.mutex);
    if (pending_ == 0) return;
    w.wake.notify_one();
    w.idle.wait(lock, [this] { return pending_ == 0; });
  }

 private:
  struct Item {
    BackgroundWork* owner;
    std::function<void()> work;
  };
  struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Item> queue;
    std::thread thread;
  };

  // Never destroyed: a world may still wait while static objects go at exit.
  static Worker& worker() {
    static Worker* w = [] {
      auto* made = new Worker;
      made->thread = std::thread([made] { serve(*made); });
      return made;
    }();
    return *w;
  }

  static void serve(Worker& w) {
    std::unique_lock lock(w.mutex);
    while (true) {
      w.wake.wait(lock, [&w] { return !w.queue.empty(); });
      Item item = std::move(w.queue.front());
      w.queue.pop_front();
      lock.unlock();
      item.work();
      item.work = nullptr;  // what it captured goes before the world hears it is done
      lock.lock();
      if (--item.owner->pending_ == 0) w.idle.notify_all();
    }
  }

  std::size_t pending_ = 0;  // guarded by the worker's mutex
};

// A serial queue of the simulation: its tasks run in order on the background worker, so
// the world's wait covers them too.
class BackgroundSerialQueue final : public platform::SerialQueue {
 public:
  BackgroundSerialQueue(std::string label, BackgroundWork& work)
      : label_(std::move(label)), work_(work) {}
  const std::string& label() const override { return label_; }
  void async(base::Task task) override { work_.run(std::move(task)); }

 private:
  const std::string label_;
  BackgroundWork& work_;
};

}  // namespace veranto::sim
