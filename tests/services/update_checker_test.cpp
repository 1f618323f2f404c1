// The update checker on virtual time: when it asks, what it sends, what it presents.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/services/prefs.h"
#include "app/update/update_checker.h"
#include "testing/sim_world.h"

namespace veranto {
namespace {

using app::Prefs;
using app::UpdateAlert;
using app::UpdateChecker;

const char* kOffer =
    R"({"success": true, "update_available": true, "latest_version_code": 46,
        "latest_version_name": "2.4", "notes": "", "url": "https://apps.example/veranto"})";

class UpdateCheckerTest : public ::testing::Test {
 protected:
  UpdateCheckerTest() {
    world.setReachable(true);
    UpdateChecker::shared().setPresenter(
        [this](const std::shared_ptr<ui::ViewController>& from, const UpdateAlert& alert) {
          presented.push_back({from, alert, world.queue().isMainThread()});
        });
  }

  void check() { UpdateChecker::shared().checkIfNeeded(screen); }
  std::size_t requests() { return world.http().requests().size(); }
  void replyAndRun(platform::HttpReply reply) {
    ASSERT_TRUE(world.http().reply(std::move(reply)));
    world.runUntilIdle();
  }
  void replyOK(const std::string& body) { replyAndRun({body, 200, std::nullopt}); }
  void setBuild(platform::InfoValue build, platform::InfoValue name = std::string("2.3.1")) {
    auto bundle = sim::SimWorld::defaultBundle();
    bundle.values["CFBundleVersion"] = std::move(build);
    bundle.values["CFBundleShortVersionString"] = std::move(name);
    world.setBundle(bundle);
  }
  std::optional<double> lastCheck() {
    return world.defaults().doubleValue(Prefs::kUpdateLastCheck);
  }

  struct Presented {
    std::shared_ptr<ui::ViewController> from;
    UpdateAlert alert;
    bool onMainThread;
  };
  sim::SimWorld world;
  std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
  std::vector<Presented> presented;
};

// What cannot go into the User-Agent header is named at start-up.
TEST_F(UpdateCheckerTest, AVersionNameThatCannotBeAHeaderIsNamedAtStartUp) {
  struct Case {
    const char* name;
    bool warned;
  };
  const Case cases[] = {
      {"2.3.1", false}, {"2.3.1 beta\t2", false}, {"2.3.1\r\n", true}, {"2.3.1\nX-A: b", true},
      {"2.3\r1", true}, {"2.3.1\x7f", true},      {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setBuild(std::string("45"), std::string(c.name));
    auto warning = UpdateChecker::startupWarning();
    EXPECT_EQ(warning.has_value(), c.warned);
    if (warning) {
      EXPECT_NE(warning->find("CFBundleShortVersionString"), std::string::npos) << *warning;
      EXPECT_EQ(warning->find('\n'), std::string::npos);
    }
  }
  setBuild(std::string("45"), std::int64_t{2});  // not text: the name is "0"
  EXPECT_FALSE(UpdateChecker::startupWarning());
}

TEST_F(UpdateCheckerTest, TheFirstCheckSendsTheExactRequest) {
  setBuild(std::string("45"), std::string("2.3.1"));
  const double now = world.clock().now();
  check();
  ASSERT_EQ(requests(), 1u);
  const auto& request = world.http().requests()[0];
  EXPECT_EQ(request.url.string(),
            "https://shop.veranto.example/api/v1/app/update?platform=ios&version_code=45");
  EXPECT_EQ(request.method, "GET");
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"Accept", "application/json"}, {"User-Agent", "veranto-ios/2.3.1"}};
  EXPECT_EQ(request.headers, headers);
  EXPECT_EQ(request.cachePolicy, platform::CachePolicy::protocolDefault);
  EXPECT_EQ(request.timeoutSeconds, 10);
  EXPECT_EQ(lastCheck(), now);  // written before the request goes out
  EXPECT_TRUE(UpdateChecker::shared().isChecking());
}

TEST_F(UpdateCheckerTest, ALoopbackDevelopmentStoreGetsPlainHttpOnItsPort) {
  auto bundle = sim::SimWorld::defaultBundle();
  bundle.values["StoreHost"] = std::string("127.0.0.1");
  bundle.values["StorePort"] = std::int64_t{8080};
  bundle.values["StoreScheme"] = std::string("http");
  world.setBundle(bundle);
  check();
  ASSERT_EQ(requests(), 1u);
  EXPECT_EQ(world.http().requests()[0].url.string(),
            "http://127.0.0.1:8080/api/v1/app/update?platform=ios&version_code=45");
}

