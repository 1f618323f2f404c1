#include "platform/script_value.h"

namespace veranto::platform {

ScriptValue ScriptValue::dictionary(Dictionary entries) {
  Dictionary unique;
  unique.reserve(entries.size());
  for (auto& entry : entries) {
    bool seen = false;
    for (const auto& kept : unique)
      seen = seen || kept.first == entry.first;
    if (!seen) unique.push_back(std::move(entry));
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
