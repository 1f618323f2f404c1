#pragma once

#include <filesystem>
#include <functional>

#include "platform/observation.h"

namespace veranto::gtk {

// What the user answered for each permission, and the location-services switch: the
// desktop's stand-in for the operating system's own record on a phone, kept apart from the
// app's defaults store (so the app's flags never hold it).
//
//   PermissionRecord record(PermissionRecord::defaultPath());  // .../veranto/permissions.json
//   record.setAnswer(DesktopPermission::camera, PermissionAnswer::granted);
//   Observation o = record.observe([] { ... });                // after every change
//
// The file is JSON, {"location": "granted", "camera": "denied", "locationServices": true},
// replaced atomically on every change; a missing or unreadable file means nothing has been
// answered and location services are on. An empty path keeps the record in memory only.
// Main thread only.
enum class DesktopPermission { location, camera, notifications };
enum class PermissionAnswer { undetermined, granted, denied };

class PermissionRecord {
 public:
  explicit PermissionRecord(std::filesystem::path path);

  // permissions.json in the app's configuration folder ($XDG_CONFIG_HOME/veranto).
  static std::filesystem::path defaultPath();

  PermissionAnswer answer(DesktopPermission kind) const;
  bool locationServicesEnabled() const { return locationServices_; }
  // Both save at once and tell the observers (nothing happens when nothing changes).
  void setAnswer(DesktopPermission kind, PermissionAnswer answer);
  void setLocationServicesEnabled(bool enabled);

  platform::Observation observe(std::function<void()> onChange);
  const std::filesystem::path& path() const { return path_; }

 private:
  void load();
  void save() const;

  std::filesystem::path path_;
  PermissionAnswer answers_[3] = {PermissionAnswer::undetermined, PermissionAnswer::undetermined,
                                  PermissionAnswer::undetermined};
  bool locationServices_ = true;
  platform::ObserverList<> observers_;
};

}  // namespace veranto::gtk
