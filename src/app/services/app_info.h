#pragma once

#include <string>

namespace veranto::app {

// Version, device and battery facts for display, computed afresh at every read.
//
//   AppInfo::version();     // "2.0"
//   AppInfo::deviceName();  // "iPhone 15 Pro", or the generic model name
//   AppInfo::battery();     // "80%", "100% (charging)", "Not available"
struct AppInfo {
  // "CFBundleShortVersionString" when it is text, else "2.0".
  static std::string version();
  // The marketing name of the machine identifier, or the device's generic model name for
  // an identifier the table lacks.
  static std::string deviceName();
  // Switches battery monitoring on (it stays on), then the level in whole percent, halves
  // away from zero, with " (charging)" while charging or full.
  static std::string battery();
};

}  // namespace veranto::app
