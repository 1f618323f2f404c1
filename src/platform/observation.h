#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// Stands for: NSKeyValueObservation handles (a helper type of the web view port).

namespace veranto::platform {

// A registration of a callback with something that reports changes. invalidate() (or
// destroying the handle) ends it: no call starts afterwards. Outliving the observed
// object is harmless.
//
//   Observation observation = webView->observeURL([] { ... });
//   observation.invalidate();
class Observation {
 public:
  Observation() = default;
  explicit Observation(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Observation(Observation&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Observation& operator=(Observation&& other) noexcept {
    if (this != &other) {
      invalidate();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  Observation(const Observation&) = delete;
  Observation& operator=(const Observation&) = delete;
  ~Observation() { invalidate(); }

  void invalidate() {
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
  }
  bool isValid() const { return cancel_ != nullptr; }

 private:
  std::function<void()> cancel_;
};

// The callbacks registered for one kind of event, for implementations of the ports.
//
//   ObserverList<const LoadFailure&> failures;
//   Observation o = failures.add([](const LoadFailure& f) { ... });
//   failures.notify(failure);
//
// A callback may add or invalidate registrations while being called: notify() walks a
// snapshot and skips registrations ended meanwhile. Main thread only.
template <class... Args>
class ObserverList {
 public:
  Observation add(std::function<void(Args...)> callback) {
    const std::uint64_t id = state_->next++;
    state_->callbacks.emplace(id, std::move(callback));
    return Observation([weak = std::weak_ptr<State>(state_), id] {
      if (auto state = weak.lock()) state->callbacks.erase(id);
    });
  }

  void notify(Args... args) const {
    std::vector<std::uint64_t> ids;
    ids.reserve(state_->callbacks.size());
    for (const auto& entry : state_->callbacks)
      ids.push_back(entry.first);
    auto keepAlive = state_;
    for (auto id : ids) {
      auto it = keepAlive->callbacks.find(id);
      if (it == keepAlive->callbacks.end()) continue;
      auto callback = it->second;
      callback(args...);
    }
  }

  std::size_t size() const { return state_->callbacks.size(); }

 private:
  struct State {
    std::map<std::uint64_t, std::function<void(Args...)>> callbacks;
    std::uint64_t next = 1;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace veranto::platform
