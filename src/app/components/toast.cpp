#include "app/components/toast.h"

#include <memory>

#include "ui/animation.h"
#include "ui/label.h"

namespace veranto::app {

void Toast::show(const std::string& text, ui::View& view) {
  auto bubble = ui::View::make();
  bubble->setBackgroundColor(base::Color::black(0.85));
  bubble->setCornerRadius(14);
  bubble->setAlpha(0);

  auto label = ui::Label::make(text);
  label->setFont(ui::Font::system(14));
  label->setTextColor(base::Color::white());
  label->setNumberOfLines(0);
  label->setTextAlignment(ui::TextAlignment::center);
  bubble->addSubview(label);
  label->setLayout(ui::Layout().edges(12, 18, 12, 18));

  view.addSubview(bubble);
  // Centred and at least 32 from the leading edge: at most the width less 64, so a long
  // text wraps and the bubble grows upwards from its fixed bottom.
  bubble->setLayout(ui::Layout()
                        .centerX()
                        .leading(32, ui::superview(), ui::Relation::atLeast)
                        .bottom(96, ui::safeArea()));

  // Only the running animations hold the bubble besides its host; each step follows the
  // one before whether or not that one finished, so the bubble always goes.
  ui::animate(
      kFadeInDuration, [bubble] { bubble->setAlpha(1); },
      [bubble](bool) {
        ui::animate(
            kFadeOutDuration, kHoldDuration, [bubble] { bubble->setAlpha(0); },
            [bubble](bool) { bubble->removeFromSuperview(); });
      });
}

}  // namespace veranto::app
