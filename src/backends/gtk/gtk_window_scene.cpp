/*
 * Lists the hosts it makes by weak reference, so being listed keeps no window alive; expired
 * entries are dropped as each new host is added and skipped by hosts().
 */
#include "backends/gtk/gtk_window_scene.h"

namespace veranto::gtk {

std::shared_ptr<ui::WindowHost> GtkWindowScene::makeWindowHost() {
  auto host = std::make_shared<GtkWindowHost>(application_);
  std::erase_if(hosts_, [](const auto& weak) { return weak.expired(); });
  hosts_.push_back(host);
  if (onHostMade) onHostMade(host);
  return host;
}

std::vector<std::shared_ptr<GtkWindowHost>> GtkWindowScene::hosts() const {
  std::vector<std::shared_ptr<GtkWindowHost>> alive;
  for (const auto& weak : hosts_)
    if (auto host = weak.lock()) alive.push_back(host);
  return alive;
}

}  // namespace veranto::gtk
