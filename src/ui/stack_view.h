#pragma once

#include <map>
#include <memory>
#include <vector>

#include "ui/view.h"

namespace veranto::ui {

// Cross-axis placement of the arranged views: fill stretches them; leading/top and
// trailing/bottom align their starts or ends; center centres them.
enum class StackAlignment { fill, leading, top, center, trailing, bottom };

// Along the axis: fill keeps each view's own size; fillEqually gives all the same size.
enum class StackDistribution { fill, fillEqually };

// Lays out its arranged views in a row or a column. Arranged views are subviews; a hidden
// one gives up its place (and the gap after it).
//
//   auto stack = StackView::make(Axis::vertical);
//   stack->addArrangedSubview(title);
//   stack->setCustomSpacing(12, *title);
//   stack->addArrangedSubview(body);
class StackView : public View {
 public:
  explicit StackView(Axis axis = Axis::horizontal) : axis_(axis) {
    setLayoutRole(LayoutRole::stack);
  }
  static std::shared_ptr<StackView> make(Axis axis = Axis::horizontal);

  void addArrangedSubview(std::shared_ptr<View> view);
  // Leaves the view a plain subview.
  void removeArrangedSubview(const View& view);
  const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return arranged_; }

  Axis axis() const { return axis_; }
  void setAxis(Axis axis);
  double spacing() const { return spacing_; }
  void setSpacing(double spacing);
  // The gap after `view` instead of spacing().
  void setCustomSpacing(double spacing, const View& after);
  double spacingAfter(const View& view) const;
  StackAlignment alignment() const { return alignment_; }
  void setAlignment(StackAlignment alignment);
  StackDistribution distribution() const { return distribution_; }
  void setDistribution(StackDistribution distribution);

 protected:
  void didRemoveSubview(View& child) override;

 private:
  Axis axis_;
  double spacing_ = 0;
  StackAlignment alignment_ = StackAlignment::fill;
  StackDistribution distribution_ = StackDistribution::fill;
  std::vector<std::shared_ptr<View>> arranged_;
  std::map<const View*, double> customSpacing_;
};

}  // namespace veranto::ui
