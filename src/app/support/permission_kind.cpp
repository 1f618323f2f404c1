/*
 * Gives each permission kind its fixed texts and symbol name by switching on the stored value. The
 * switches have no default label, so a compiler that checks enum switches can report a kind
 * without a case; an unlisted value ends in an empty view. The views point at string literals and
 * never dangle.
 */
#include "app/support/permission_kind.h"

namespace veranto::app {

std::string_view PermissionKind::title() const {
  switch (value_) {
    case location:
      return "Location";
    case camera:
      return "Camera";
    case notifications:
      return "Notifications";
  }
  return {};
}

std::string_view PermissionKind::symbolName() const {
  switch (value_) {
    case location:
      return "mappin.and.ellipse";
    case camera:
      return "camera.fill";
    case notifications:
      return "bell.fill";
  }
  return {};
}

std::string_view PermissionKind::detail() const {
  switch (value_) {
    case location:
      return "Show you products and suppliers that ship to your area";
    case camera:
      return "Scan a product barcode and attach photos to your orders";
    case notifications:
      return "Tell you about order updates, offers and price drops";
  }
  return {};
}

// Differs from title() only for notifications, which reads "Alerts" here.
std::string_view PermissionKind::stepLabel() const {
  switch (value_) {
    case location:
      return "Location";
    case camera:
      return "Camera";
    case notifications:
      return "Alerts";
  }
  return {};
}

}  // namespace veranto::app
