#include "backends/webkit/js_value_conversion.h"

#include <glib.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace veranto::webkit {
namespace {

using platform::ScriptValue;

// Frees what JavaScriptCore hands out.
struct Unref {
  JSCValue* value;
  ~Unref() {
    if (value) g_object_unref(value);
  }
};

struct Walk {
  int remaining = kMaxScriptValues;
  std::size_t bytesLeft = kMaxScriptValueBytes;
  Unref lengthOf{nullptr};  // a page-independent function that reads a text's length

  // The text of a string value, or none when it does not fit in what is left.
  std::optional<std::string> text(JSCValue* value) {
    // Each UTF-16 unit is at least one byte of UTF-8: a text longer than what is left is
    // refused before it is copied.
    if (units(value) > static_cast<double>(bytesLeft)) return std::nullopt;
    char* copied = jsc_value_to_string(value);
    std::string result = copied ? copied : "";
    g_free(copied);
    if (result.size() > bytesLeft) {
      bytesLeft = 0;  // the copy, at most three bytes a unit, used the rest up
      return std::nullopt;
    }
    bytesLeft -= result.size();
    return result;
  }

 private:
  // The text's length in UTF-16 units; infinity when it cannot be read.
  double units(JSCValue* value) {
    JSCContext* context = jsc_value_get_context(value);
    if (!lengthOf.value) {
      lengthOf.value = jsc_context_evaluate(context, "(function (s) { return s.length; })", -1);
    }
    Unref length{lengthOf.value && jsc_value_is_function(lengthOf.value)
                     ? jsc_value_function_call(lengthOf.value, JSC_TYPE_VALUE, value, G_TYPE_NONE)
                     : nullptr};
    if (!length.value || !jsc_value_is_number(length.value)) {
      jsc_context_clear_exception(context);
      return HUGE_VAL;
    }
    return jsc_value_to_double(length.value);
  }
};

// What WebKit hands over has been through its own serialisation: maps, sets, errors and
// regular expressions already arrive as plain objects, dates as dates.
bool hasNoNativeCounterpart(JSCValue* value) {
  return jsc_value_is_function(value) || jsc_value_is_array_buffer(value) ||
         jsc_value_is_typed_array(value) || jsc_value_object_is_instance_of(value, "Date");
}

ScriptValue convert(JSCValue* value, int depth, Walk& walk) {
  if (walk.remaining <= 0) return ScriptValue::other();
  --walk.remaining;
  if (jsc_value_is_null(value)) return ScriptValue::null();
  if (jsc_value_is_undefined(value)) return ScriptValue::other();
  if (jsc_value_is_boolean(value)) return ScriptValue::boolean(jsc_value_to_boolean(value));
  if (jsc_value_is_number(value)) return ScriptValue::number(jsc_value_to_double(value));
  if (jsc_value_is_string(value)) {
    auto text = walk.text(value);
    return text ? ScriptValue::text(std::move(*text)) : ScriptValue::other();
  }
  if (!jsc_value_is_object(value) || hasNoNativeCounterpart(value)) return ScriptValue::other();
  if (depth >= kMaxScriptValueDepth) return ScriptValue::other();

  if (jsc_value_is_array(value)) {
    Unref length{jsc_value_object_get_property(value, "length")};
    double count =
        length.value && jsc_value_is_number(length.value) ? jsc_value_to_double(length.value) : 0;
    ScriptValue::Array items;
    for (guint index = 0; index < count && walk.remaining > 0; ++index) {
      Unref item{jsc_value_object_get_property_at_index(value, index)};
      items.push_back(item.value ? convert(item.value, depth + 1, walk) : ScriptValue::other());
    }
    return ScriptValue::array(std::move(items));
  }

  // Object.keys: the object's own enumerable keys in the page's order.
  ScriptValue::Dictionary entries;
  JSCContext* context = jsc_value_get_context(value);
  Unref objectConstructor{jsc_context_get_value(context, "Object")};
  Unref keys{objectConstructor.value
                 ? jsc_value_object_invoke_method(objectConstructor.value, "keys", JSC_TYPE_VALUE,
                                                  value, G_TYPE_NONE)
                 : nullptr};
  if (!keys.value || !jsc_value_is_array(keys.value)) {
    jsc_context_clear_exception(context);
    return ScriptValue::other();
  }
  Unref keyCount{jsc_value_object_get_property(keys.value, "length")};
  const double count = keyCount.value && jsc_value_is_number(keyCount.value)
                           ? jsc_value_to_double(keyCount.value)
                           : 0;
  for (guint index = 0; index < count && walk.remaining > 0; ++index) {
    Unref key{jsc_value_object_get_property_at_index(keys.value, index)};
    if (!key.value || !jsc_value_is_string(key.value)) continue;
    auto name = walk.text(key.value);
    if (!name) continue;
    Unref property{jsc_value_object_get_property(value, name->c_str())};
    ScriptValue item =
        property.value ? convert(property.value, depth + 1, walk) : ScriptValue::other();
    entries.emplace_back(std::move(*name), std::move(item));
  }
  return ScriptValue::dictionary(std::move(entries));
}

}  // namespace

platform::ScriptValue scriptValueFromJSC(JSCValue* value) {
  if (!value) return ScriptValue::other();
  Walk walk;
  return convert(value, 0, walk);
}

}  // namespace veranto::webkit
