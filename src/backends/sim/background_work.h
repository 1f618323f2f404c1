#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace veranto::sim {

// Runs simulated system answers on threads of their own, as the real services do, and
// lets the world wait until all of them have finished before it pumps the main queue.
class BackgroundWork {
 public:
  ~BackgroundWork() { waitUntilIdle(); }
  void run(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    threads_.emplace_back(std::move(work));
  }
  void waitUntilIdle() {
    while (true) {
      std::vector<std::thread> finishing;
      {
        std::lock_guard lock(mutex_);
        finishing.swap(threads_);
      }
      if (finishing.empty()) return;
      for (auto& t : finishing)
        t.join();
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

}  // namespace veranto::sim
