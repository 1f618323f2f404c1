#pragma once

#include "backends/linux/system_paths.h"
#include "platform/device.h"

namespace veranto::linuxos {

// Device facts of a Linux computer: the kernel's machine name (uname), the DMI product
// name as the model ("Linux computer" without one), the distribution's NAME and
// VERSION_ID from os-release (else "Linux" and the kernel release), and the first system
// battery under /sys/class/power_supply.
// Everything is read afresh on each call.
class LinuxDevice final : public platform::Device {
 public:
  explicit LinuxDevice(SystemPaths paths = {}) : paths_(std::move(paths)) {}

  std::array<char, 256> machineIdentifier() const override;
  std::string modelName() const override;
  std::string systemName() const override;
  std::string systemVersion() const override;
  platform::DeviceKind kind() const override { return platform::DeviceKind::computer; }
  // The battery is always readable here: nothing to switch on.
  void setBatteryMonitoringEnabled(bool) override {}
  // Without a system battery: -1 and unknown.
  float batteryLevel() const override;
  platform::BatteryState batteryState() const override;

 private:
  struct SystemRelease {
    std::string name;
    std::string version;
  };
  // The name and version come from the same source, so they always belong together.
  SystemRelease systemRelease() const;
  // The first power supply of type Battery that powers the system, by name; empty if none.
  std::filesystem::path battery() const;

  const SystemPaths paths_;
};

}  // namespace veranto::linuxos
