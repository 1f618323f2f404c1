#pragma once

#include <optional>
#include <string>

#include "ui/text.h"
#include "ui/view.h"

namespace veranto::ui {

// An image by name: an asset shipped with the app ("HalvikLogo") or a system symbol
// ("wifi.slash") drawn at a point size and weight. The backend finds the picture; a name
// it cannot find draws nothing.
struct Image {
  enum class Kind { asset, systemSymbol };
  Kind kind = Kind::asset;
  std::string name;
  double pointSize = 17;  // symbols only
  FontWeight weight = FontWeight::regular;

  static Image named(std::string name) { return Image{Kind::asset, std::move(name), 0}; }
  static Image systemSymbol(std::string name, double pointSize = 17,
                            FontWeight weight = FontWeight::regular) {
    return Image{Kind::systemSymbol, std::move(name), pointSize, weight};
  }
  bool operator==(const Image&) const = default;
};

enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, center };

//   auto icon = ImageView::make(Image::systemSymbol("wifi.slash", 27, FontWeight::medium));
//   icon->setTintColor(base::Color::white());
//   icon->setContentMode(ContentMode::scaleAspectFit);
class ImageView : public View {
 public:
  // Decoration until it is given the image role and a label that says what it shows.
  ImageView();
  static std::shared_ptr<ImageView> make(std::optional<Image> image = std::nullopt);

  const std::optional<Image>& image() const { return image_; }
  void setImage(std::optional<Image> image);
  // Symbols are drawn in the tint colour; none: the backend's default (black).
  const std::optional<base::Color>& tintColor() const { return tint_; }
  void setTintColor(std::optional<base::Color> color);
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode);

  // A symbol's size is its point size; an asset's is the backend's to know.
  Size intrinsicContentSize() const override;

 private:
  std::optional<Image> image_;
  std::optional<base::Color> tint_;
  ContentMode contentMode_ = ContentMode::scaleToFill;
};

}  // namespace veranto::ui
