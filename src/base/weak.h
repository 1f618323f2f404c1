#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace veranto::base {

// A callback bound to an owner held weakly: once the owner is gone, calling it does nothing.
// Made by weakly() below.
template <class T, class F>
class WeakCallback {
 public:
  WeakCallback(std::weak_ptr<T> owner, F body) : owner_(std::move(owner)), body_(std::move(body)) {}

  template <class... Args>
  void operator()(Args&&... args) {
    if (auto strong = owner_.lock()) body_(*strong, std::forward<Args>(args)...);
  }

  // Whether a call would do nothing. Safe on any thread; the answer may change at once.
  bool expired() const { return owner_.expired(); }

 private:
  std::weak_ptr<T> owner_;
  F body_;
};

// Binds a callback to an owner held weakly: once the owner is gone the callback
// does nothing. This is the one idiom for every delayed task, completion and
// observer that can outlive the object it acts on (onMain() in base/on_main.h carries
// it over from another thread).
//
//   queue.postDelayed(2.5, weakly(this, [](SplashViewController& self) { self.handOver(); }));
//   monitor.addObserver(weakly(this, [](OfflineViewController& self, bool online) { ... }));
template <class T, class F>
auto weakly(std::weak_ptr<T> owner, F&& body) {
  return WeakCallback<T, std::decay_t<F>>(std::move(owner), std::forward<F>(body));
}

template <class T, class F>
auto weakly(const std::shared_ptr<T>& owner, F&& body) {
  return weakly(std::weak_ptr<T>(owner), std::forward<F>(body));
}

// For objects that derive from std::enable_shared_from_this and are owned by a shared_ptr.
template <class T, class F>
requires requires(T* t) {
  t->weak_from_this();
}
auto weakly(T* self, F&& body) {
  auto base = self->weak_from_this().lock();
  std::weak_ptr<T> owner;
  if (base) owner = std::shared_ptr<T>(base, self);
  return weakly(std::move(owner), std::forward<F>(body));
}

}  // namespace veranto::base
