// Bytes -> Url parsing and the accessors every classification reads.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto url = veranto::base::Url::parse(text);
  if (!url) return 0;
  // A parsed URL parses again to the same thing, and prints the same.
  auto again = veranto::base::Url::parse(url->string());
  if (!again || again->host() != url->host() || again->path() != url->path()) __builtin_trap();
  if (again->string() != url->string() || again->query() != url->query()) __builtin_trap();
  (void)url->queryItems();
  (void)veranto::base::toLower(url->host().value_or(""));
  return 0;
}
