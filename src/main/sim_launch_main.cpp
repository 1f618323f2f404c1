// Runs a first launch of the shell in the simulation and prints every root screen change
// with its virtual time: a fresh installation going online through the onboarding.
#include <cstdio>
#include <memory>

#include "app/screens/consent_view_controller.h"
#include "app/screens/permissions_view_controller.h"
#include "app/screens/store_view_controller.h"
#include "backends/sim/sim_world.h"

using namespace veranto;

namespace {
// `printed` is the caller's cursor into rootChanges(): it moves past each entry written, so the
// next call prints just what was added since. With 2 entries already printed and 3 in the list,
// only index 2 comes out.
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
// On the store screen: the connection drops, the next page cannot load and the bundled
// offline page takes its place; the connection returns and the app, back in the
// foreground, reopens the last storefront page by itself.
void showStoreRecovery(sim::SimWorld& world) {
  auto store = std::dynamic_pointer_cast<app::StoreViewController>(world.root());
  sim::SimWebView* page = world.lastWebView();
  // Without a store screen as root, or without a web view, the whole recovery part is skipped
  // silently.
  if (!store || !page) return;
  // The handle has to stay in a named local: destroying it ends the observation, and the address
  // changes below would no longer be printed.
  auto observation = page->observeURL([&world, page] {
    std::printf("%7.2f s  web view: %s\n", world.now(),
                page->url() ? page->url()->string().c_str() : "(no page)");
  });
  // Each advance of 1.0 s below is longer than this load time.
  world.webNetwork().loadDuration = 0.4;
  world.advance(1.0);
  if (!page->shownPage()) return;
  // Copied because the shown page changes with the navigation that follows, while both links are
  // built from this first address.
  const std::string home = page->shownPage()->string();
  std::printf("%7.2f s  store: shows %s\n", world.now(), home.c_str());
  std::printf("%7.2f s  user: opens the new arrivals\n", world.now());
  page->followLink(home + "/new-arrivals");
  world.advance(1.0);

  std::printf("%7.2f s  network: connection lost\n", world.now());
  // Reachability and the web network go down before the path update is delivered, so handlers run
  // by the delivery already find both offline.
  world.setReachable(false);
  world.webNetwork().setAvailable(false);
  world.deliverPathAndRun({false, {}});
  std::printf("%7.2f s  user: opens the sale page\n", world.now());
  page->followLink(home + "/sale");
  world.advance(1.0);

  std::printf("%7.2f s  user: leaves the app and comes back (still offline)\n", world.now());
  // Leaving the app is only printed; the return to the foreground is the one event posted.
  world.notificationCenter().post(platform::kApplicationDidBecomeActive);
  world.advance(1.0);

  std::printf("%7.2f s  network: Wi-Fi is back\n", world.now());
  // Same order as for the loss: both are up again before the path handlers run.
  world.setReachable(true);
  world.webNetwork().setAvailable(true);
  world.deliverPathAndRun({true, {platform::InterfaceType::wifi}});
  std::printf("%7.2f s  user: comes back to the app\n", world.now());
  world.notificationCenter().post(platform::kApplicationDidBecomeActive);
  world.advance(1.0);
  if (page->shownPage()) {
    std::printf("%7.2f s  store: shows %s again\n", world.now(),
                page->shownPage()->string().c_str());
  }
  // A flag that was never written has no value and prints as 0.
  std::printf("flags: store_loaded=%d\n",
              world.defaults().boolValue("store_loaded").value_or(false));
}
}  // namespace

int main() {
  sim::SimWorld world;
  // Set before launch() so that the first launch already finds the network reachable.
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
  // The cast doubles as a check of the current screen: if another one is root, the step is skipped
  // and its "user:" line is missing from the output.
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
  // Read after both onboarding steps, so a skipped step can show here as 0.
  std::printf("flags: consent_given=%d permissions_done=%d\n",
              world.defaults().boolValue("consent_given").value_or(false),
              world.defaults().boolValue("permissions_done").value_or(false));
  showStoreRecovery(world);
  return 0;
}
