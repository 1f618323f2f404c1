#include <gtest/gtest.h>

#include <any>

#include "app/delegates/app_delegate.h"
#include "app/delegates/scene_delegate.h"
#include "app/screens/splash_view_controller.h"
#include "bridge/remote_notifications.h"
#include "testing/sim_world.h"

namespace veranto::app {
namespace {

class DelegatesTest : public ::testing::Test {
 protected:
  sim::SimWorld world;
};

TEST_F(DelegatesTest, LaunchReturnsTrueAndCreatesNothing) {
  AppDelegate delegate;
  EXPECT_TRUE(delegate.didFinishLaunching());
  EXPECT_EQ(delegate.window, nullptr);
  EXPECT_EQ(world.pathMonitorsMade(), 0);
  EXPECT_TRUE(world.rootChanges().empty());
}

TEST_F(DelegatesTest, SceneConfigurationIsDefaultWithTheSessionRole) {
  AppDelegate delegate;
  platform::SceneSession session{"SomeRole"};
  auto configuration = delegate.configurationForConnecting(session);
  EXPECT_EQ(configuration.name, "Default Configuration");
  EXPECT_EQ(configuration.sessionRole, "SomeRole");
  ASSERT_TRUE(configuration.makeDelegate);
  EXPECT_NE(configuration.makeDelegate(), configuration.makeDelegate())
      << "a new delegate each time";
}

TEST_F(DelegatesTest, SceneConnectionShowsTheSplashBeforeForwardingToTheBridge) {
  world.launch();
  ASSERT_NE(world.window(), nullptr);
  EXPECT_EQ(world.window()->backgroundColor(), base::Color::white());
  EXPECT_TRUE(world.window()->isKeyWindow());
  EXPECT_NE(std::dynamic_pointer_cast<SplashViewController>(world.root()), nullptr);
  EXPECT_TRUE(world.window()->transitions().empty()) << "the splash is set directly";
  ASSERT_NE(world.pathMonitor(), nullptr) << "the router's install starts the monitor";
  EXPECT_EQ(world.pathMonitor()->startCount, 1);
  ASSERT_EQ(world.forwarder().calls.size(), 1u);
  EXPECT_EQ(world.forwarder().calls[0].operation, "sceneWillConnect");
  EXPECT_TRUE(world.forwarder().calls[0].windowHadRoot);
}

TEST_F(DelegatesTest, ANonWindowSceneGetsNothingAtAll) {
  SceneDelegate delegate;
  delegate.sceneWillConnect(std::make_shared<platform::Scene>(), {}, {});
  EXPECT_EQ(delegate.window, nullptr);
  EXPECT_EQ(world.pathMonitorsMade(), 0);
  EXPECT_TRUE(world.forwarder().calls.empty());
}

TEST_F(DelegatesTest, OpenURLAndContinueActivityAreForwardedUnchanged) {
  world.launch();
  auto url = *base::Url::parse("https://shop.veranto.example/p/1");
  std::vector<platform::UrlContext> contexts{{url}};
  world.sceneDelegate()->openURLContexts(nullptr, contexts);
  world.sceneDelegate()->continueUserActivity(nullptr, {"browse", url});
  ASSERT_EQ(world.forwarder().calls.size(), 3u);
  EXPECT_EQ(world.forwarder().calls[1].operation, "openURLContexts");
  ASSERT_EQ(world.forwarder().calls[1].contexts.size(), 1u);
  EXPECT_EQ(world.forwarder().calls[1].contexts[0].url, url);
  EXPECT_EQ(world.forwarder().calls[2].operation, "continueUserActivity");
  EXPECT_EQ(world.forwarder().calls[2].activity->activityType, "browse");
}

TEST_F(DelegatesTest, RemoteNotificationRelays) {
  AppDelegate delegate;
  std::vector<std::string> posted;
  std::any lastObject;
  for (const char* name :
       {bridge::kDidRegisterForRemoteNotifications,
        bridge::kDidFailToRegisterForRemoteNotifications, kDidReceiveRemoteNotification}) {
    world.notificationCenter().addObserver(name, [&](const platform::Notification& n) {
      posted.push_back(n.name);
      lastObject = n.object;
    });
  }
  delegate.didRegisterForRemoteNotifications({1, 2, 3});
  EXPECT_EQ(std::any_cast<std::vector<std::uint8_t>>(lastObject),
            (std::vector<std::uint8_t>{1, 2, 3}));
  delegate.didFailToRegisterForRemoteNotifications("no entitlement");
  EXPECT_EQ(std::any_cast<std::string>(lastObject), "no entitlement");

  std::optional<BackgroundFetchResult> result;
  std::size_t postedBeforeCompletion = 0;
  delegate.didReceiveRemoteNotification({{"aps", std::string("x")}}, [&](BackgroundFetchResult r) {
    result = r;
    postedBeforeCompletion = posted.size();
  });
  EXPECT_EQ(result, BackgroundFetchResult::newData);
  EXPECT_EQ(postedBeforeCompletion, 3u) << "the payload is posted before the completion runs";
  EXPECT_EQ(posted.back(), "didReceiveRemoteNotification");
}

}  // namespace
}  // namespace veranto::app
