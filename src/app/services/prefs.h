#pragma once

#include <string>

namespace veranto::app {

// The persistent flags, in the application's defaults store. Booleans only ever move
// from absent to true; nothing is removed or reset.
struct Prefs {
  static constexpr const char* kConsentGiven = "consent_given";
  static constexpr const char* kPermissionsDone = "permissions_done";
  static constexpr const char* kAskedNotifications = "asked_notifications";
  static constexpr const char* kAskedCamera = "asked_camera";
  static constexpr const char* kAskedLocation = "asked_location";
  static constexpr const char* kStoreLoaded = "store_loaded";
  static constexpr const char* kUpdateLastCheck = "update_last_check";  // seconds since 1970

  // Absent (or of another type) reads as false.
  static bool boolValue(const std::string& key);
  static void setBool(const std::string& key, bool value);
  // Absent (or of another type) reads as 0.
  static double doubleValue(const std::string& key);
  static void setDouble(const std::string& key, double value);
};

}  // namespace veranto::app
