// The permission kinds and the centre's order of flag writes, field writes and completions.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "app/services/permission_centre.h"
#include "app/services/prefs.h"
#include "testing/sim_world.h"

namespace veranto {
namespace {

using app::PermissionCentre;
using app::PermissionKind;
using app::Prefs;
using LocationStatus = platform::LocationAuthorizationStatus;
using CameraStatus = platform::CameraAuthorizationStatus;

TEST(PermissionKind, CasesInOrderWithTheirTexts) {
  const auto kinds = PermissionKind::allKinds();
  ASSERT_EQ(kinds.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(kinds[i].rawValue(), i);
  EXPECT_EQ(kinds[0], PermissionKind::location);
  EXPECT_EQ(kinds[1], PermissionKind::camera);
  EXPECT_EQ(kinds[2], PermissionKind::notifications);

  EXPECT_EQ(PermissionKind::fromRawValue(2), PermissionKind(PermissionKind::notifications));
  EXPECT_EQ(PermissionKind::fromRawValue(-1), std::nullopt);
  EXPECT_EQ(PermissionKind::fromRawValue(3), std::nullopt);

  PermissionKind location = PermissionKind::location;
  EXPECT_EQ(location.title(), "Location");
  EXPECT_EQ(location.symbolName(), "mappin.and.ellipse");
  EXPECT_EQ(location.detail(), "Show you products and suppliers that ship to your area");
  EXPECT_EQ(location.stepLabel(), "Location");
  PermissionKind camera = PermissionKind::camera;
  EXPECT_EQ(camera.title(), "Camera");
  EXPECT_EQ(camera.symbolName(), "camera.fill");
  EXPECT_EQ(camera.detail(), "Scan a product barcode and attach photos to your orders");
  EXPECT_EQ(camera.stepLabel(), "Camera");
  PermissionKind notifications = PermissionKind::notifications;
  EXPECT_EQ(notifications.title(), "Notifications");
  EXPECT_EQ(notifications.symbolName(), "bell.fill");
  EXPECT_EQ(notifications.detail(), "Tell you about order updates, offers and price drops");
  EXPECT_EQ(notifications.stepLabel(), "Alerts");  // not its card title
}

class PermissionCentreTest : public ::testing::Test {
 protected:
  bool flag(const char* key) { return world.defaults().boolValue(key).value_or(false); }
  void clearFlag(const char* key) { world.defaults().values.erase(key); }
  // The centre made and its location manager's first report handled.
  PermissionCentre& settledCentre() {
    auto& centre = PermissionCentre::shared();
    world.runUntilIdle();
    return centre;
  }

  sim::SimWorld world;
};

TEST_F(PermissionCentreTest, TheManagersFirstReportSetsAskedLocation) {
  PermissionCentre::shared();
  // The report arrives on a later turn, and is then handed on once more.
  EXPECT_FALSE(flag(Prefs::kAskedLocation));
  world.runUntilIdle();
  EXPECT_TRUE(flag(Prefs::kAskedLocation));
  EXPECT_EQ(world.location().managersMade, 1);
  EXPECT_EQ(world.location().whenInUseRequests, 0);
}

TEST_F(PermissionCentreTest, GrantedAndNeedsSettingsReadLocationAndCameraLive) {
  auto& centre = settledCentre();
  struct LocationCase {
    LocationStatus status;
    bool granted, needsSettings;
  };
  for (auto c : {LocationCase{LocationStatus::notDetermined, false, false},
                 LocationCase{LocationStatus::restricted, false, true},
                 LocationCase{LocationStatus::denied, false, true},
                 LocationCase{LocationStatus::authorizedAlways, true, false},
                 LocationCase{LocationStatus::authorizedWhenInUse, true, false}}) {
    world.location().setStatus(c.status);
    EXPECT_EQ(centre.granted(PermissionKind::location), c.granted) << int(c.status);
    EXPECT_EQ(centre.needsSettings(PermissionKind::location), c.needsSettings) << int(c.status);
  }
  struct CameraCase {
    CameraStatus status;
    bool granted, needsSettings;
  };
  for (auto c : {CameraCase{CameraStatus::notDetermined, false, false},
                 CameraCase{CameraStatus::restricted, false, true},
                 CameraCase{CameraStatus::denied, false, true},
                 CameraCase{CameraStatus::authorized, true, false}}) {
    world.camera().status = c.status;
    EXPECT_EQ(centre.granted(PermissionKind::camera), c.granted) << int(c.status);
    EXPECT_EQ(centre.needsSettings(PermissionKind::camera), c.needsSettings) << int(c.status);
  }
}

TEST_F(PermissionCentreTest, NotificationsCountOnlyAsOfTheLastRefresh) {
  auto& centre = settledCentre();
  world.notifications().status = 2;
  // Before the first refresh: neither granted nor in need of Settings.
  EXPECT_FALSE(centre.granted(PermissionKind::notifications));
  EXPECT_FALSE(centre.needsSettings(PermissionKind::notifications));

  struct Case {
    int status;
    bool granted, needsSettings;
  };
  for (auto c :
       {Case{0, false, false}, Case{1, false, true}, Case{2, true, false}, Case{3, true, false},
        Case{4, true, false}, Case{5, false, false}, Case{-1, false, false}}) {
    world.notifications().status = c.status;
    int completions = 0;
    centre.refresh([&] { ++completions; });
    EXPECT_EQ(completions, 0);  // the answer comes from another thread, then a main turn
    world.runUntilIdle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(centre.granted(PermissionKind::notifications), c.granted) << c.status;
    EXPECT_EQ(centre.needsSettings(PermissionKind::notifications), c.needsSettings) << c.status;
  }
}

TEST_F(PermissionCentreTest, DecidedLocationCompletesBeforeRequestReturnsAndWritesNothing) {
  world.location().setStatus(LocationStatus::denied);
  auto& centre = settledCentre();
  clearFlag(Prefs::kAskedLocation);  // the manager's first report set it

  int completions = 0;
  centre.request(PermissionKind::location, [&] { ++completions; });
  EXPECT_EQ(completions, 1);
  world.runUntilIdle();
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(flag(Prefs::kAskedLocation));
  EXPECT_EQ(world.location().whenInUseRequests, 0);
}

TEST_F(PermissionCentreTest, ALocationAnswerCompletesOnALaterTurnAfterTheFlag) {
  world.location().willAnswer = LocationStatus::authorizedWhenInUse;
  auto& centre = settledCentre();
  clearFlag(Prefs::kAskedLocation);

  bool flagSetAtCompletion = false;
  bool grantedAtCompletion = false;
  int completions = 0;
  centre.request(PermissionKind::location, [&] {
    ++completions;
    flagSetAtCompletion = flag(Prefs::kAskedLocation);
    grantedAtCompletion = centre.granted(PermissionKind::location);
  });
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(world.location().whenInUseRequests, 1);
  world.runUntilIdle();
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(flagSetAtCompletion);
  EXPECT_TRUE(grantedAtCompletion);
}

TEST_F(PermissionCentreTest, ASecondLocationRequestDropsTheFirstCompletion) {
  world.location().willAnswer = std::nullopt;  // the prompt stays up
  auto& centre = settledCentre();

  auto firstToken = std::make_shared<int>(0);
  std::weak_ptr<int> firstAlive = firstToken;
  int first = 0;
  int second = 0;
  centre.request(PermissionKind::location, [&, firstToken] { ++first; });
  firstToken.reset();
  world.runUntilIdle();
  centre.request(PermissionKind::location, [&] { ++second; });
  // The first completion is released without being called.
  EXPECT_TRUE(firstAlive.expired());
  ASSERT_TRUE(world.location().isPromptShowing());

  world.location().answerPrompt(LocationStatus::denied);
  world.runUntilIdle();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(centre.needsSettings(PermissionKind::location));
}

TEST_F(PermissionCentreTest, AChangeWithoutAPendingRequestOnlySetsTheFlag) {
  auto& centre = settledCentre();
  clearFlag(Prefs::kAskedLocation);
  world.location().reportChange();  // status still not determined, services on
  world.runUntilIdle();
  EXPECT_TRUE(flag(Prefs::kAskedLocation));
  EXPECT_FALSE(centre.granted(PermissionKind::location));
}

TEST_F(PermissionCentreTest, ServicesOffAndNotDeterminedIgnoresChanges) {
  world.location().servicesEnabled = false;
  auto& centre = settledCentre();
  EXPECT_FALSE(flag(Prefs::kAskedLocation));  // the first report was ignored too

  int completions = 0;
  centre.request(PermissionKind::location, [&] { ++completions; });
  EXPECT_FALSE(world.location().isPromptShowing());
  world.location().reportChange();
  world.runUntilIdle();
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(flag(Prefs::kAskedLocation));

  // The stored completion runs at the next accepted change.
  world.location().servicesEnabled = true;
  world.location().reportChange();
  world.runUntilIdle();
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(flag(Prefs::kAskedLocation));
}

TEST_F(PermissionCentreTest, ServicesOffWithADecidedStatusStillCounts) {
  world.location().setStatus(LocationStatus::denied);
  world.location().servicesEnabled = false;
  settledCentre();
  EXPECT_TRUE(flag(Prefs::kAskedLocation));
}

TEST_F(PermissionCentreTest, CameraOnDeniedStillAsksAndFlagsOnALaterTurn) {
  world.camera().status = CameraStatus::denied;
  auto& centre = settledCentre();
  int completions = 0;
  bool onMainThread = false;
  centre.request(PermissionKind::camera, [&] {
    ++completions;
    onMainThread = world.queue().isMainThread();
  });
  EXPECT_EQ(world.camera().requests, 1);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(flag(Prefs::kAskedCamera));
  world.runUntilIdle();
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(onMainThread);
  EXPECT_TRUE(flag(Prefs::kAskedCamera));
  EXPECT_TRUE(centre.needsSettings(PermissionKind::camera));
}

TEST_F(PermissionCentreTest, CameraPromptHeldUntilTheUserAnswers) {
  world.camera().willAnswer = std::nullopt;
  auto& centre = settledCentre();
  int completions = 0;
  centre.request(PermissionKind::camera, [&] { ++completions; });
  world.runUntilIdle();
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(flag(Prefs::kAskedCamera));
  ASSERT_TRUE(world.camera().answerPrompt(true));
  world.runUntilIdle();
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(flag(Prefs::kAskedCamera));
  EXPECT_TRUE(centre.granted(PermissionKind::camera));
}

TEST(PermissionCentreNotifications, CompletionSeesTheSettingsReadAgain) {
  for (bool allow : {true, false}) {
    sim::SimWorld fresh;  // one installation per answer
    fresh.notifications().willAnswer = allow;
    fresh.notifications().answerError = std::string("ignored");
    auto& centre = PermissionCentre::shared();
    int completions = 0;
    bool grantedInside = !allow;
    bool needsSettingsInside = allow;
    bool flagInside = false;
    centre.request(PermissionKind::notifications, [&] {
      ++completions;
      grantedInside = centre.granted(PermissionKind::notifications);
      needsSettingsInside = centre.needsSettings(PermissionKind::notifications);
      flagInside = fresh.defaults().boolValue(Prefs::kAskedNotifications).value_or(false);
    });
    fresh.runUntilIdle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(grantedInside, allow);
    EXPECT_EQ(needsSettingsInside, !allow);
    EXPECT_TRUE(flagInside);
    EXPECT_EQ(fresh.notifications().requestedOptions, std::vector<unsigned>{7});
    EXPECT_EQ(fresh.notifications().settingsReads, 1);
  }
}

TEST_F(PermissionCentreTest, APendingNotificationPromptCompletesNothing) {
  world.notifications().willAnswer = std::nullopt;
  auto& centre = settledCentre();
  int completions = 0;
  centre.request(PermissionKind::notifications, [&] { ++completions; });
  world.runUntilIdle();
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(flag(Prefs::kAskedNotifications));
  EXPECT_EQ(world.notifications().settingsReads, 0);
}

TEST_F(PermissionCentreTest, AnswersAfterTheCentreIsGoneDoNothing) {
  world.camera().willAnswer = std::nullopt;
  world.notifications().willAnswer = std::nullopt;
  int completions = 0;
  PermissionCentre::shared().request(PermissionKind::camera, [&] { ++completions; });
  PermissionCentre::shared().request(PermissionKind::notifications, [&] { ++completions; });
  PermissionCentre::shared().refresh([&] { ++completions; });
  PermissionCentre::resetShared();
  world.camera().answerPrompt(true);
  world.notifications().answerPrompt(true);
  world.location().reportChange();
  world.runUntilIdle();
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(flag(Prefs::kAskedCamera));
  EXPECT_FALSE(flag(Prefs::kAskedNotifications));
  EXPECT_FALSE(flag(Prefs::kAskedLocation));
}

TEST_F(PermissionCentreTest, OpenSettingsOpensTheAppsPageOnALaterTurn) {
  auto& centre = settledCentre();
  centre.openSettings();
  EXPECT_TRUE(world.system().openedURLs.empty());
  world.runUntilIdle();
  EXPECT_EQ(world.system().openedURLs, std::vector<std::string>{"app-settings:"});

  world.system().settingsURL = "not a url";
  centre.openSettings();
  world.runUntilIdle();
  EXPECT_EQ(world.system().openedURLs.size(), 1u);
}

}  // namespace
}  // namespace veranto
