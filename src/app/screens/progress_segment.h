#pragma once

#include <memory>
#include <string>

#include "ui/label.h"
#include "ui/view.h"

namespace veranto::app {

// One segment of the permissions screen's progress strip: a thin rounded bar over a short
// one-line label. It starts in the pending look; the screen gives it the done, current or
// pending look by colouring the bar and the label (Look below).
class ProgressSegment : public ui::View {
 public:
  struct Look {
    base::Color bar;
    base::Color label;
  };
  static constexpr Look kDone{base::Color::fromHex(0xA5B4FC), base::Color::fromHex(0xE0E7FF)};
  static constexpr Look kCurrent{base::Color::white(), base::Color::white()};
  static constexpr Look kPending{base::Color::white(0.2), base::Color::fromHex(0xC7D2FE)};

  explicit ProgressSegment(std::string text);

  const std::shared_ptr<ui::View>& bar() const { return bar_; }
  const std::shared_ptr<ui::Label>& label() const { return label_; }

 private:
  std::shared_ptr<ui::View> bar_;
  std::shared_ptr<ui::Label> label_;
};

}  // namespace veranto::app
