// The developer's debug log: what a returning user's launch to the store writes there, and
// that nothing is written (nor made) while no one reads it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/services/prefs.h"
#include "platform/debug_log.h"
#include "screen_fixture.h"

namespace veranto::app {
namespace {

class RecordingLog final : public platform::DebugLog {
 public:
  bool on = true;
  std::vector<std::string> lines;
  bool enabled() const override { return on; }
  void write(const std::string& message) override { lines.push_back(message); }
};

class DebugLogTest : public ScreenTest {
 protected:
  void SetUp() override { world.platform().debugLog = log; }

  // The lines in order, joined, for failure messages.
  std::string all() const {
    std::string text;
    for (const auto& line : log->lines)
      text += line + "\n";
    return text;
  }
  // The index of the first line that starts with `prefix` at or after `from`, or -1.
  int find(const std::string& prefix, int from = 0) const {
    for (int i = from; i < static_cast<int>(log->lines.size()); ++i) {
      if (log->lines[i].rfind(prefix, 0) == 0) return i;
    }
    return -1;
  }

  void launchReturningUser() {
    setFlag(Prefs::kConsentGiven);
    setFlag(Prefs::kPermissionsDone);
    world.setReachable(true);
    world.launch();
    world.advance(10);
  }

  std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
};

TEST_F(DebugLogTest, TellsTheScreensTheStoreURLTheUpdateCheckAndWebProcessEndsInOrder) {
  launchReturningUser();
  ASSERT_EQ(user.screenName(), "StoreViewController");
  ASSERT_TRUE(world.http().reply({R"({"success": true, "update_available": false})", 200, {}}));
  world.runUntilIdle();
  world.lastWebView()->terminateWebProcess();
  world.runUntilIdle();

  const int splash = find("screen SplashViewController");
  const int store = find("screen StoreViewController", splash);
  const int url = find("store URL https://", store);
  const int request = find("update request https://", url);
  const int reply = find("update reply HTTP 200: no update", request);
  const int ended = find("web process ended: crashed", reply);
  EXPECT_GE(splash, 0) << all();
  EXPECT_GT(store, splash) << all();
  EXPECT_GT(url, store) << all();
  EXPECT_GT(request, url) << all();
  EXPECT_GT(reply, request) << all();
  EXPECT_GT(ended, reply) << all();
}

TEST_F(DebugLogTest, SaysWhyAnUpdateCheckGotNoAnswerOrWasNotSent) {
  launchReturningUser();
  ASSERT_TRUE(world.http().reply({std::nullopt, std::nullopt, "connection refused"}));
  world.runUntilIdle();
  EXPECT_GE(find("update reply failed: connection refused"), 0) << all();

  // Coming back within 12 hours: nothing is sent, and the log says why.
  world.notificationCenter().post(platform::kApplicationDidBecomeActive);
  world.runUntilIdle();
  EXPECT_GE(find("update check skipped: the last one was"), 0) << all();
}

TEST_F(DebugLogTest, NothingIsWrittenWhileTheLogIsOff) {
  log->on = false;
  launchReturningUser();
  EXPECT_EQ(user.screenName(), "StoreViewController");
  EXPECT_TRUE(log->lines.empty()) << all();
}

}  // namespace
}  // namespace veranto::app
