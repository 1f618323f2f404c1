#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// Stands for: the values WKWebView and WebKitGTK hand across the script boundary.

namespace veranto::platform {

// A value crossing between a web page's script world and native code: what a script
// evaluation returns and what a page posts to a script message handler.
//
//   ScriptValue body = ScriptValue::dictionary({{"action", ScriptValue::text("open")}});
//   if (const auto* action = body.find("action"); action && action->isText()) ...
//
// Objects arrive as dictionaries with text keys (in the page's key order), arrays as arrays;
// values with no native counterpart (functions, dates, symbols, ...) arrive as `other`.
class ScriptValue {
 public:
  enum class Kind { null, boolean, number, text, array, dictionary, other };
  using Array = std::vector<ScriptValue>;
  using Entry = std::pair<std::string, ScriptValue>;
  using Dictionary = std::vector<Entry>;

  ScriptValue() = default;  // null

  static ScriptValue null() { return ScriptValue(); }
  static ScriptValue boolean(bool value) { return ScriptValue(Kind::boolean, value); }
  static ScriptValue number(double value) { return ScriptValue(Kind::number, value); }
  static ScriptValue text(std::string value) { return ScriptValue(Kind::text, std::move(value)); }
  static ScriptValue array(Array items) { return ScriptValue(Kind::array, std::move(items)); }
  // Later entries with a key already present are dropped: a script object has each key once.
  static ScriptValue dictionary(Dictionary entries);
  static ScriptValue other() { return ScriptValue(Kind::other, std::monostate{}); }

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::null; }
  bool isBoolean() const { return kind_ == Kind::boolean; }
  bool isNumber() const { return kind_ == Kind::number; }
  bool isText() const { return kind_ == Kind::text; }
  bool isArray() const { return kind_ == Kind::array; }
  bool isDictionary() const { return kind_ == Kind::dictionary; }

  // The payload; the fallback when the value is of another kind.
  bool booleanValue() const { return isBoolean() ? std::get<bool>(data_) : false; }
  double numberValue() const { return isNumber() ? std::get<double>(data_) : 0; }
  const std::string& textValue() const;
  const Array& arrayValue() const;
  const Dictionary& dictionaryValue() const;

  // The entry under `key` of a dictionary; null for a missing key or a non-dictionary.
  const ScriptValue* find(std::string_view key) const;

  bool operator==(const ScriptValue& other) const {
    return kind_ == other.kind_ && data_ == other.data_;
  }

 private:
  using Data = std::variant<std::monostate, bool, double, std::string, Array, Dictionary>;
  ScriptValue(Kind kind, Data data) : kind_(kind), data_(std::move(data)) {}

  Kind kind_ = Kind::null;
  Data data_;
};

}  // namespace veranto::platform
