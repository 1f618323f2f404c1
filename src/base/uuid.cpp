/*
 * Makes version 4 UUIDs from a per-thread generator and prints them as upper-case hex.
 */
#include "base/uuid.h"

#include <random>

namespace veranto::base {

Uuid Uuid::random() {
  // Seeded once on each thread's first call, so threads share no generator state and need no lock.
  thread_local std::mt19937_64 engine{[] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }()};
  Uuid uuid;
  for (std::size_t i = 0; i < 16; i += 8) {
    std::uint64_t word = engine();
    for (std::size_t j = 0; j < 8; ++j)
      uuid.bytes_[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
  }
  // Keeps the low four bits: 0xAB becomes 0x4B.
  uuid.bytes_[6] = static_cast<std::uint8_t>((uuid.bytes_[6] & 0x0F) | 0x40);  // version 4
  uuid.bytes_[8] = static_cast<std::uint8_t>((uuid.bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return uuid;
}

std::string Uuid::toString() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    // 32 digits and four hyphens fill the 36 reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kDigits[bytes_[i] >> 4]);
    out.push_back(kDigits[bytes_[i] & 0x0F]);
  }
  return out;
}

}  // namespace veranto::base
