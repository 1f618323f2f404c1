#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/info_dictionary.h"

namespace veranto::posix {

// The app's bundle.json: a JSON object shipped beside the executable, the desktop's
// counterpart of the phone bundle's information dictionary.
//
//   {
//     "CFBundleShortVersionString": "2.0",
//     "CFBundleVersion": "45",
//     "StoreHost": "shop.veranto.example"
//   }
//
// A loopback store host ("localhost", "127.0.0.1") may add the development keys
// "StorePort" (a number) and "StoreScheme" ("http"), which the app reads only for such a host.
//
// Values keep their JSON type: text, integral numbers (int64), other numbers (double) and
// booleans; null, arrays and objects are left out. A missing, unreadable or malformed
// file, or one whose top level is not an object, gives an empty dictionary.
platform::InfoDictionary parseBundle(std::string_view json);
platform::InfoDictionary readBundleFile(const std::filesystem::path& path);

// The same, and what is wrong with the file when it gives no dictionary, for the message
// that names it: "does not exist", "is a folder, not a file", "cannot be read (...)", "is
// not valid JSON (...)", "is not a JSON object". None when the file was read.
struct BundleRead {
  platform::InfoDictionary dictionary;
  std::optional<std::string> problem;
};
BundleRead readBundle(const std::filesystem::path& path);

}  // namespace veranto::posix
