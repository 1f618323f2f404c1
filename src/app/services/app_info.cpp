#include "app/services/app_info.h"

#include <cmath>
#include <map>

#include "platform/platform.h"

namespace veranto::app {
namespace {

// Built once, on first use; function-local statics are initialised exactly once.
const std::map<std::string, std::string>& deviceNames() {
  static const std::map<std::string, std::string> names = {
      {"iPhone10,1", "iPhone 8"},
      {"iPhone10,4", "iPhone 8"},
      {"iPhone10,2", "iPhone 8 Plus"},
      {"iPhone10,5", "iPhone 8 Plus"},
      {"iPhone10,3", "iPhone X"},
      {"iPhone10,6", "iPhone X"},
      {"iPhone11,2", "iPhone XS"},
      {"iPhone11,4", "iPhone XS Max"},
      {"iPhone11,6", "iPhone XS Max"},
      {"iPhone11,8", "iPhone XR"},
      {"iPhone12,1", "iPhone 11"},
      {"iPhone12,3", "iPhone 11 Pro"},
      {"iPhone12,5", "iPhone 11 Pro Max"},
      {"iPhone12,8", "iPhone SE (2nd generation)"},
      {"iPhone13,1", "iPhone 12 mini"},
      {"iPhone13,2", "iPhone 12"},
      {"iPhone13,3", "iPhone 12 Pro"},
      {"iPhone13,4", "iPhone 12 Pro Max"},
      {"iPhone14,4", "iPhone 13 mini"},
      {"iPhone14,5", "iPhone 13"},
      {"iPhone14,2", "iPhone 13 Pro"},
      {"iPhone14,3", "iPhone 13 Pro Max"},
      {"iPhone14,6", "iPhone SE (3rd generation)"},
      {"iPhone14,7", "iPhone 14"},
      {"iPhone14,8", "iPhone 14 Plus"},
      {"iPhone15,2", "iPhone 14 Pro"},
      {"iPhone15,3", "iPhone 14 Pro Max"},
      {"iPhone15,4", "iPhone 15"},
      {"iPhone15,5", "iPhone 15 Plus"},
      {"iPhone16,1", "iPhone 15 Pro"},
      {"iPhone16,2", "iPhone 15 Pro Max"},
      {"iPhone17,3", "iPhone 16"},
      {"iPhone17,4", "iPhone 16 Plus"},
      {"iPhone17,1", "iPhone 16 Pro"},
      {"iPhone17,2", "iPhone 16 Pro Max"},
      {"iPhone17,5", "iPhone 16e"},
      {"iPhone18,3", "iPhone 17"},
      {"iPhone18,4", "iPhone Air"},
      {"iPhone18,1", "iPhone 17 Pro"},
      {"iPhone18,2", "iPhone 17 Pro Max"},
  };
  return names;
}

}  // namespace

std::string AppInfo::version() {
  const auto& bundle = platform::Platform::current().bundle;
  if (bundle) {
    if (auto text = bundle->string("CFBundleShortVersionString")) return *text;
  }
  return "2.0";
}

std::string AppInfo::deviceName() {
  auto& device = *platform::Platform::current().device;
  const std::array<char, 256> machine = device.machineIdentifier();
  // Every non-zero byte counts, also those after a zero: the field is read whole.
  std::string identifier;
  for (char byte : machine) {
    if (byte != '\0') identifier.push_back(byte);
  }
  const auto& names = deviceNames();
  auto it = names.find(identifier);
  if (it != names.end()) return it->second;
  return device.modelName();
}

std::string AppInfo::battery() {
  auto& device = *platform::Platform::current().device;
  device.setBatteryMonitoringEnabled(true);
  const float level = device.batteryLevel();
  // Not a number fails the comparison too; an infinite level has no percentage either.
  if (!(level >= 0) || !std::isfinite(level)) return "Not available";
  // The level is a single-precision fraction; scaling it in that precision keeps
  // 0.125 at exactly 12.5, which then rounds away from zero.
  const long percent = std::lround(level * 100.0f);
  const auto state = device.batteryState();
  const bool charging =
      state == platform::BatteryState::charging || state == platform::BatteryState::full;
  return std::to_string(percent) + "%" + (charging ? " (charging)" : "");
}

}  // namespace veranto::app
