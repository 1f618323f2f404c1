#pragma once

// Temporary folders and raw file access for the defaults-store tests.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/temporary_folder.h"

namespace veranto::posix::store_test {

inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The names in a folder (not recursive).
inline std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// How many temporary files of an unfinished replace the folder holds.
inline int temporaryFilesIn(const std::filesystem::path& folder) {
  int count = 0;
  for (const std::string& name : namesIn(folder)) {
    if (name.starts_with(".defaults.json.tmp-")) ++count;
  }
  return count;
}

}  // namespace veranto::posix::store_test