TEST_F(UpdateCheckerTest, AnOfferReachesThePresenterWithTheGivenController) {
  setBuild(std::string("45"), std::string("2.3.1"));
  check();
  replyOK(kOffer);
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_EQ(presented[0].from, screen);
  EXPECT_TRUE(presented[0].onMainThread);
  EXPECT_EQ(presented[0].alert.message,
            "veranto 2.4 is available. You have version 2.3.1.\n\n"
            "Update now to get the latest fixes and improvements.");
  EXPECT_FALSE(UpdateChecker::shared().isChecking());

  // "Update now" opens the reply's address with the system.
  app::openUpdateURL(presented[0].alert);
  EXPECT_EQ(world.system().openedURLs, std::vector<std::string>{"https://apps.example/veranto"});
}

TEST_F(UpdateCheckerTest, TheControllerIsKeptUntilTheReplyIsHandled) {
  std::weak_ptr<ui::ViewController> weakScreen = screen;
  check();
  screen.reset();  // the store screen was replaced meanwhile
  EXPECT_FALSE(weakScreen.expired());
  replyAndRun({std::nullopt, std::nullopt, std::string("offline")});
  EXPECT_TRUE(weakScreen.expired());
}

TEST_F(UpdateCheckerTest, ThrottleBoundaryIs43200Seconds) {
  const double t0 = world.clock().now();
  check();
  replyAndRun({std::nullopt, std::nullopt, std::string("no route to host")});
  ASSERT_EQ(requests(), 1u);

  world.clock().set(t0 + 43199);
  check();
  EXPECT_EQ(requests(), 1u);
  EXPECT_EQ(lastCheck(), t0);  // a skipped call writes nothing

  world.clock().set(t0 + 43200);
  check();
  EXPECT_EQ(requests(), 2u);
  EXPECT_EQ(lastCheck(), t0 + 43200);
}

TEST_F(UpdateCheckerTest, AClockSetBackWaitsUntil12HoursPastTheStoredTime) {
  const double t0 = world.clock().now();
  world.defaults().setDouble(Prefs::kUpdateLastCheck, t0);
  for (double offset : {-1.0, -86400.0, -43200.0, 43199.9}) {
    world.clock().set(t0 + offset);
    check();
    EXPECT_EQ(requests(), 0u) << offset;
  }
  world.clock().set(t0 + 43200);
  check();
  EXPECT_EQ(requests(), 1u);
}

TEST_F(UpdateCheckerTest, OnlyAStoredTimeAboveZeroThrottles) {
  for (double stored : {0.0, -5.0}) {
    sim::SimWorld fresh;
    fresh.setReachable(true);
    fresh.defaults().setDouble(Prefs::kUpdateLastCheck, stored);
    fresh.clock().set(stored + 1);
    UpdateChecker::shared().checkIfNeeded(nullptr);
    EXPECT_EQ(fresh.http().requests().size(), 1u) << stored;
  }
}

TEST_F(UpdateCheckerTest, TwoCallsInARowSendOneRequest) {
  check();
  check();
  EXPECT_EQ(requests(), 1u);
  // Even 12 hours later, a request in flight stops every call.
  world.clock().set(world.clock().now() + 2 * 43200);
  check();
  EXPECT_EQ(requests(), 1u);
  replyAndRun({std::string("{}"), 500, std::nullopt});
  EXPECT_FALSE(UpdateChecker::shared().isChecking());
  check();
  EXPECT_EQ(requests(), 2u);
}

TEST_F(UpdateCheckerTest, UnreachableWritesNothingAndTheNextCallTriesAgain) {
  world.setReachable(false);
  check();
  EXPECT_EQ(requests(), 0u);
  EXPECT_EQ(lastCheck(), std::nullopt);
  world.setReachable(true);
  check();
  EXPECT_EQ(requests(), 1u);
}

