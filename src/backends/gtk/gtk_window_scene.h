#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <vector>

#include "backends/gtk/gtk_window_host.h"
#include "ui/window_scene.h"

namespace veranto::gtk {

// The desktop's window scene: each window made for it is a GtkWindow of the application.
class GtkWindowScene final : public ui::WindowScene {
 public:
  // `application` may be null (tests).
  explicit GtkWindowScene(GtkApplication* application) : application_(application) {}

  std::shared_ptr<ui::WindowHost> makeWindowHost() override;

  // The hosts made so far that still exist, oldest first.
  std::vector<std::shared_ptr<GtkWindowHost>> hosts() const;
  // Called with every new host before its window is shown.
  std::function<void(const std::shared_ptr<GtkWindowHost>&)> onHostMade;

 private:
  GtkApplication* application_;
  std::vector<std::weak_ptr<GtkWindowHost>> hosts_;
};

}  // namespace veranto::gtk
