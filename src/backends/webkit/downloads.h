#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace veranto::webkit {

// Where a page's download is saved. The suggested name comes from the server
// (Content-Disposition) or the URL: it is outside input, so it is cut to a plain file name
// before it names anything on disk.

// A plain file name from a suggested one: its last path component, without control
// characters or leading dots and spaces, valid UTF-8, at most kMaxDownloadName bytes (the
// extension kept); "download" when nothing is left.
inline constexpr std::size_t kMaxDownloadName = 200;
std::string safeDownloadName(const std::string& suggested);

// The name with " (N)" before its extension ("list.pdf", "list (1).pdf", ...).
std::string numberedName(const std::string& name, int number);

// Creates an empty file in `folder` under `name`, or under the first numbered name that is
// free, and returns its path: the name is taken at once, so two downloads never share it.
// None when the folder cannot take a file.
std::optional<std::filesystem::path> reserveDownloadPath(const std::filesystem::path& folder,
                                                         const std::string& name);

// The XDG download folder ($HOME/Downloads when none is configured).
std::filesystem::path defaultDownloadDirectory();

}  // namespace veranto::webkit
