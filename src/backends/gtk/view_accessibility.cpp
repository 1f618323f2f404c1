/*
 * Translates a view's accessibility role, label and state into GTK's terms. The role mapping reads
 * only the view, while the refresh looks up the widget's view and pushes its current values, so it
 * has to run again after they change.
 */
#include "backends/gtk/view_accessibility.h"

#include "backends/gtk/view_widget_state.h"

namespace veranto::gtk {
namespace {

// A view inside a button or check box: the control's label already reads it.
bool readByAncestor(const ui::View& view) {
  // Starts at the superview, so a button is not hidden by its own role; an image in a group in a
  // button is, because the walk goes all the way up.
  for (const ui::View* v = view.superview(); v != nullptr; v = v->superview()) {
    if (ui::speaksForItsParts(v->accessibilityRole())) return true;
  }
  return false;
}

}  // namespace

GtkAccessibleRole accessibleRoleFor(const ui::View& view) {
  using R = ui::AccessibilityRole;
  switch (view.accessibilityRole()) {
    case R::text:
      return GTK_ACCESSIBLE_ROLE_GENERIC;
    case R::image:
      return GTK_ACCESSIBLE_ROLE_IMG;
    case R::button:
      return GTK_ACCESSIBLE_ROLE_BUTTON;
    case R::checkBox:
      return GTK_ACCESSIBLE_ROLE_CHECKBOX;
    case R::decoration:
      return GTK_ACCESSIBLE_ROLE_PRESENTATION;
    case R::group:
      return GTK_ACCESSIBLE_ROLE_GROUP;
  }
  return GTK_ACCESSIBLE_ROLE_GROUP;
}

void markUnnamedContainer(GtkAccessible* accessible) {
  gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, "", -1);
}

void refreshAccessibility(GtkWidget* widget) {
  auto view = viewOf(widget);
  if (!view) return;
  using R = ui::AccessibilityRole;
  const R role = view->accessibilityRole();
  // A role left out here keeps the label its widget already has, such as the empty one from
  // markUnnamedContainer.
  if (role == R::image || ui::speaksForItsParts(role)) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   view->accessibilityLabel().c_str(), -1);
  }
  if (role == R::checkBox) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_CHECKED,
                                view->isAccessibilityChecked() ? GTK_ACCESSIBLE_TRISTATE_TRUE
                                                               : GTK_ACCESSIBLE_TRISTATE_FALSE,
                                -1);
  }
  // Both states are written on every refresh, so a part moved out of a button is exposed again at
  // the next one.
  gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_DISABLED,
                              view->isAccessibilityDisabled(), GTK_ACCESSIBLE_STATE_HIDDEN,
                              role == R::decoration || readByAncestor(*view), -1);
}

}  // namespace veranto::gtk
