#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/color.h"
#include "ui/accessibility.h"
#include "ui/geometry.h"
#include "ui/layout.h"

namespace veranto::ui {

class GestureRecognizer;
class View;
class Window;

// Corners of a view, as bits, for a corner radius on some corners only.
inline constexpr unsigned kCornerTopLeft = 1;
inline constexpr unsigned kCornerTopRight = 2;
inline constexpr unsigned kCornerBottomLeft = 4;
inline constexpr unsigned kCornerBottomRight = 8;
inline constexpr unsigned kCornersTop = kCornerTopLeft | kCornerTopRight;
inline constexpr unsigned kCornersBottom = kCornerBottomLeft | kCornerBottomRight;
inline constexpr unsigned kCornersAll = kCornersTop | kCornersBottom;

enum class UserInterfaceStyle { unspecified, light, dark };

// What changed on a view; a backend that mirrors the tree updates just that.
enum class ViewProperty {
  backgroundColor,
  alpha,
  hidden,
  cornerRadius,  // the radius and the mask of corners
  border,        // width and colour
  shadow,        // colour, opacity, radius and offset
  clipsToBounds,
  userInteraction,
  tag,
  priorities,  // content hugging and compression resistance
  layout,      // the Layout data, or a request to lay out again
  frame,       // set by the layout pass (or by code for a view without a Layout)
  interfaceStyle,
  gestures,
  // Subclass content.
  text,           // Label: text or attributed text
  textStyle,      // Label: font, colour, alignment, lines, line breaking
  image,          // ImageView: image, tint, content mode
  title,          // Button: title, title colour, title font, alignment
  enabled,        // Control
  stack,          // StackView: arrangement, axis, spacing, alignment, distribution
  scroll,         // ScrollView: bouncing, indicators
  gradient,       // GradientView: colours and points
  webContent,     // WebViewSlot: the engine's view behind it
  accessibility,  // role, label or checked state
};

// Receives every change of a view tree. A backend sets one on the root view of what it
// shows; a view without an observer of its own reports to its nearest ancestor's. Held
// weakly: a renderer that goes away simply stops hearing. Changes made inside an
// animation block (ui/animation.h) arrive while ui::currentAnimation() is set.
class ViewObserver {
 public:
  virtual ~ViewObserver() = default;
  virtual void viewDidChange(View& view, ViewProperty property) = 0;
  virtual void viewDidAddSubview(View& parent, View& child) = 0;
  virtual void viewWillRemoveSubview(View& parent, View& child) = 0;
};

// A node of the retained view tree. The core builds and styles it; a backend realises it,
// lays it out (frame, bounds and safe area are the backend's to set) and calls
// layoutSubviews() with the new bounds. Always owned by a std::shared_ptr.
//
//   auto card = View::make();
//   card->setBackgroundColor(base::Color::white());
//   card->setCornerRadius(16);
//   parent->addSubview(card);
//   card->setLayout(Layout().edges(20));
class View : public std::enable_shared_from_this<View> {
 public:
  View();
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  static std::shared_ptr<View> make() { return std::make_shared<View>(); }

  // The tree. A view has at most one superview; adding it elsewhere moves it.
  void addSubview(std::shared_ptr<View> child);
  void insertSubview(std::shared_ptr<View> child, std::size_t index);
  void removeFromSuperview();
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  View* superview() const { return superview_; }
  bool isDescendant(const View& ancestor) const;
  // The window this view is shown in (through its top ancestor), if any.
  Window* window() const;

