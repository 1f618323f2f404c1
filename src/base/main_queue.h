#pragma once

#include <functional>

#include "base/task_handle.h"

// Stands for: the main dispatch queue on the phone; the GLib main context on the desktop.

namespace veranto::base {

using Task = std::function<void()>;

// The application's main queue: every piece of state lives on the thread that runs it.
//
//   queue.post([] { ... });                        // a later turn of the loop
//   auto h = queue.postDelayed(0.35, [] { ... });  // cancellable
//   queue.postFromAnyThread([] { ... });           // the only thread-safe entry
class MainQueue {
 public:
  virtual ~MainQueue() = default;

  // Runs `task` on a later turn of the main loop, after the tasks already posted.
  virtual void post(Task task) = 0;
  // Runs `task` `seconds` from now unless the handle is cancelled first.
  virtual TaskHandle postDelayed(double seconds, Task task) = 0;
  // Like post(), callable from any thread.
  virtual void postFromAnyThread(Task task) = 0;
};

}  // namespace veranto::base
