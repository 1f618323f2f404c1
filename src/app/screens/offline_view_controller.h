#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/task_handle.h"
#include "base/uuid.h"
#include "ui/label.h"
#include "ui/view_controller.h"

namespace veranto::app {

class ChipLabel;
class NetworkMonitor;

// The no-connection screen, shown while the device is offline and the store has never
// loaded. It shows the phone's connection and device facts, offers "Try again" and the
// network settings, and continues by itself: once the network monitor reports the device
// online it says so and hands back to the router's entry screen 0.6 s later.
//
// The continuation is armed at most once (until "Try again" re-arms it); the screen's
// monitor registration lives from each appearance to the next disappearance, which also
// cancels a pending continuation.
class OfflineViewController : public ui::ViewController {
 public:
  static constexpr double kFirstCheckDelay = 0.35;
  static constexpr double kContinueDelay = 0.6;
  static constexpr const char* kRetryToast =
      "Still no internet connection. Turn on Wi-Fi or mobile data and try again.";
  // One-off colours of this screen.
  static constexpr base::Color kMessageColor = base::Color::fromHex(0xE0E7FF);
  static constexpr base::Color kSectionColor = base::Color::fromHex(0x94A3B8);

  OfflineViewController() = default;
  // Drops the monitor registration of a screen that goes without having disappeared (its
  // window went first).
  ~OfflineViewController() override;

  ui::StatusBarStyle preferredStatusBarStyle() const override {
    return ui::StatusBarStyle::darkContent;
  }

  // The two buttons and the return to the foreground.
  void retryTapped();
  void settingsTapped();
  void appBecameActive();

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  void buildHero();
  void buildActions();
  void buildDetails();
  std::shared_ptr<ui::Label> makeValueLabel();
  std::shared_ptr<ui::View> makeRow(const std::string& title,
                                    const std::shared_ptr<ui::Label>& value);
  std::shared_ptr<ui::View> makeNote();

  void populateDeviceInfo();
  void refreshConnectionState();
  void maybeContinue();
  void removeMonitorObserver();

  std::shared_ptr<ChipLabel> pill_;
  std::shared_ptr<ui::Label> deviceValue_;
  std::shared_ptr<ui::Label> osValue_;
  std::shared_ptr<ui::Label> networkValue_;
  std::shared_ptr<ui::Label> carrierValue_;
  std::shared_ptr<ui::Label> batteryValue_;
  std::shared_ptr<ui::Label> appValue_;
  std::optional<base::Uuid> observer_;
  // The monitor `observer_` is registered with, held weakly: a destructor must not make one.
  std::weak_ptr<NetworkMonitor> observedMonitor_;
  bool advancing_ = false;
  base::TaskHandle advanceWork_;
  std::shared_ptr<ui::View> heroView_;
  std::shared_ptr<ui::View> actionsBar_;
};

}  // namespace veranto::app
