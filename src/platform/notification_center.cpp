/*
 * Registrations live in one map keyed by ever-increasing tokens, and post() calls the matching
 * ones synchronously, in the order they were added. Callbacks may change the map while a post is
 * under way.
 */
#include "platform/notification_center.h"

#include <vector>

namespace veranto::platform {

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name,
                                                          Callback callback, const void* owner) {
  Token token = next_++;
  entries_.emplace(token, Entry{name, owner, std::move(callback)});
  return token;
}

void NotificationCenter::removeObserver(Token token) {
  entries_.erase(token);
}

// Null is the default owner, so matching it would drop every registration made without one.
void NotificationCenter::removeObserver(const void* owner) {
  if (owner == nullptr) return;
  std::erase_if(entries_, [owner](const auto& item) { return item.second.owner == owner; });
}

void NotificationCenter::post(const std::string& name, std::any object) {
  Notification notification{name, std::move(object)};
  // Observers may add or remove registrations while being called: walk a snapshot and
  // skip registrations removed meanwhile.
  std::vector<Token> tokens;
  // An observer added during this post is not in the snapshot and first hears the next one.
  for (const auto& [token, entry] : entries_) {
    if (entry.name == name) tokens.push_back(token);
  }
  for (Token token : tokens) {
    auto it = entries_.find(token);
    if (it == entries_.end()) continue;
    // Called through a copy: an observer that removes itself would otherwise destroy the function
    // while it runs.
    Callback callback = it->second.callback;
    callback(notification);
  }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
  std::size_t count = 0;
  for (const auto& [token, entry] : entries_)
    count += entry.name == name ? 1 : 0;
  return count;
}

}  // namespace veranto::platform
