#include "platform/script_value.h"

#include <unordered_set>

namespace veranto::platform {

ScriptValue ScriptValue::dictionary(Dictionary entries) {
  // A page decides how many keys it posts: finding the duplicates takes time in
  // proportion to the keys, not to their square.
  Dictionary unique;
  unique.reserve(entries.size());
  // Views of the kept keys; `unique` never grows past its reservation, so they stay valid.
  std::unordered_set<std::string_view> seen;
  seen.reserve(entries.size());
  for (auto& entry : entries) {
    if (seen.count(entry.first) != 0) continue;
    unique.push_back(std::move(entry));
    seen.insert(unique.back().first);
  }
  return ScriptValue(Kind::dictionary, std::move(unique));
}

const std::string& ScriptValue::textValue() const {
  static const std::string empty;
  return isText() ? std::get<std::string>(data_) : empty;
}

const ScriptValue::Array& ScriptValue::arrayValue() const {
  static const Array empty;
  return isArray() ? std::get<Array>(data_) : empty;
}

const ScriptValue::Dictionary& ScriptValue::dictionaryValue() const {
  static const Dictionary empty;
  return isDictionary() ? std::get<Dictionary>(data_) : empty;
}

const ScriptValue* ScriptValue::find(std::string_view key) const {
  if (!isDictionary()) return nullptr;
  for (const auto& [name, value] : std::get<Dictionary>(data_)) {
    if (name == key) return &value;
  }
  return nullptr;
}

}  // namespace veranto::platform
