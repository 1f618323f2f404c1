#pragma once

#include <memory>

#include "ui/view.h"

namespace veranto::ui {

// The place of the platform's web view in the tree. The core only places it; the backend
// attaches its engine's view (a WebKit widget, the simulation's page model) through the
// opaque handle and draws it in the slot's frame.
class WebViewSlot : public View {
 public:
  static std::shared_ptr<WebViewSlot> make() { return std::make_shared<WebViewSlot>(); }

  const std::shared_ptr<void>& engineView() const { return engineView_; }
  void setEngineView(std::shared_ptr<void> engineView);

 private:
  std::shared_ptr<void> engineView_;
};

}  // namespace veranto::ui
