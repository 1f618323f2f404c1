#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/update/update_alert.h"
#include "ui/view_controller.h"

namespace veranto::app {

// Asks the store's server, at most once every 12 hours, whether a newer build exists,
// and hands an update alert to the presenter when one does. Failures are silent.
//
//   UpdateChecker::shared().checkIfNeeded(storeScreen);  // main thread; returns at once
//
// The shared checker shows a real alert (presentUpdateAlert: on the top controller
// reached from the given one, unless that one is already presenting); a test may put
// another presenter in its place:
//
//   UpdateChecker::shared().setPresenter(
//       [&](const std::shared_ptr<ui::ViewController>& from, const UpdateAlert& alert) {
//         shown.push_back(alert);
//       });
//
// The presenter is called on the main thread with the controller given to
// checkIfNeeded(), which the checker keeps until the reply has been handled. Without a
// presenter the decision is made and nothing is shown.
class UpdateChecker : public std::enable_shared_from_this<UpdateChecker> {
 public:
  using Presenter = std::function<void(const std::shared_ptr<ui::ViewController>& from,
                                       const UpdateAlert& alert)>;

  static constexpr double kCheckInterval = 43200;  // 12 hours
  static constexpr double kRequestTimeout = 10;
  static constexpr const char* kEndpointPath = "/api/v1/app/update";

  static UpdateChecker& shared();
  static void resetShared();  // for tests: the next shared() makes a fresh checker

  UpdateChecker() = default;
  UpdateChecker(const UpdateChecker&) = delete;
  UpdateChecker& operator=(const UpdateChecker&) = delete;

  // Sends the update request when none is in flight, the device is reachable, 12 hours
  // have passed since the last check and the build code is at least 1.
  void checkIfNeeded(const std::shared_ptr<ui::ViewController>& from);
  void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
  // True while a request is in flight.
  bool isChecking() const { return checking_; }

  // "CFBundleVersion" by the strict decimal rule, 0 when missing, not text or not a number.
  static std::int64_t versionCode();
  // "CFBundleShortVersionString", "0" when missing or not text.
  static std::string versionName();
  // One line for stderr at start-up when the bundle's version name cannot go into the
  // request's User-Agent (a line break or another control character), so that the check,
  // which can then never be sent, does not fail unheard; none when it can.
  static std::optional<std::string> startupWarning();

 private:
  // `outcome` says what came back, for the debug log ("HTTP 200", "failed: ...").
  // `outcome` says what came back, for the debug log ("HTTP 200", "failed: ...").
  void handleReply(bool transportError, std::optional<nlohmann::json> reply,
                   std::int64_t versionCode, const std::string& versionName,
                   const std::string& outcome);

  bool checking_ = false;
  // Held while the request is in flight, and released on the main thread.
  std::shared_ptr<ui::ViewController> presentingFrom_;
  Presenter presenter_;
};

}  // namespace veranto::app
