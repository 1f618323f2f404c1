#pragma once

#include <jsc/jsc.h>

#include <cstddef>

#include "platform/script_value.h"

namespace veranto::webkit {

// Converts a JavaScriptCore value (a script result, a posted message body) into the
// port's value type: objects become dictionaries with text keys in the page's key order,
// arrays arrays; undefined, functions, dates, buffers and big integers become `other`.
//
// A page chooses what it posts, so the walk is bounded: below kMaxScriptValueDepth levels
// and after kMaxScriptValues values in all (a cyclic or huge body) what remains is `other`;
// texts and keys share kMaxScriptValueBytes of UTF-8, and one that does not fit in what is
// left is `other` (a key: left out), measured but not copied.
inline constexpr int kMaxScriptValueDepth = 64;
inline constexpr int kMaxScriptValues = 10000;
inline constexpr std::size_t kMaxScriptValueBytes = 1 << 20;

platform::ScriptValue scriptValueFromJSC(JSCValue* value);

}  // namespace veranto::webkit
