#pragma once

// A fresh folder under $TMPDIR (or /tmp), or under a parent given, for one test, removed
// with its content when the object goes.
//
//   testsupport::TemporaryFolder dir("veranto-store");
//   std::ofstream(dir / "defaults.json") << "{}";
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace veranto::testsupport {

class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& prefix = "veranto-test",
                           const std::filesystem::path& parent = {}) {
    std::string pattern =
        ((parent.empty() ? std::filesystem::temp_directory_path() : parent) / (prefix + "-XXXXXX"))
            .string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string string() const { return path_.string(); }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  // The folder, which is no longer removed when the object goes (someone else removes it).
  std::filesystem::path release() { return std::exchange(path_, {}); }

 private:
  std::filesystem::path path_;
};

}  // namespace veranto::testsupport
