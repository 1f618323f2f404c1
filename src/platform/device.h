#pragma once

#include <array>
#include <string>

// Stands for: UIDevice and uname() on the phone; uname(), DMI, os-release and sysfs on Linux.

namespace veranto::platform {

enum class BatteryState { unknown, unplugged, charging, full };

// What kind of device the app runs on, as its texts name it ("THIS PHONE").
enum class DeviceKind { phone, computer };

// Facts about the device (UIDevice and the kernel's system information record).
class Device {
 public:
  virtual ~Device() = default;
  // The 256-byte machine field of the system information record (uname), filled by the
  // kernel; unused bytes are zero.
  virtual std::array<char, 256> machineIdentifier() const = 0;
  // The generic model name ("iPhone", "Linux computer").
  virtual std::string modelName() const = 0;
  // The operating system's name as its users know it ("iOS", "Debian GNU/Linux").
  virtual std::string systemName() const = 0;
  // The operating system's version string ("17.4"); may be empty.
  virtual std::string systemVersion() const = 0;
  virtual DeviceKind kind() const = 0;
  virtual void setBatteryMonitoringEnabled(bool enabled) = 0;
  // 0...1, negative when the level cannot be read.
  virtual float batteryLevel() const = 0;
  virtual BatteryState batteryState() const = 0;
};

}  // namespace veranto::platform
