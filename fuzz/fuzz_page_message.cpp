// Bytes -> a page message (a handler name and a value tree, as a page could post it) ->
// the action it asks for, or none. An action is only ever read from a message under
// "nuvoNative" whose body is a dictionary whose first "action" entry is exactly the text
// "openNetworkSettings"; every other message is dropped, and reading one never crashes.
//
// Input layout (every read past the end yields zeros, so any input decodes):
//   name   : a string (below)
//   body   : a value
//   value  : kind byte % 7 -> null | boolean (1 byte) | number (8 bytes, any bit pattern,
//            NaN included) | text (a string) | array (count byte % 16, then values) |
//            dictionary (count byte % 16, then string key + value pairs) | other
//   string : byte b; b >= 0x80 picks a token (the names and texts that matter and their
//            near misses), else b is a length and that many raw bytes follow.
// Trees stop at kMaxDepth levels and kMaxValues values (deeper containers decode as
// null), the bound the web view engine applies to what a page posts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/services/page_message.h"
#include "platform/script_value.h"

namespace {

using veranto::platform::ScriptValue;

constexpr int kMaxDepth = 64;
constexpr int kMaxValues = 4096;

constexpr std::string_view kTokens[] = {
    "nuvoNative",
    "action",
    "openNetworkSettings",
    "nuvonative",
    "NuvoNative",
    std::string_view("nuvoNative\0", 11),
    "nuvoNative ",
    "Action",
    "action ",
    std::string_view("action\0", 7),
    "OpenNetworkSettings",
    "openNetworkSettings ",
    " openNetworkSettings",
    std::string_view("openNetworkSettings\0", 20),
    "openNetworkSetting",
    "openSettings",
    "type",
    "",
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

  std::string string() {
    const std::uint8_t b = byte();
    if (b >= 0x80) return std::string(kTokens[(b - 0x80) % std::size(kTokens)]);
    std::string text;
    for (std::uint8_t i = 0; i < b && at_ < size_; ++i)
      text.push_back(static_cast<char>(byte()));
    return text;
  }

  double number() {
    std::uint8_t bytes[8];
    for (auto& b : bytes)
      b = byte();
    double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The decoded body, with what the oracle needs of its top level: the dictionary's entries
// as the page listed them, duplicates included.
struct Decoded {
  ScriptValue value;
  ScriptValue::Dictionary listedEntries;
};

class Decoder {
 public:
  explicit Decoder(Reader& reader) : reader_(reader) {}

  Decoded top() {
    Decoded decoded;
    decoded.value = value(0, &decoded.listedEntries);
    return decoded;
  }

 private:
  ScriptValue value(int depth, ScriptValue::Dictionary* listed = nullptr) {
    ++values_;
    switch (reader_.byte() % 7) {
      case 0:
        return ScriptValue::null();
      case 1:
        return ScriptValue::boolean(reader_.byte() & 1);
      case 2:
        return ScriptValue::number(reader_.number());
      case 3:
        return ScriptValue::text(reader_.string());
      case 4: {
        if (!roomFor(depth)) return ScriptValue::null();
        ScriptValue::Array items;
        const int count = reader_.byte() % 16;
        for (int i = 0; i < count && values_ < kMaxValues; ++i)
          items.push_back(value(depth + 1));
        return ScriptValue::array(std::move(items));
      }
      case 5: {
        if (!roomFor(depth)) return ScriptValue::null();
        ScriptValue::Dictionary entries;
        const int count = reader_.byte() % 16;
        for (int i = 0; i < count && values_ < kMaxValues; ++i) {
          std::string key = reader_.string();
          entries.emplace_back(std::move(key), value(depth + 1));
        }
        if (listed) *listed = entries;
        return ScriptValue::dictionary(std::move(entries));
      }
      default:
        return ScriptValue::other();
    }
  }

  bool roomFor(int depth) const { return depth < kMaxDepth && values_ < kMaxValues; }

  Reader& reader_;
  int values_ = 0;
};

// The rule, stated on the page's own listing: the first "action" entry counts.
bool shouldAccept(const std::string& name, const Decoded& body) {
  if (name != "nuvoNative" || !body.value.isDictionary()) return false;
  for (const auto& [key, value] : body.listedEntries) {
    if (key == "action") return value.isText() && value.textValue() == "openNetworkSettings";
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veranto;
  Reader reader(data, size);
  std::string name = reader.string();
  Decoder decoder(reader);
  Decoded body = decoder.top();
  const bool expected = shouldAccept(name, body);

  const platform::ScriptMessage message{name, body.value};
  const std::optional<app::PageAction> action = app::pageActionFor(message);
  if (action.has_value() != expected) __builtin_trap();
  if (action && *action != app::PageAction::openNetworkSettings) __builtin_trap();

  return 0;
}
