#pragma once

#include <filesystem>
#include <optional>

namespace veranto::gtk {

// What the desktop window keeps across launches: its size, whether it was maximised, and
// the page zoom of the storefront. A key file in the app's state folder
// ($XDG_STATE_HOME/veranto/window-state.ini), not in the defaults store: it is the
// desktop's own and no flag of the app's.
//
//   WindowStateFile file(WindowStateFile::defaultPath());
//   WindowState state = file.load();   // defaults for what is missing or out of range
//   state.zoom = 1.2;
//   file.save(state);
struct WindowState {
  static constexpr int kMinWidth = 360;
  static constexpr int kMinHeight = 640;
  static constexpr int kMaxSide = 16384;
  static constexpr double kMinZoom = 0.3;
  static constexpr double kMaxZoom = 3.0;

  std::optional<int> width;  // none: the window's default size
  std::optional<int> height;
  bool maximized = false;
  double zoom = 1;
};

class WindowStateFile {
 public:
  explicit WindowStateFile(std::filesystem::path path) : path_(std::move(path)) {}
  static std::filesystem::path defaultPath();

  // The stored state; a missing or unreadable file, or a value out of range, gives that
  // value's default.
  WindowState load() const;
  // Writes the whole state (replacing the file at once); false when it cannot be written.
  bool save(const WindowState& state) const;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace veranto::gtk
