/*
 * Keeps the window's size, maximised flag and page zoom in a GLib key file with one group for the
 * window and one for the page. Loading starts from a default state and takes over what passes its
 * checks, so a damaged entry costs no more than itself or, for a side, the size. Saving builds a
 * fresh key file from the state and replaces the old one.
 */
#include "backends/gtk/window_state.h"

#include <glib.h>

#include <cmath>

namespace veranto::gtk {
namespace {

constexpr const char* kWindow = "window";
constexpr const char* kPage = "page";

// A missing key, text that is no integer and a number outside minimum to kMaxSide give none: with
// kMinWidth, 359 is refused and 360 kept.
std::optional<int> side(GKeyFile* file, const char* key, int minimum) {
  GError* error = nullptr;
  const gint value = g_key_file_get_integer(file, kWindow, key, &error);
  if (error != nullptr) {
    g_error_free(error);
    return std::nullopt;
  }
  if (value < minimum || value > WindowState::kMaxSide) return std::nullopt;
  return value;
}

}  // namespace

std::filesystem::path WindowStateFile::defaultPath() {
  // Read at each call, as the defaults store reads its folder (GLib keeps its first answer).
  const char* state = g_getenv("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME counts as unset; it would make the path depend on the working
  // directory.
  const std::filesystem::path folder =
      state != nullptr && state[0] == '/'
          ? std::filesystem::path(state)
          : std::filesystem::path(g_get_home_dir()) / ".local" / "state";
  return folder / "veranto" / "window-state.ini";
}

WindowState WindowStateFile::load() const {
  WindowState state;
  GKeyFile* file = g_key_file_new();
  if (!g_key_file_load_from_file(file, path_.c_str(), G_KEY_FILE_NONE, nullptr)) {
    g_key_file_free(file);
    return state;
  }
  state.width = side(file, "width", WindowState::kMinWidth);
  state.height = side(file, "height", WindowState::kMinHeight);
  // A size holds as a pair: width 800 with height 100 leaves both none.
  if (!state.width || !state.height) state.width = state.height = std::nullopt;
  state.maximized = g_key_file_get_boolean(file, kWindow, "maximized", nullptr);
  GError* error = nullptr;
  const double zoom = g_key_file_get_double(file, kPage, "zoom", &error);
  // A failed read returns 0 and sets the error; the zoom then stays 1, as it does for 5.0.
  if (error == nullptr && std::isfinite(zoom) && zoom >= WindowState::kMinZoom &&
      zoom <= WindowState::kMaxZoom) {
    state.zoom = zoom;
  }
  if (error != nullptr) g_error_free(error);
  g_key_file_free(file);
  return state;
}

bool WindowStateFile::save(const WindowState& state) const {
  GKeyFile* file = g_key_file_new();
  if (state.width && state.height) {
    g_key_file_set_integer(file, kWindow, "width", *state.width);
    g_key_file_set_integer(file, kWindow, "height", *state.height);
  }
  g_key_file_set_boolean(file, kWindow, "maximized", state.maximized);
  g_key_file_set_double(file, kPage, "zoom", state.zoom);
  std::error_code ignored;
  std::filesystem::create_directories(path_.parent_path(), ignored);
  // g_key_file_save_to_file replaces the file in one step (a temporary file renamed).
  const bool saved = g_key_file_save_to_file(file, path_.c_str(), nullptr);
  g_key_file_free(file);
  return saved;
}

}  // namespace veranto::gtk
