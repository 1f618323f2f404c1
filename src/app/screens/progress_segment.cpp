/*
 * Builds the segment once, in its constructor: the bar is pinned to the top and the label runs
 * from 7 below it to the bottom edge.
 */
#include "app/screens/progress_segment.h"

namespace veranto::app {

using ui::Layout;

ProgressSegment::ProgressSegment(std::string text)
    : bar_(ui::View::make()), label_(ui::Label::make(std::move(text))) {
  // Half the bar's height of 6, which makes its ends full half-circles.
  bar_->setCornerRadius(3);
  bar_->setBackgroundColor(kPending.bar);
  addSubview(bar_);
  bar_->setLayout(Layout().top().leading().trailing().height(6));

  label_->setFont(ui::Font::system(11));
  label_->setTextColor(kPending.label);
  label_->setTextAlignment(ui::TextAlignment::center);
  label_->setNumberOfLines(1);
  label_->setLineBreakMode(ui::LineBreakMode::truncateTail);
  addSubview(label_);
  label_->setLayout(Layout().top(7, ui::below(bar_)).leading().trailing().bottom());
}

}  // namespace veranto::app
