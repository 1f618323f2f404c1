#pragma once

#include <memory>
#include <vector>

#include "app/services/permission_kind.h"
#include "base/task_handle.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/gesture_recognizer.h"
#include "ui/label.h"
#include "ui/view_controller.h"

namespace veranto::app {

class PermissionCard;
class PrimaryButton;
class ProgressSegment;

// The one-time permissions onboarding: a card per permission with its state, a progress
// strip, and four ways on. "Allow and continue" asks for every kind not yet granted, one
// after another; a card asks for its own kind (or opens Settings once only Settings can
// change it); "Not now" leaves; a left-edge swipe goes back to the consent screen.
//
// When a request sequence leaves every kind granted the screen continues by itself
// 0.35 s later. Leaving forward, by any path, sets "permissions_done" and hands over to
// the router's entry screen. A screen that finds "permissions_done" already set builds
// nothing and hands over on the next turn of the main loop.
class PermissionsViewController : public ui::ViewController {
 public:
  static constexpr double kAdvanceDelay = 0.35;
  // One-off colours of the hero.
  static constexpr base::Color kSubtitleColor = base::Color::fromHex(0xE0E7FF);
  static constexpr base::Color kSummaryColor = base::Color::fromHex(0xC7D2FE);

  PermissionsViewController() = default;
  ~PermissionsViewController() override;

  ui::StatusBarStyle preferredStatusBarStyle() const override {
    return ui::StatusBarStyle::darkContent;
  }

  // Actions: a card, the two buttons, the left-edge swipe, the return to the foreground.
  void cardTapped(ui::Control& card);
  void primaryTapped();
  void skipTapped();
  void backSwiped(ui::GestureRecognizer& recognizer);
  void appBecameActive();

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 private:
  void buildHero();
  void buildActions();
  void buildCards();
  std::shared_ptr<ui::View> makeNote();

  // Reads the states anew and shows them, unless a newer refresh has started meanwhile.
  void refresh();
  void render();
  // Asks for each kind in turn; stops early once every kind is granted.
  void requestSequentially(std::vector<PermissionKind> kinds);
  void scheduleAdvance();
  void proceed();
  static bool everyKindGranted();

  std::vector<std::shared_ptr<PermissionCard>> cards_;
  std::vector<std::shared_ptr<ProgressSegment>> segments_;
  std::shared_ptr<ui::Label> summaryLabel_;
  std::shared_ptr<PrimaryButton> grantButton_;
  std::shared_ptr<ui::Button> skipButton_;
  bool isRequesting_ = false;
  bool advanced_ = false;
  base::TaskHandle advanceWork_;
  int refreshGeneration_ = 0;
  std::shared_ptr<ui::View> heroView_;
  std::shared_ptr<ui::View> actionsBar_;
  // The router has replaced this screen (it is fading out): nothing more of it runs.
  bool replaced_ = false;
};

}  // namespace veranto::app