  // Style.
  base::Color backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(base::Color color);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  unsigned maskedCorners() const { return maskedCorners_; }
  void setMaskedCorners(unsigned corners);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);
  base::Color borderColor() const { return borderColor_; }
  void setBorderColor(base::Color color);
  base::Color shadowColor() const { return shadowColor_; }
  void setShadowColor(base::Color color);
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double opacity);
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double radius);
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset);
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips);
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled);
  int tag() const { return tag_; }
  void setTag(int tag);
  UserInterfaceStyle overrideUserInterfaceStyle() const { return interfaceStyle_; }
  void setOverrideUserInterfaceStyle(UserInterfaceStyle style);

  // Accessibility (ui/accessibility.h). The role is read when a backend first shows the
  // view; label and state may change at any time.
  AccessibilityRole accessibilityRole() const { return accessibilityRole_; }
  void setAccessibilityRole(AccessibilityRole role);
  // The label given, or else what the view shows: a label's text, a button's title, or
  // for a view that speaks for its parts the labels of its shown parts, in order.
  std::string accessibilityLabel() const;
  void setAccessibilityLabel(std::string label);
  bool isAccessibilityChecked() const { return accessibilityChecked_; }
  void setAccessibilityChecked(bool checked);
  // A control that is not enabled.
  virtual bool isAccessibilityDisabled() const { return false; }

  // Layout priorities per axis (250 low, 750 high, 1000 required).
  float contentHuggingPriority(Axis axis) const;
  void setContentHuggingPriority(float priority, Axis axis);
  float contentCompressionResistancePriority(Axis axis) const;
  void setContentCompressionResistancePriority(float priority, Axis axis);

  // Placement in the superview (see ui/layout.h). Like activating constraints, setLayout
  // adds to what is there: a pin or size given again replaces the earlier one, the rest
  // stays (a button keeps the height it fixed itself when its owner places it).
  const Layout& layout() const { return layout_; }
  void setLayout(const Layout& layout);
  void clearLayout();

  // Geometry, set by the backend's layout pass (or by code for a view with an empty
  // Layout, like a gradient that covers its button).
  Rect frame() const { return frame_; }
  Rect bounds() const { return Rect(0, 0, frame_.width(), frame_.height()); }
  void setFrame(Rect frame);
  EdgeInsets safeAreaInsets() const { return safeAreaInsets_; }
  void setSafeAreaInsets(EdgeInsets insets);

  // The size the content asks for, without outside constraints; a dimension of -1 has
  // none. Labels and images answer through the backend's measurement (ui/toolkit.h).
  virtual Size intrinsicContentSize() const { return {-1, -1}; }

  // The layout hook: called by the backend after it has set this view's bounds and
  // placed its subviews.
  virtual void layoutSubviews() {}
  // Asks the backend to lay out again; it does so before showing the next frame.
  void setNeedsLayout();
  // Counts every change to any view (a property, a subview added or removed), main
  // thread: a layout pass compares it around a layout hook to know whether what it
  // measured still holds.
  static std::uint64_t changeCount() { return changeCount_; }
  // Lays out now what is pending (through the backend; without one, nothing happens).
  void layoutIfNeeded();

  // Gestures recognised on this view (it keeps them).
  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
  void removeGestureRecognizer(const GestureRecognizer& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
    return gestures_;
  }

  // Whether this view is a scroll view (any subclass counts).
  bool isScrollView() const { return layoutRole_ == LayoutRole::scroll; }

  // The kinds of view a layout pass places by their own rules; set by those classes'
  // constructors (any subclass keeps it), so that a pass need not ask each view's type.
  enum class LayoutRole : std::uint8_t { plain, label, stack, scroll };
  LayoutRole layoutRole() const { return layoutRole_; }

  // The renderer's observer for this view and its descendants without one of their own.
  void setObserver(std::weak_ptr<ViewObserver> observer);
  std::shared_ptr<ViewObserver> observer() const;

 protected:
  // Reports a change to the observer.
  void notify(ViewProperty property);
  // Only Label, StackView and ScrollView set it, in their constructors.
  void setLayoutRole(LayoutRole role) { layoutRole_ = role; }
  static inline std::uint64_t changeCount_ = 0;
  // Called after `child` has left this view's subviews.
  virtual void didRemoveSubview(View& /*child*/) {}
  // What the view shows, for accessibilityLabel() when no label was given.
  virtual std::string shownAccessibilityLabel() const;

 private:
  friend class Window;
  friend class ViewController;

  std::vector<std::shared_ptr<View>> subviews_;
  View* superview_ = nullptr;
  Window* window_ = nullptr;  // set on a view the window shows at its top
  std::weak_ptr<ViewObserver> observer_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;

  base::Color backgroundColor_ = base::Color::clear();
  double alpha_ = 1.0;
  bool hidden_ = false;
  double cornerRadius_ = 0;
  unsigned maskedCorners_ = kCornersAll;
  double borderWidth_ = 0;
  base::Color borderColor_ = base::Color::black();
  base::Color shadowColor_ = base::Color::black();
  double shadowOpacity_ = 0;
  double shadowRadius_ = 3;
  Size shadowOffset_{0, -3};
  bool clipsToBounds_ = false;
  bool userInteractionEnabled_ = true;
  int tag_ = 0;
  UserInterfaceStyle interfaceStyle_ = UserInterfaceStyle::unspecified;
  LayoutRole layoutRole_ = LayoutRole::plain;
  AccessibilityRole accessibilityRole_ = AccessibilityRole::group;
  std::string accessibilityLabel_;
  bool accessibilityChecked_ = false;
  float hugging_[2] = {kPriorityDefaultLow, kPriorityDefaultLow};
  float compression_[2] = {kPriorityDefaultHigh, kPriorityDefaultHigh};
  Layout layout_;
  Rect frame_;
  EdgeInsets safeAreaInsets_;
};

}  // namespace veranto::ui
