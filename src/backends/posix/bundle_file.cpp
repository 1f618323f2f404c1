#include "backends/posix/bundle_file.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace veranto::posix {

platform::InfoDictionary parseBundle(std::string_view json) {
  platform::InfoDictionary dictionary;
  try {
    auto document = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return dictionary;
    for (const auto& [key, value] : document.items()) {
      if (value.is_string()) {
        dictionary.values[key] = value.get<std::string>();
      } else if (value.is_boolean()) {
        dictionary.values[key] = value.get<bool>();
      } else if (value.is_number_integer() && !value.is_number_unsigned()) {
        dictionary.values[key] = value.get<std::int64_t>();
      } else if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
          dictionary.values[key] = static_cast<std::int64_t>(u);
        } else {
          dictionary.values[key] = static_cast<double>(u);
        }
      } else if (value.is_number_float()) {
        dictionary.values[key] = value.get<double>();
      }
    }
  } catch (const std::exception&) {
    // Only an allocation failure can get here; the app then runs without a bundle.
    return {};
  }
  return dictionary;
}

platform::InfoDictionary readBundleFile(const std::filesystem::path& path) {
  // A folder opens as a stream too, and only fails (by throwing) when read.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {};
    return parseBundle(text);
  } catch (const std::exception&) {
    return {};  // an I/O error while reading
  }
}

}  // namespace veranto::posix
