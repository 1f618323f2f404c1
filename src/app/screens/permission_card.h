#pragma once

#include <memory>

#include "app/services/permission_kind.h"
#include "ui/control.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace veranto::app {

class ChipLabel;

// One permission on the permissions screen: the kind's symbol in a tinted circle, its
// title and explanation, and a chip telling its state. The whole card is one control:
// its content takes no touches, so a tap anywhere on it reaches the card. The card does
// not remember its kind; the screen knows a card by its tag.
//
//   auto card = std::make_shared<PermissionCard>(PermissionKind::camera);
//   card->setTag(PermissionKind(PermissionKind::camera).rawValue());
//   card->apply(/*granted=*/false, /*needsSettings=*/true);   // "Settings"
class PermissionCard : public ui::Control {
 public:
  // The chip's grey text while a kind is still optional, a one-off colour.
  static constexpr base::Color kOptionalText = base::Color::fromHex(0x94A3B8);

  explicit PermissionCard(PermissionKind kind);

  // "Granted" (granted wins), "Settings" or "Optional", with that state's colours; the
  // card becomes fully opaque.
  void apply(bool granted, bool needsSettings);

  const std::shared_ptr<ChipLabel>& chip() const { return chip_; }

 private:
  std::shared_ptr<ui::View> iconContainer_;
  std::shared_ptr<ui::ImageView> iconView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> descLabel_;
  std::shared_ptr<ChipLabel> chip_;
};

}  // namespace veranto::app
