/*
 * Holds a picture, its tint and its content mode; a change to any of them is announced as the same
 * ViewProperty::image, so the notification alone doesn't tell which one changed.
 */
#include "ui/image_view.h"

namespace veranto::ui {

ImageView::ImageView() {
  setAccessibilityRole(AccessibilityRole::decoration);
  setUserInteractionEnabled(false);
  // At 251, a stack stretches a view hugging at 250 before this one.
  setContentHuggingPriority(kPriorityDefaultLow + 1, Axis::horizontal);
  setContentHuggingPriority(kPriorityDefaultLow + 1, Axis::vertical);
}

std::shared_ptr<ImageView> ImageView::make(std::optional<Image> image) {
  auto view = std::make_shared<ImageView>();
  view->setImage(std::move(image));
  return view;
}

void ImageView::setImage(std::optional<Image> image) {
  image_ = std::move(image);
  notify(ViewProperty::image);
}

void ImageView::setTintColor(std::optional<base::Color> color) {
  tint_ = color;
  notify(ViewProperty::image);
}

void ImageView::setContentMode(ContentMode mode) {
  contentMode_ = mode;
  notify(ViewProperty::image);
}

Size ImageView::intrinsicContentSize() const {
  if (image_ && image_->kind == Image::Kind::systemSymbol) {
    return {image_->pointSize, image_->pointSize};
  }
  // Negative sides mean no size is known here, for an asset as well as for no image.
  return {-1, -1};
}

}  // namespace veranto::ui
