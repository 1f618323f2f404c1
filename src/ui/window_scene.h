#pragma once

#include <memory>

#include "platform/scene.h"
#include "ui/window_host.h"

namespace veranto::ui {

// A scene that can hold windows. The backend that delivers it realises its windows.
class WindowScene : public platform::Scene {
 public:
  bool isWindowScene() const override { return true; }
  virtual std::shared_ptr<WindowHost> makeWindowHost() { return nullptr; }
};

}  // namespace veranto::ui
