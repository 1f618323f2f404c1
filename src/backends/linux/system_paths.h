#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veranto::linuxos {

// Where the Linux services read the system's state. The defaults are the real system;
// tests point them at a fake tree in a temporary folder.
//
//   SystemPaths paths;                      // /sys, /proc, /etc/os-release
//   SystemPaths fake{.sys = dir / "sys", .proc = dir / "proc"};
struct SystemPaths {
  std::filesystem::path sys = "/sys";
  std::filesystem::path proc = "/proc";
  // os-release files in the order they are tried (os-release(5)).
  std::vector<std::filesystem::path> osRelease = {"/etc/os-release", "/usr/lib/os-release"};
};

// The whole file, or none when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);
// The file's text with surrounding white space removed, or none when it cannot be read.
std::optional<std::string> readTrimmed(const std::filesystem::path& path);
// The value of KEY in a file of KEY=VALUE lines (uevent, os-release), with shell-style
// quotes and escapes removed; none when the key is absent.
std::optional<std::string> keyValue(const std::string& text, const std::string& key);

}  // namespace veranto::linuxos
