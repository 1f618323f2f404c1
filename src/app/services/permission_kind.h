#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace veranto::app {

// The three permissions the onboarding asks for, in their fixed order. Every walk over
// the kinds (cards, progress strip, requests) uses allKinds(), and a kind's position in
// it equals its raw value.
//
//   for (PermissionKind kind : PermissionKind::allKinds()) card(kind.title(), kind.detail());
//   switch (kind) { case PermissionKind::camera: ... }
class PermissionKind {
 public:
  enum Value : int { location = 0, camera = 1, notifications = 2 };

  constexpr PermissionKind(Value value) : value_(value) {}  // NOLINT: implicit by design

  // 0, 1 and 2 make a kind; any other number none.
  static constexpr std::optional<PermissionKind> fromRawValue(int raw) {
    if (raw < location || raw > notifications) return std::nullopt;
    return PermissionKind(static_cast<Value>(raw));
  }
  static constexpr std::array<PermissionKind, 3> allKinds() {
    return {PermissionKind(location), PermissionKind(camera), PermissionKind(notifications)};
  }

  constexpr int rawValue() const { return value_; }
  constexpr operator Value() const { return value_; }  // NOLINT: for switch and ==

  // The card's heading ("Notifications") and explanation.
  std::string_view title() const;
  std::string_view detail() const;
  // The system symbol shown on the card.
  std::string_view symbolName() const;
  // The short label of the progress strip ("Alerts" for notifications).
  std::string_view stepLabel() const;

 private:
  Value value_;
};

}  // namespace veranto::app
