/*
 * Turns a suggested download name into a plain file name and claims a free path for it on disk.
 * safeDownloadName cleans the text, reserveDownloadPath then creates the file, asking numberedName
 * for alternatives while names are taken. reserveDownloadPath does not clean its input, so a name
 * from outside has to go through safeDownloadName first.
 */
#include "backends/webkit/downloads.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>

namespace veranto::webkit {
namespace {

constexpr int kMaxNumber = 9999;

// The byte length of the longest prefix of `text` that is at most `limit` bytes and ends
// on a character boundary (text is valid UTF-8).
std::size_t utf8Prefix(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t end = limit;
  // Steps back over UTF-8 continuation bytes (10xxxxxx). With limit 200 and a two-byte character
  // at bytes 199 and 200, byte 200 is a continuation byte, so end drops to 199 and the whole
  // character is left out.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return end;
}

// Where the extension starts (its dot), or npos: a leading dot names no extension.
std::size_t extensionStart(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string::npos : dot;
}

}  // namespace

std::string safeDownloadName(const std::string& suggested) {
  std::string name = suggested;
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  gchar* valid = g_utf8_make_valid(name.data(), static_cast<gssize>(name.size()));
  name = valid;
  g_free(valid);
  std::string clean;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Filtering byte by byte is sound because multi-byte UTF-8 characters use only bytes from 0x80
    // up. It has to come before the leading dots are stripped, or a control character in front of
    // a dot would shield it.
    if (byte < 0x20 || byte == 0x7F) continue;
    clean.push_back(c);
  }
  // A leading dot would hide the file; surrounding spaces are never meant.
  const std::size_t start = clean.find_first_not_of(". ");
  clean = start == std::string::npos ? std::string() : clean.substr(start);
  while (!clean.empty() && clean.back() == ' ')
    clean.pop_back();
  if (clean.empty()) return "download";
  if (clean.size() > kMaxDownloadName) {
    const std::size_t dot = extensionStart(clean);
    // An extension counts only up to 16 bytes, dot included; a longer one is cut along with the
    // stem. A 250-byte name ending in ".pdf" keeps those 4 bytes and has its stem cut from 246 to
    // at most 196, giving 200 at most.
    std::string extension =
        dot != std::string::npos && clean.size() - dot <= 16 ? clean.substr(dot) : std::string();
    std::string stem = clean.substr(0, clean.size() - extension.size());
    stem.resize(utf8Prefix(stem, kMaxDownloadName - extension.size()));
    clean = stem + extension;
  }
  return clean;
}

std::string numberedName(const std::string& name, int number) {
  const std::size_t dot = extensionStart(name);
  const std::string suffix = " (" + std::to_string(number) + ")";
  if (dot == std::string::npos) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

std::optional<std::filesystem::path> reserveDownloadPath(const std::filesystem::path& folder,
                                                         const std::string& name) {
  std::error_code error;
  // The error is not checked here: if the folder is still missing, the open below fails with
  // something other than EEXIST and the result is none.
  std::filesystem::create_directories(folder, error);
  for (int number = 0; number <= kMaxNumber; ++number) {
    const std::filesystem::path path = folder / (number == 0 ? name : numberedName(name, number));
    // O_EXCL makes the existence check and the creation one atomic step, so another process cannot
    // take the name in between.
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a taken name is worth another number; errors such as a missing permission or a full
    // disk end the search at once.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::filesystem::path defaultDownloadDirectory() {
  if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); folder && *folder)
    return folder;
  return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

}  // namespace veranto::webkit
