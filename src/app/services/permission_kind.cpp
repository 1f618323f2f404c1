/*
 * Supplies the display texts of each permission kind from one constant table, with the raw value
 * as the row index.
 */
#include "app/services/permission_kind.h"

namespace veranto::app {
namespace {

// The table rows are filled by position, so reordering these fields means reordering every row.
struct KindTexts {
  std::string_view title;
  std::string_view symbolName;
  std::string_view detail;
  std::string_view stepLabel;
};

// Indexed by raw value, in the kinds' fixed order.
constexpr KindTexts kTexts[] = {
    {"Location", "mappin.and.ellipse", "Show you products and suppliers that ship to your area",
     "Location"},
    {"Camera", "camera.fill", "Scan a product barcode and attach photos to your orders", "Camera"},
    {"Notifications", "bell.fill", "Tell you about order updates, offers and price drops",
     "Alerts"},
};

// Needs a raw value from 0 to 2; for example, 2 picks the last row, titled "Notifications" with
// step label "Alerts".
constexpr const KindTexts& textsOf(int raw) {
  return kTexts[raw];
}

}  // namespace

std::string_view PermissionKind::title() const {
  return textsOf(value_).title;
}
std::string_view PermissionKind::symbolName() const {
  return textsOf(value_).symbolName;
}
std::string_view PermissionKind::detail() const {
  return textsOf(value_).detail;
}
std::string_view PermissionKind::stepLabel() const {
  return textsOf(value_).stepLabel;
}

}  // namespace veranto::app
