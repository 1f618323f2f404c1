#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

// Stands for: NSNotificationCenter.defaultCenter (our own class, fed by the backend).

namespace veranto::platform {

// The application-did-become-active notification (the app returned to the foreground).
inline constexpr const char* kApplicationDidBecomeActive =
    "UIApplicationDidBecomeActiveNotification";

struct Notification {
  std::string name;
  std::any object;
};

// The default notification centre: named notifications with an object, delivered
// synchronously on the posting (main) thread to every observer of that name.
class NotificationCenter {
 public:
  using Token = std::uint64_t;
  using Callback = std::function<void(const Notification&)>;

  // `owner` groups registrations so that removeObserver(owner) drops them all.
  Token addObserver(const std::string& name, Callback callback, const void* owner = nullptr);
  void removeObserver(Token token);
  void removeObserver(const void* owner);
  void post(const std::string& name, std::any object = {});

  std::size_t observerCount(const std::string& name) const;

 private:
  struct Entry {
    std::string name;
    const void* owner;
    Callback callback;
  };
  std::map<Token, Entry> entries_;
  Token next_ = 1;
};

}  // namespace veranto::platform
