#pragma once

#include <chrono>

#include "base/clock.h"

namespace veranto::gtk {

// The real wall clock: seconds since 1970 from the system clock.
class WallClock final : public base::Clock {
 public:
  double now() const override {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
  }
};

}  // namespace veranto::gtk
