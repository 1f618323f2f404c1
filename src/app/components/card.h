#pragma once

#include <optional>

#include "base/color.h"
#include "ui/view.h"

namespace veranto::app {

// A rounded container; its owner adds and places the content. The card does not clip,
// so its shadow stays visible.
//
//   auto card = std::make_shared<Card>(base::Color::white(), 16, std::nullopt, true);
class Card : public ui::View {
 public:
  Card(base::Color background, double cornerRadius, std::optional<base::Color> borderColor,
       bool shadow);
};

}  // namespace veranto::app
