#pragma once

// A screen built from the app's components and the view kinds the screens use, laid out
// like the onboarding screens: a gradient hero with an icon circle, a title, a message and
// a chip; a card with a shadow; check rows; a disabled primary button; an outline button;
// the maker's logo; a scroll view. The renderer tests look at its pixels.
#include <memory>

#include "app/components/brand.h"
#include "app/components/card.h"
#include "app/components/check_row.h"
#include "app/components/chip_label.h"
#include "app/components/gradient_view.h"
#include "app/components/outline_button.h"
#include "app/components/primary_button.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/scroll_view.h"
#include "ui/stack_view.h"
#include "ui/view_controller.h"

namespace veranto::gtktest {

class GalleryScreen : public ui::ViewController {
 public:
  std::shared_ptr<app::GradientView> hero;
  std::shared_ptr<ui::Label> title;
  std::shared_ptr<ui::Label> message;
  std::shared_ptr<app::ChipLabel> chip;
  std::shared_ptr<ui::ImageView> icon;
  std::shared_ptr<ui::ScrollView> scroll;
  std::shared_ptr<app::Card> card;
  std::shared_ptr<ui::Label> cardBody;
  std::shared_ptr<app::CheckRow> terms;
  std::shared_ptr<app::PrimaryButton> continueButton;
  std::shared_ptr<app::OutlineButton> outline;
  std::shared_ptr<ui::ImageView> logo;
  int continueTaps = 0;
  int outlineTaps = 0;

 protected:
  void viewDidLoad() override;
};

}  // namespace veranto::gtktest
