#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

// Stands for: the main bundle's Info.plist on the phone; bundle.json on the desktop.

namespace veranto::platform {

// A typed value of the app bundle's information dictionary.
using InfoValue = std::variant<std::string, std::int64_t, double, bool>;

// The main bundle's information dictionary ("CFBundleShortVersionString",
// "CFBundleVersion", "StoreHost", ...). Values are typed: a caller asking for text gets
// none when the key holds a number.
struct InfoDictionary {
  std::map<std::string, InfoValue> values;

  const InfoValue* value(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
  }
  std::optional<std::string> string(const std::string& key) const {
    const InfoValue* v = value(key);
    if (v == nullptr) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(v)) return *text;
    return std::nullopt;
  }
};

}  // namespace veranto::platform
