/*
 * Holds the permission answers and the location-services switch in memory and mirrors them to a
 * JSON file. The constructor reads the file once; from then on memory is what counts, and a setter
 * that changes a value rewrites the whole document before it tells the observers. Loading and
 * saving share the same key names, and an empty path turns both into no-ops.
 */
#include "backends/gtk/permission_record.h"

#include <glib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "backends/posix/file_key_value_store.h"

namespace veranto::gtk {
namespace {

using nlohmann::json;

// Indexed by the enum's integer value, as answers_ is, so the order must follow DesktopPermission:
// camera is 1 and finds "camera". A new permission also needs room in answers_, a higher bound in
// load() and an entry in save()'s list.
constexpr const char* kKeys[] = {"location", "camera", "notifications"};
constexpr const char* kLocationServicesKey = "locationServices";

const char* keyFor(DesktopPermission kind) {
  return kKeys[static_cast<int>(kind)];
}

}  // namespace

PermissionRecord::PermissionRecord(std::filesystem::path path) : path_(std::move(path)) {
  load();
}

std::filesystem::path PermissionRecord::defaultPath() {
  return posix::FileKeyValueStore::defaultFolder() / "permissions.json";
}

PermissionAnswer PermissionRecord::answer(DesktopPermission kind) const {
  return answers_[static_cast<int>(kind)];
}

void PermissionRecord::setAnswer(DesktopPermission kind, PermissionAnswer answer) {
  auto& stored = answers_[static_cast<int>(kind)];
  // Besides sparing a write, this lets an observer set the same answer again without starting
  // another round of notifications.
  if (stored == answer) return;
  stored = answer;
  save();
  observers_.notify();
}

void PermissionRecord::setLocationServicesEnabled(bool enabled) {
  if (locationServices_ == enabled) return;
  locationServices_ = enabled;
  save();
  observers_.notify();
}

platform::Observation PermissionRecord::observe(std::function<void()> onChange) {
  return observers_.add(std::move(onChange));
}

void PermissionRecord::load() {
  if (path_.empty()) return;
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path_.c_str(), &contents, &length, nullptr)) return;
  // The last argument turns exceptions off: malformed text gives a discarded value, which is not
  // an object, so the defaults stay.
  const json document = json::parse(contents, contents + length, nullptr, false);
  g_free(contents);
  // Anything but an object of known values counts as no answer.
  if (!document.is_object()) return;
  for (int i = 0; i < 3; ++i) {
    auto it = document.find(kKeys[i]);
    if (it == document.end() || !it->is_string()) continue;
    if (*it == "granted") answers_[i] = PermissionAnswer::granted;
    if (*it == "denied") answers_[i] = PermissionAnswer::denied;
  }
  if (auto it = document.find(kLocationServicesKey); it != document.end() && it->is_boolean()) {
    locationServices_ = it->get<bool>();
  }
}

void PermissionRecord::save() const {
  if (path_.empty()) return;
  json document = json::object();
  for (DesktopPermission kind :
       {DesktopPermission::location, DesktopPermission::camera, DesktopPermission::notifications}) {
    const PermissionAnswer value = answer(kind);
    // Undetermined is saved as an absent key, which load() leaves at its initial undetermined.
    // With only the camera denied, the file holds "camera" and "locationServices".
    if (value == PermissionAnswer::undetermined) continue;
    document[keyFor(kind)] = value == PermissionAnswer::granted ? "granted" : "denied";
  }
  document[kLocationServicesKey] = locationServices_;
  const std::string text = document.dump(2) + "\n";
  g_mkdir_with_parents(path_.parent_path().c_str(), 0700);
  // A new file renamed over the old one, flushed first: a crash leaves one or the other.
  g_file_set_contents_full(
      path_.c_str(), text.data(), static_cast<gssize>(text.size()),
      GFileSetContentsFlags(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE), 0600,
      nullptr);
}

}  // namespace veranto::gtk
