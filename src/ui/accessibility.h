#pragma once

namespace veranto::ui {

// What a view is to assistive technology (a screen reader, a switch device). Each view
// carries a role, a label and a state (checked, disabled); components set them, and a
// backend hands them to its platform's accessibility layer without knowing the component.
//
//   logo->setAccessibilityRole(AccessibilityRole::image);
//   logo->setAccessibilityLabel("Halvik Group");
//   tick->setAccessibilityRole(AccessibilityRole::decoration);
enum class AccessibilityRole {
  group,       // a container: its parts are read one by one
  text,        // static text
  image,       // a picture that means something: its label says what it shows
  button,      // acts when activated; its parts are read as its label, not on their own
  checkBox,    // a button with a checked state
  decoration,  // nothing to assistive technology, with everything inside it
};

// Whether a view of this role speaks for its parts (they are read as its label).
inline bool speaksForItsParts(AccessibilityRole role) {
  return role == AccessibilityRole::button || role == AccessibilityRole::checkBox;
}

}  // namespace veranto::ui
