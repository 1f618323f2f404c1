#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>

namespace veranto::base {

// A random (version 4) UUID.
class Uuid {
 public:
  static Uuid random();

  std::string toString() const;  // upper-case, 8-4-4-4-12
  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
  int version() const { return bytes_[6] >> 4; }

  // NOLINTNEXTLINE(modernize-use-nullptr): the defaulted <=> compares with a literal 0
  auto operator<=>(const Uuid&) const = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace veranto::base
