#pragma once

#include <string>

#include "base/main_queue.h"

// Stands for: a serial dispatch queue on the phone; a worker thread on the desktop.

namespace veranto::platform {

// A serial background queue (a dispatch queue made from a label): tasks run one at a
// time, in order, off the main thread. Its tasks may touch no main-thread state; they
// hand results over with MainQueue::postFromAnyThread.
class SerialQueue {
 public:
  virtual ~SerialQueue() = default;
  virtual const std::string& label() const = 0;
  virtual void async(base::Task task) = 0;
};

}  // namespace veranto::platform
