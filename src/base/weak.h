#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace veranto::base {

// Binds a callback to an owner held weakly: once the owner is gone the callback
// does nothing. This is the one idiom for every delayed task, completion and
// observer that can outlive the object it acts on.
//
//   queue.postDelayed(2.5, weakly(this, [](SplashViewController& self) { self.handOver(); }));
//   monitor.addObserver(weakly(this, [](OfflineViewController& self, bool online) { ... }));
template <class T, class F>
auto weakly(std::weak_ptr<T> owner, F&& body) {
  return [owner = std::move(owner), body = std::forward<F>(body)](auto&&... args) mutable {
    if (auto strong = owner.lock()) body(*strong, std::forward<decltype(args)>(args)...);
  };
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
