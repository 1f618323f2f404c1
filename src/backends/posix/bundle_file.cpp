/*
 * Turns a JSON object, from text or from a file, into a flat dictionary, with a problem text when
 * that fails. readBundle checks the path, loads the bytes and hands them to parse, which passes
 * the top-level members to dictionaryOf. parseBundle and readBundleFile go the same way but drop
 * the problem text, so their callers cannot tell a failure from an empty object.
 */
#include "backends/posix/bundle_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace veranto::posix {

namespace {
platform::InfoDictionary dictionaryOf(const nlohmann::json& document) {
  platform::InfoDictionary dictionary;
  for (const auto& [key, value] : document.items()) {
    if (value.is_string()) {
      dictionary.values[key] = value.get<std::string>();
    } else if (value.is_boolean()) {
      dictionary.values[key] = value.get<bool>();
    } else if (value.is_number_integer() && !value.is_number_unsigned()) {
      dictionary.values[key] = value.get<std::int64_t>();
    } else if (value.is_number_unsigned()) {
      // The parser stores integers without a minus sign as unsigned, so 45 comes this way and ends
      // as int64. 9223372036854775808 is one past the int64 maximum and becomes a double, which
      // can lose low digits at that size.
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
  return dictionary;
}

BundleRead parse(std::string_view json) {
  try {
    const auto document = nlohmann::json::parse(json);
    if (!document.is_object()) return {{}, "is not a JSON object"};
    return {dictionaryOf(document), std::nullopt};
  } catch (const nlohmann::json::parse_error& error) {
    return {{}, "is not valid JSON (at byte " + std::to_string(error.byte) + ")"};
  } catch (const std::exception&) {
    // Only an allocation failure can get here; the app then runs without a bundle.
    return {{}, "is too large to read"};
  }
}
}  // namespace

platform::InfoDictionary parseBundle(std::string_view json) {
  return parse(json).dictionary;
}

platform::InfoDictionary readBundleFile(const std::filesystem::path& path) {
  return readBundle(path).dictionary;
}

BundleRead readBundle(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // Tested before error, because status can set error for a missing path too, and the message
  // would then be the general one.
  if (status.type() == std::filesystem::file_type::not_found) return {{}, "does not exist"};
  if (error) return {{}, "cannot be read (" + error.message() + ")"};
  // A folder opens as a stream too, and only fails (by throwing) when read.
  if (std::filesystem::is_directory(status)) return {{}, "is a folder, not a file"};
  // Keeps out a FIFO, whose open would wait for a writer.
  if (!std::filesystem::is_regular_file(status)) return {{}, "is not a regular file"};
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {{}, std::string("cannot be read (") + std::strerror(errno) + ")"};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {{}, "cannot be read (an input error)"};
    return parse(text);
  } catch (const std::exception&) {
    return {{}, "cannot be read (an input error)"};
  }
}

}  // namespace veranto::posix
