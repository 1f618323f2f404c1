#include <gtest/gtest.h>

#include "app/screens/consent_view_controller.h"
#include "app/screens/splash_view_controller.h"
#include "testing/sim_world.h"

namespace veranto::app {
namespace {

TEST(FirstLaunch, SplashHandsOverToConsentAfterTwoAndAHalfSeconds) {
  sim::SimWorld world;
  world.launch();
  world.advance(2.499);
  EXPECT_NE(std::dynamic_pointer_cast<SplashViewController>(world.root()), nullptr);
  world.advance(0.001);
  EXPECT_NE(std::dynamic_pointer_cast<ConsentViewController>(world.root()), nullptr);
  ASSERT_EQ(world.rootChanges().size(), 2u);
  EXPECT_DOUBLE_EQ(world.rootChanges()[1].time, 2.5);
  EXPECT_DOUBLE_EQ(world.rootChanges()[1].duration, 0.28);
}

}  // namespace
}  // namespace veranto::app
