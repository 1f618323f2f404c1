#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "base/main_queue.h"

namespace veranto::base {

// Hands a call made on any thread to the main queue: the returned callable may be called
// from any thread, and each call posts `body(arguments...)` to run on the main thread.
// With a weakly() body the receiver is looked up there, where it lives, so a completion
// that arrives after its receiver has gone does nothing.
//
//   http.send(request, onMain(platform.mainQueue,
//                              weakly(this, [](UpdateChecker& self, HttpReply reply) {
//                                self.handleReply(std::move(reply));
//                              })));
//
// Work that belongs on the calling thread (a parse) happens before the call:
//
//   [hop = onMain(queue, weakly(this, ...))](HttpReply reply) mutable { hop(parse(reply)); }
//
// The arguments are copied or moved into the task at the call; the body is copied into each
// task, so a handler may be called many times. Nothing is posted once a weakly() receiver
// has gone.
template <class F>
class MainHop {
 public:
  MainHop(std::shared_ptr<MainQueue> queue, F body)
      : queue_(std::move(queue)), body_(std::move(body)) {}

  template <class... Args>
  void operator()(Args&&... args) const {
    if constexpr (requires(const F& body) { body.expired(); }) {
      if (body_.expired()) return;
    }
    queue_->postFromAnyThread([body = body_, ... args = std::forward<Args>(args)]() mutable {
      body(std::move(args)...);
    });
  }

 private:
  std::shared_ptr<MainQueue> queue_;
  F body_;
};

template <class F>
auto onMain(std::shared_ptr<MainQueue> queue, F&& body) {
  return MainHop<std::decay_t<F>>(std::move(queue), std::forward<F>(body));
}

}  // namespace veranto::base
