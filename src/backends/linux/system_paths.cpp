/*
 * Loads text files whole and picks values out of KEY=VALUE text that the caller has already read.
 * A failed open and an absent key both give nullopt, while an empty file or an empty value gives
 * an empty string.
 */
#include "backends/linux/system_paths.h"

#include <fstream>
#include <sstream>

namespace veranto::linuxos {
namespace {
constexpr const char* kSpace = " \t\r\n";

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

// os-release values are shell-style: "double quoted" with \ escapes, 'single quoted', or bare.
std::string unquote(const std::string& value) {
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
    return value.substr(1, value.size() - 2);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    std::string out;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
      // Skips the backslash and takes the next character as it stands, so "a\"b" gives a"b. The
      // bound keeps the closing quote from counting as escaped: a backslash right before it stays
      // in the value.
      if (value[i] == '\\' && i + 2 < value.size()) ++i;
      out += value[i];
    }
    return out;
  }
  return value;
}
}  // namespace

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

std::optional<std::string> readTrimmed(const std::filesystem::path& path) {
  auto text = readFile(path);
  if (!text) return std::nullopt;
  return trim(*text);
}

std::optional<std::string> keyValue(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    const auto equals = line.find('=');
    // Splits at the first equals sign, so A=b=c gives b=c for A. The first line with the key wins.
    if (equals == std::string::npos || trim(line.substr(0, equals)) != key) continue;
    return unquote(trim(line.substr(equals + 1)));
  }
  return std::nullopt;
}

}  // namespace veranto::linuxos
