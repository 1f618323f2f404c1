#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/main_queue.h"

namespace veranto::sim {

// A main queue on virtual time. Nothing runs until the test says so:
//
//   queue.advance(2.5);    // runs exactly the tasks due by then, in due order
//   queue.runUntilIdle();  // runs what is due now, including what that posts
//
// Tasks due at the same moment run in posting order. postFromAnyThread may be called
// from any thread; those tasks join the queue at the next pump.
class SimMainQueue final : public base::MainQueue {
 public:
  // `waitForBackground` is called before each pump so that work handed off to other
  // threads (serial queues, simulated system answers) has been posted.
  explicit SimMainQueue(std::function<void()> waitForBackground = nullptr);

  void post(base::Task task) override;
  base::TaskHandle postDelayed(double seconds, base::Task task) override;
  void postFromAnyThread(base::Task task) override;

  double now() const { return now_; }
  void advance(double seconds);
  void runUntilIdle();
  // Advances to the next due task and runs everything until the queue is empty, or until
  // `limitSeconds` of virtual time have passed.
  void runAll(double limitSeconds = 3600);

  std::size_t pendingCount() const;
  // Drops every task not yet run (the world's end): a task may hold what holds the queue.
  void discardPending();
  bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }

 private:
  struct Entry {
    double due;
    std::uint64_t sequence;
    base::Task task;
    base::TaskHandle handle;
  };
  void enqueue(double due, base::Task task, base::TaskHandle handle);
  void drainInbox();
  bool runNextDueBy(double limit);

  std::function<void()> waitForBackground_;
  std::thread::id mainThread_;
  double now_ = 0;
  std::uint64_t sequence_ = 0;
  std::vector<Entry> entries_;  // a min-heap on (due, sequence)
  mutable std::mutex inboxMutex_;
  std::vector<base::Task> inbox_;
};

}  // namespace veranto::sim
