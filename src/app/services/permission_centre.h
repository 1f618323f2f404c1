#pragma once

#include <functional>
#include <memory>

#include "app/services/permission_kind.h"
#include "platform/permissions.h"

namespace veranto::app {

// Reads and requests the location, camera and notification authorisations and records
// in the flags that a question was put. Main thread only; every completion runs on the
// main thread, on a later turn of the main loop (except a location request whose status
// is already decided, which completes before request() returns).
//
//   auto& centre = PermissionCentre::shared();
//   centre.refresh([] { ... centre.granted(PermissionKind::notifications) ... });
//   centre.request(PermissionKind::camera, [] { ... });
//
// Location and camera are read live from the system; notifications only as of the last
// refresh(), because the system gives that state only asynchronously. Until the first
// refresh() has completed, notifications are neither granted nor in need of Settings.
class PermissionCentre final : public platform::LocationManagerDelegate,
                               public std::enable_shared_from_this<PermissionCentre> {
  struct Passkey {};

 public:
  // Made on first use on the main thread, kept for the life of the process.
  static PermissionCentre& shared();
  static void resetShared();  // for tests: the next shared() makes a fresh centre

  explicit PermissionCentre(Passkey);
  PermissionCentre(const PermissionCentre&) = delete;
  PermissionCentre& operator=(const PermissionCentre&) = delete;

  bool granted(PermissionKind kind) const;
  // Denied or restricted: only the Settings app can change it.
  bool needsSettings(PermissionKind kind) const;

  // Re-reads the notification settings, then calls `completion`.
  void refresh(std::function<void()> completion);
  // Asks the system for one permission; `completion` runs once the answer is in. A
  // location request replaces (and never calls) one that is still waiting.
  void request(PermissionKind kind, std::function<void()> completion);
  // Opens the app's own page in the system settings.
  void openSettings();

  void locationManagerDidChangeAuthorization(platform::LocationManager& manager) override;

 private:
  static std::shared_ptr<PermissionCentre> make();
  void requestLocation(std::function<void()> completion);
  void requestCamera(std::function<void()> completion);
  void requestNotifications(std::function<void()> completion);

  std::shared_ptr<platform::LocationManager> locationManager_;
  std::function<void()> locationCompletion_;
  bool notificationGranted_ = false;
  bool notificationDenied_ = false;
};

}  // namespace veranto::app
