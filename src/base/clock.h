#pragma once

// Stands for: NSDate on the phone; the system wall clock on the desktop.

namespace veranto::base {

// Wall-clock time. Tests use a virtual clock that only moves when told to.
class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since 1 January 1970 (UTC).
  virtual double now() const = 0;
};

}  // namespace veranto::base
