#pragma once

#include <optional>
#include <string>

// Stands for: NSUserDefaults on the phone; a JSON file under $XDG_CONFIG_HOME on the desktop.

namespace veranto::platform {

// The application's key-value defaults store (the phone's standard user defaults).
// A key holding a value of another type reads as absent. Values written survive the
// process and are seen by every later launch.
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual std::optional<bool> boolValue(const std::string& key) const = 0;
  virtual void setBool(const std::string& key, bool value) = 0;
  virtual std::optional<double> doubleValue(const std::string& key) const = 0;
  virtual void setDouble(const std::string& key, double value) = 0;
};

}  // namespace veranto::platform
