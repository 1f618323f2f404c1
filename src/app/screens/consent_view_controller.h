#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/url.h"
#include "ui/label.h"
#include "ui/scroll_view.h"
#include "ui/stack_view.h"
#include "ui/view_controller.h"

namespace veranto::app {

class CheckRow;
class PrimaryButton;

// The one-time consent to the terms of service and the privacy policy. Continue is
// enabled only while both check rows are ticked; it records "consent_given" and moves on
// to the permissions onboarding, or to the router's entry screen once that is done.
//
// Made by the router after the splash (fromBack false) and by the permissions screen's
// back swipe (fromBack true). Without fromBack a screen that finds consent already given
// builds nothing and hands over on the next turn of the main loop.
class ConsentViewController : public ui::ViewController {
 public:
  // The welcome line's grey, a one-off colour of this screen.
  static constexpr base::Color kWelcomeColor = base::Color::fromHex(0x6B7280);

  explicit ConsentViewController(bool fromBack);

  bool fromBack() const { return fromBack_; }
  ui::StatusBarStyle preferredStatusBarStyle() const override {
    return ui::StatusBarStyle::darkContent;
  }

  // Tap actions (the Continue button, both rows' value changes, the two card links).
  void continueTapped();
  void checkboxChanged();
  void openTerms();
  void openPrivacy();

 protected:
  void viewDidLoad() override;

 private:
  using Action = void (ConsentViewController::*)();

  void buildHeader();
  void buildFooter();
  void buildScroll();
  std::shared_ptr<ui::View> makeCard(const std::string& title, const std::string& body,
                                     const std::string& linkTitle, Action action);
  void refreshContinueButton();
  // The permissions onboarding until it is done, then the router's entry screen.
  static std::shared_ptr<ui::ViewController> nextScreen();

  bool fromBack_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::StackView> content_;
  std::shared_ptr<ui::View> headerView_;
  std::shared_ptr<ui::Label> footerView_;
  std::shared_ptr<CheckRow> termsRow_;
  std::shared_ptr<CheckRow> privacyRow_;
  std::shared_ptr<PrimaryButton> continueButton_;
  // None when the bundle names no store host: the links then open nothing.
  std::optional<base::Url> termsURL_;
  std::optional<base::Url> privacyURL_;
};

}  // namespace veranto::app