TEST_F(UpdateCheckerTest, BuildCodesThatDoNotConvertSendNothing) {
  struct Case {
    platform::InfoValue build;
    std::optional<const char*> versionCode;  // in the request, when one is sent
  };
  const Case cases[] = {
      {std::string("1.2"), std::nullopt},
      {std::string("0"), std::nullopt},
      {std::string("-3"), std::nullopt},
      {std::string("45 "), std::nullopt},
      {std::string(""), std::nullopt},
      {std::string("12a"), std::nullopt},
      {std::int64_t{45}, std::nullopt},  // a number is not the build text
      {std::string("+7"), "7"},
      {std::string("1"), "1"},
      {std::string("9223372036854775807"), "9223372036854775807"},
  };
  for (const auto& c : cases) {
    sim::SimWorld fresh;
    fresh.setReachable(true);
    auto bundle = sim::SimWorld::defaultBundle();
    bundle.values["CFBundleVersion"] = c.build;
    fresh.setBundle(bundle);
    for (int call = 0; call < 2; ++call)
      UpdateChecker::shared().checkIfNeeded(nullptr);
    const auto& sent = fresh.http().requests();
    if (!c.versionCode) {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(fresh.defaults().doubleValue(Prefs::kUpdateLastCheck), std::nullopt);
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].url.queryItems().at(1).value, *c.versionCode);
  }
}

TEST_F(UpdateCheckerTest, VersionNameFallsBackTo0) {
  for (std::optional<platform::InfoValue> name :
       {std::optional<platform::InfoValue>(), std::optional<platform::InfoValue>(2.4)}) {
    sim::SimWorld fresh;
    fresh.setReachable(true);
    auto bundle = sim::SimWorld::defaultBundle();
    bundle.values.erase("CFBundleShortVersionString");
    if (name) bundle.values["CFBundleShortVersionString"] = *name;
    fresh.setBundle(bundle);
    UpdateChecker::shared().checkIfNeeded(nullptr);
    ASSERT_EQ(fresh.http().requests().size(), 1u);
    EXPECT_EQ(fresh.http().requests()[0].headers.at(1).second, "veranto-ios/0");
  }
}

TEST_F(UpdateCheckerTest, WithoutAStoreHostTheTimeIsWrittenButNothingSent) {
  auto bundle = sim::SimWorld::defaultBundle();
  bundle.values.erase("StoreHost");
  world.setBundle(bundle);
  check();
  EXPECT_EQ(requests(), 0u);
  EXPECT_TRUE(lastCheck().has_value());
  EXPECT_FALSE(UpdateChecker::shared().isChecking());
}

TEST_F(UpdateCheckerTest, UnusableRepliesShowNothingAndKeepThe12HourWait) {
  struct Case {
    const char* what;
    platform::HttpReply reply;
  };
  const Case cases[] = {
      {"transport failure", {std::nullopt, std::nullopt, std::string("could not connect")}},
      {"time-out after headers", {std::string(kOffer), 200, std::string("timed out")}},
      {"304", {std::string(kOffer), 304, std::nullopt}},
      {"500", {std::string(kOffer), 500, std::nullopt}},
      {"not JSON", {std::string("<html>"), 200, std::nullopt}},
      {"equal code",
       {std::string(
            R"({"success": true, "update_available": true, "latest_version_code": 45, "url": "https://a.example/"})"),
        200, std::nullopt}},
  };
  for (const auto& c : cases) {
    sim::SimWorld fresh;
    fresh.setReachable(true);
    int shown = 0;
    UpdateChecker::shared().setPresenter([&](auto&, auto&) { ++shown; });
    const double t0 = fresh.clock().now();
    UpdateChecker::shared().checkIfNeeded(nullptr);
    ASSERT_TRUE(fresh.http().reply(c.reply)) << c.what;
    fresh.runUntilIdle();
    EXPECT_EQ(shown, 0) << c.what;
    EXPECT_FALSE(UpdateChecker::shared().isChecking()) << c.what;
    fresh.clock().set(t0 + 43199);
    UpdateChecker::shared().checkIfNeeded(nullptr);
    EXPECT_EQ(fresh.http().requests().size(), 1u) << c.what;
    fresh.clock().set(t0 + 43200);
    UpdateChecker::shared().checkIfNeeded(nullptr);
    EXPECT_EQ(fresh.http().requests().size(), 2u) << c.what;
  }
}

TEST_F(UpdateCheckerTest, AReplyAfterTheCheckerIsGoneDoesNothing) {
  check();
  UpdateChecker::resetShared();
  replyOK(kOffer);
  EXPECT_TRUE(presented.empty());
}

TEST_F(UpdateCheckerTest, TheReplyIsParsedOffTheMainThread) {
  world.http().autoReply = [](const platform::HttpRequest&) {
    return platform::HttpReply{std::string(kOffer), 200, std::nullopt};
  };
  check();
  EXPECT_TRUE(presented.empty());  // the answer arrives on another thread, then a main turn
  world.runUntilIdle();
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_TRUE(presented[0].onMainThread);
}

}  // namespace
}  // namespace veranto
