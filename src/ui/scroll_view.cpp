/*
 * Wraps a content view in a clipping view with the scroll role and its own pan recogniser; both
 * scroll settings are stored and reported under one property.
 */
#include "ui/scroll_view.h"

namespace veranto::ui {

ScrollView::ScrollView() : content_(View::make()), pan_(std::make_shared<PanGestureRecognizer>()) {
  setLayoutRole(LayoutRole::scroll);
  setClipsToBounds(true);
  addSubview(content_);
  addGestureRecognizer(pan_);
}

void ScrollView::setAlwaysBounceVertical(bool bounces) {
  bounceVertical_ = bounces;
  notify(ViewProperty::scroll);
}

void ScrollView::setShowsVerticalScrollIndicator(bool shows) {
  showsIndicator_ = shows;
  notify(ViewProperty::scroll);
}

}  // namespace veranto::ui
