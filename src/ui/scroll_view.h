#pragma once

#include <memory>

#include "ui/gesture_recognizer.h"
#include "ui/view.h"

namespace veranto::ui {

// A view that scrolls its content vertically. The content goes into contentView(): it
// is as wide as the scroll view and as tall as its own content (pin its subviews to its
// top and bottom), so only vertical scrolling happens.
//
//   auto scroll = ScrollView::make();
//   scroll->setAlwaysBounceVertical(true);
//   scroll->setShowsVerticalScrollIndicator(false);
//   scroll->contentView()->addSubview(stack);
//   stack->setLayout(Layout().edges(8, 40, 24, 40));
class ScrollView : public View {
 public:
  ScrollView();
  static std::shared_ptr<ScrollView> make() { return std::make_shared<ScrollView>(); }

  const std::shared_ptr<View>& contentView() const { return content_; }
  bool alwaysBounceVertical() const { return bounceVertical_; }
  void setAlwaysBounceVertical(bool bounces);
  bool showsVerticalScrollIndicator() const { return showsIndicator_; }
  void setShowsVerticalScrollIndicator(bool shows);
  // The pan the view scrolls with; other recognisers may be asked to work beside it.
  const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

 private:
  std::shared_ptr<View> content_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  bool bounceVertical_ = false;
  bool showsIndicator_ = true;
};

}  // namespace veranto::ui
