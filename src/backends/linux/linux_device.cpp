/*
 * Answers questions about the computer from uname, sysfs and os-release, with a fixed or neutral
 * answer where a source gives nothing. The name and version getters each take one half of
 * systemRelease(). The battery getters each look the supply up again through battery(), so a level
 * and a state read one after the other can differ in their source if a supply goes away in
 * between.
 */
#include "backends/linux/linux_device.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

namespace veranto::linuxos {

std::array<char, 256> LinuxDevice::machineIdentifier() const {
  // Zero-filled, as is the struct below, so the bytes after the name are zeros.
  std::array<char, 256> machine{};
  utsname system{};
  uname(&system);
  static_assert(sizeof system.machine <= 256);
  std::memcpy(machine.data(), system.machine, sizeof system.machine);
  machine.back() = '\0';
  return machine;
}

std::string LinuxDevice::modelName() const {
  const auto product = readTrimmed(paths_.sys / "class/dmi/id/product_name");
  if (product && !product->empty()) return *product;
  return "Linux computer";
}

LinuxDevice::SystemRelease LinuxDevice::systemRelease() const {
  for (const auto& file : paths_.osRelease) {
    const auto text = readFile(file);
    // An unreadable file passes the turn to the next one; a readable file without VERSION_ID ends
    // the search and leads to the kernel release.
    if (!text) continue;
    const auto version = keyValue(*text, "VERSION_ID");
    if (version && !version->empty()) {
      // os-release(5): NAME defaults to "Linux".
      auto name = keyValue(*text, "NAME");
      return {name && !name->empty() ? *name : "Linux", *version};
    }
    break;  // os-release(5): the first file found is the one that counts
  }
  // A distribution without a version (a rolling release): the kernel's own.
  utsname system{};
  if (uname(&system) != 0) return {"Linux", {}};
  return {"Linux", system.release};
}

std::string LinuxDevice::systemName() const {
  return systemRelease().name;
}

std::string LinuxDevice::systemVersion() const {
  return systemRelease().version;
}

std::filesystem::path LinuxDevice::battery() const {
  std::vector<std::filesystem::path> supplies;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(paths_.sys / "class/power_supply", error))
    supplies.push_back(entry.path());
  // Directory order is unspecified; sorting makes BAT0 win over BAT1 on every call.
  std::sort(supplies.begin(), supplies.end());
  for (const auto& supply : supplies) {
    if (readTrimmed(supply / "type").value_or("") != "Battery") continue;
    // A wireless mouse or headset reports a battery of scope Device: not this computer's.
    if (readTrimmed(supply / "scope").value_or("") == "Device") continue;
    return supply;
  }
  return {};
}

float LinuxDevice::batteryLevel() const {
  const auto supply = battery();
  if (supply.empty()) return -1.0f;
  const auto capacity = readTrimmed(supply / "capacity").value_or("");
  // One to three digits pass, so stoi can neither throw nor overflow: "87" gives 0.87, "104" is
  // capped to 1.0, and "-5" gives -1.
  if (capacity.empty() || capacity.find_first_not_of("0123456789") != std::string::npos ||
      capacity.size() > 3)
    return -1.0f;
  return static_cast<float>(std::min(std::stoi(capacity), 100)) / 100.0f;
}

platform::BatteryState LinuxDevice::batteryState() const {
  const auto supply = battery();
  if (supply.empty()) return platform::BatteryState::unknown;
  const auto status = readTrimmed(supply / "status").value_or("");
  if (status == "Charging") return platform::BatteryState::charging;
  if (status == "Full") return platform::BatteryState::full;
  if (status == "Discharging") return platform::BatteryState::unplugged;
  return platform::BatteryState::unknown;  // "Not charging", "Unknown"
}

}  // namespace veranto::linuxos
