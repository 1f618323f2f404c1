// Runs a first launch of the shell in the simulation and prints every root screen change
// with its virtual time: a fresh installation going online through the onboarding, driven
// by a simulated user (ticks, taps, answers to the system prompts).
#include <cstdio>
#include <memory>
#include <string>

#include "app/screens/store_view_controller.h"
#include "testing/sim_user.h"
#include "testing/sim_world.h"

using namespace veranto;

namespace {

// Prints the root changes that happened since the last call.
class ChangePrinter {
 public:
  explicit ChangePrinter(const sim::SimWorld& world) : world_(world) {}
  void flush() {
    const auto& changes = world_.rootChanges();
    for (; printed_ < changes.size(); ++printed_) {
      const auto& c = changes[printed_];
      if (c.duration > 0) {
        std::printf("%7.2f s  %s (cross-dissolve %.2f s)\n", c.time, c.screen.c_str(), c.duration);
      } else {
        std::printf("%7.2f s  %s\n", c.time, c.screen.c_str());
      }
    }
  }
  void note(const std::string& text) const {
    std::printf("%7.2f s    user: %s\n", world_.now(), text.c_str());
  }

 private:
  const sim::SimWorld& world_;
  std::size_t printed_ = 0;
};

// The splash shows for 2.5 s, then the consent screen fades in.
void waitThroughSplash(sim::SimWorld& world, ChangePrinter& out) {
  world.advance(2.5 + 0.28);
  out.flush();
}

// The user reads for a while, ticks both rows and continues.
void acceptConsent(sim::SimWorld& world, sim::SimUser& user, ChangePrinter& out) {
  if (user.screenName() != "ConsentViewController") return;
  world.advance(3.0);
  user.toggle("I have read and accept the Terms of Service");
  user.toggle("I have read and accept the Privacy Policy");
  out.note("ticks both rows and taps Continue");
  user.tap("Continue");
  out.flush();
  world.advance(0.28);
}

// The user taps "Allow and continue" and answers each system prompt after a moment;
// the screen continues by itself 0.35 s after the last answer.
void grantPermissions(sim::SimWorld& world, sim::SimUser& user, ChangePrinter& out) {
  if (user.screenName() != "PermissionsViewController") return;
  world.location().willAnswer = std::nullopt;  // each prompt waits for the user
  world.camera().willAnswer = std::nullopt;
  world.notifications().willAnswer = std::nullopt;
  world.advance(2.0);
  out.note("taps \"Allow and continue\"");
  user.tap("Allow and continue");
  for (int step = 0; step < 3; ++step) {
    world.runUntilIdle();
    world.advance(1.2);
    if (world.location().isPromptShowing()) {
      out.note("allows location while using the app");
      world.location().answerPrompt(platform::LocationAuthorizationStatus::authorizedWhenInUse);
    } else if (world.camera().isPromptShowing()) {
      out.note("allows the camera");
      world.camera().answerPrompt(true);
    } else if (world.notifications().isPromptShowing()) {
      out.note("allows notifications");
      world.notifications().answerPrompt(true);
    }
  }
  world.runUntilIdle();
  world.advance(0.35 + 0.28);
  out.flush();
}

// On the store screen: the connection drops, the next page cannot load and the bundled
// offline page takes its place; the connection returns and the app, back in the
// foreground, reopens the last storefront page by itself.
void showStoreRecovery(sim::SimWorld& world) {
  auto store = std::dynamic_pointer_cast<app::StoreViewController>(world.root());
  sim::SimWebView* page = world.lastWebView();
  if (!store || !page) return;
  auto observation = page->observeURL([&world, page] {
    std::printf("%7.2f s  web view: %s\n", world.now(),
                page->url() ? page->url()->string().c_str() : "(no page)");
  });
  world.webNetwork().loadDuration = 0.4;
  world.advance(1.0);
  if (!page->shownPage()) return;
  const std::string home = page->shownPage()->string();
  std::printf("%7.2f s  store: shows %s\n", world.now(), home.c_str());
  std::printf("%7.2f s  user: opens the new arrivals\n", world.now());
  page->followLink(home + "/new-arrivals");
  world.advance(1.0);

  std::printf("%7.2f s  network: connection lost\n", world.now());
  world.setReachable(false);
  world.webNetwork().setAvailable(false);
  world.deliverPathAndRun({false, {}});
  std::printf("%7.2f s  user: opens the sale page\n", world.now());
  page->followLink(home + "/sale");
  world.advance(1.0);

  std::printf("%7.2f s  user: leaves the app and comes back (still offline)\n", world.now());
  world.notificationCenter().post(platform::kApplicationDidBecomeActive);
  world.advance(1.0);

  std::printf("%7.2f s  network: Wi-Fi is back\n", world.now());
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
  std::printf("flags: store_loaded=%d\n",
              world.defaults().boolValue("store_loaded").value_or(false));
}
}  // namespace

int main() {
  sim::SimWorld world;
  sim::SimUser user(world);
  ChangePrinter out(world);
  world.setReachable(true);
  std::printf("Simulated first launch (fresh installation, online)\n");
  world.launch();
  world.deliverPathAndRun({true, {platform::InterfaceType::wifi}});
  out.flush();

  waitThroughSplash(world, out);
  acceptConsent(world, user, out);
  grantPermissions(world, user, out);

  std::printf("flags: consent_given=%d permissions_done=%d\n",
              world.defaults().boolValue("consent_given").value_or(false),
              world.defaults().boolValue("permissions_done").value_or(false));
  showStoreRecovery(world);
  return 0;
}
