#include "backends/webkit/js_value_conversion.h"

#include <glib.h>

#include <string>
#include <utility>

namespace veranto::webkit {
namespace {

using platform::ScriptValue;

struct Walk {
  int remaining = kMaxScriptValues;
};

// Frees what JavaScriptCore hands out.
struct Unref {
  JSCValue* value;
  ~Unref() {
    if (value) g_object_unref(value);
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
    char* text = jsc_value_to_string(value);
    ScriptValue result = ScriptValue::text(text ? text : "");
    g_free(text);
    return result;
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
    char* name = jsc_value_to_string(key.value);
    Unref property{jsc_value_object_get_property(value, name)};
    entries.emplace_back(
        name, property.value ? convert(property.value, depth + 1, walk) : ScriptValue::other());
    g_free(name);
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
