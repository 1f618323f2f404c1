#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/serial_queue.h"

namespace veranto::posix {

// A serial queue on a worker thread of its own. Destruction runs what is queued, then
// joins the thread.
class ThreadSerialQueue final : public platform::SerialQueue {
 public:
  explicit ThreadSerialQueue(std::string label);
  ~ThreadSerialQueue() override;

  const std::string& label() const override { return label_; }
  void async(base::Task task) override;

  // Blocks until every task queued so far has run (for tests).
  void waitUntilIdle();

 private:
  void run();

  const std::string label_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<base::Task> tasks_;
  bool running_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace veranto::posix
