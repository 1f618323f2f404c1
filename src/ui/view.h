#pragma once

#include <memory>
#include <vector>

#include "base/color.h"

namespace veranto::ui {

// A node of the retained view tree. The core builds and styles it; a backend realises it.
class View : public std::enable_shared_from_this<View> {
 public:
  View() = default;
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  static std::shared_ptr<View> make() { return std::make_shared<View>(); }

  void addSubview(std::shared_ptr<View> child);
  void removeFromSuperview();
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  View* superview() const { return superview_; }

  // The layout hook: a backend calls it with the view's bounds after laying it out.
  virtual void layoutSubviews() {}
  // Lays out now what is pending (the backend realises the layout; the core has nothing
  // to measure).
  virtual void layoutIfNeeded() {}

  base::Color backgroundColor = base::Color::clear();
  double alpha = 1.0;
  bool isHidden = false;
  int tag = 0;

 private:
  std::vector<std::shared_ptr<View>> subviews_;
  View* superview_ = nullptr;
};

}  // namespace veranto::ui
