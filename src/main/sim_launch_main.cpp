// Runs a first launch of the shell in the simulation and prints every root screen change
// with its virtual time: a fresh installation going online through the onboarding.
#include <cstdio>
#include <memory>

#include "app/screens/consent_view_controller.h"
#include "app/screens/permissions_view_controller.h"
#include "backends/sim/sim_world.h"

using namespace veranto;

namespace {
void printChanges(const sim::SimWorld& world, std::size_t& printed) {
  const auto& changes = world.rootChanges();
  for (; printed < changes.size(); ++printed) {
    const auto& c = changes[printed];
    if (c.duration > 0) {
      std::printf("%7.2f s  %s (cross-dissolve %.2f s)\n", c.time, c.screen.c_str(), c.duration);
    } else {
      std::printf("%7.2f s  %s\n", c.time, c.screen.c_str());
    }
  }
}
}  // namespace

int main() {
  sim::SimWorld world;
  world.setReachable(true);
  std::size_t printed = 0;
  std::printf("Simulated first launch (fresh installation, online)\n");
  world.launch();
  world.deliverPathAndRun({true, {platform::InterfaceType::wifi}});
  printChanges(world, printed);
  world.advance(2.5 + 0.28);
  printChanges(world, printed);

  // The user accepts the terms and continues.
  world.advance(3.0);
  if (auto consent = std::dynamic_pointer_cast<app::ConsentViewController>(world.root())) {
    std::printf("%7.2f s  user: accepts the terms and continues\n", world.now());
    consent->continueTapped();
  }
  world.advance(0.28);
  printChanges(world, printed);

  world.advance(2.0);
  if (auto permissions = std::dynamic_pointer_cast<app::PermissionsViewController>(world.root())) {
    std::printf("%7.2f s  user: finishes the permissions onboarding\n", world.now());
    permissions->proceed();
  }
  world.advance(0.28);
  printChanges(world, printed);
  std::printf("flags: consent_given=%d permissions_done=%d\n",
              world.defaults().boolValue("consent_given").value_or(false),
              world.defaults().boolValue("permissions_done").value_or(false));
  return 0;
}
