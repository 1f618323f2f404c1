// The store host setting, the URLs built on it, and the generated bundle the app starts with.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/services/store_config.h"
#include "backends/posix/bundle_file.h"
#include "testing/sim_world.h"

namespace veranto {
namespace {

using app::StoreConfig;
using platform::InfoDictionary;

TEST(BundleFile, TheGeneratedBundleLetsTheAppStart) {
  sim::SimWorld world;
  world.setBundle(posix::readBundleFile(VERANTO_BINARY_DIR "/bundle.json"));
  EXPECT_EQ(StoreConfig::startupError(), std::nullopt);
  EXPECT_TRUE(StoreConfig::storeHost().has_value());
  EXPECT_TRUE(world.platform().bundle->string("CFBundleShortVersionString").has_value());
  EXPECT_TRUE(world.platform().bundle->string("CFBundleVersion").has_value());
}

class StoreConfigTest : public ::testing::Test {
 protected:
  void setBundle(std::initializer_list<std::pair<const std::string, platform::InfoValue>> values) {
    InfoDictionary bundle;
    bundle.values = values;
    world.setBundle(bundle);
  }
  sim::SimWorld world;
};

TEST_F(StoreConfigTest, TheSimulatedWorldHasAStoreHost) {
  EXPECT_EQ(StoreConfig::storeHost(), "shop.veranto.example");
  EXPECT_EQ(StoreConfig::startupError(), std::nullopt);
  EXPECT_EQ(StoreConfig::storeURL("")->string(), "https://shop.veranto.example");
  EXPECT_EQ(StoreConfig::storeURL("/terms")->string(), "https://shop.veranto.example/terms");
}

TEST_F(StoreConfigTest, OnlyABareHostNameIsAStoreHost) {
  struct Case {
    const char* host;
    bool accepted;
  };
  const Case cases[] = {
      {"shop.veranto.example", true},
      {"Shop.Example", true},  // kept as written; classification lower-cases
      {"localhost", true},
      {"127.0.0.1", true},
      {"a-b.example", true},
      {"https://shop.example", false},
      {"shop.example:8443", false},
      {"shop.example/", false},
      {"shop.example/path", false},
      {"user@shop.example", false},
      {"shop.example?x", false},
      {"shop.example#x", false},
      {"[::1]", false},
      {"::1", false},
      {"", false},
      {" shop.example", false},
      {"shop.example ", false},
      {"shop..example", false},
      {".shop.example", false},
      {"shop.example.", false},
      {"-shop.example", false},
      {"shop-.example", false},
      {"shop_1.example", false},
  };
  for (const auto& c : cases) {
    setBundle({{"StoreHost", std::string(c.host)}});
    EXPECT_EQ(StoreConfig::storeHost().has_value(), c.accepted) << c.host;
    EXPECT_EQ(StoreConfig::startupError().has_value(), !c.accepted) << c.host;
    EXPECT_EQ(StoreConfig::storeURL("/x").has_value(), c.accepted) << c.host;
  }
}

TEST_F(StoreConfigTest, TheStartupErrorIsOneLineNamingTheKey) {
  world.setBundle({});
  auto missing = StoreConfig::startupError();
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, "veranto: the bundle names no store host (StoreHost)");

  world.removeBundle();
  EXPECT_EQ(StoreConfig::startupError(), missing);

  setBundle({{"StoreHost", std::int64_t{42}}});
  auto wrongType = StoreConfig::startupError();
  ASSERT_TRUE(wrongType);
  EXPECT_NE(wrongType->find("StoreHost"), std::string::npos);
  EXPECT_EQ(wrongType->find('\n'), std::string::npos);
}

TEST_F(StoreConfigTest, DevelopmentPortAndSchemeOnlyForALoopbackHost) {
  struct Case {
    std::string host;
    std::optional<platform::InfoValue> port;
    std::optional<platform::InfoValue> scheme;
    const char* expected;
  };
  const Case cases[] = {
      {"shop.example", std::int64_t{8080}, std::string("http"), "https://shop.example/api"},
      {"127.0.0.1", std::int64_t{8080}, std::string("http"), "http://127.0.0.1:8080/api"},
      {"localhost", std::int64_t{8443}, std::nullopt, "https://localhost:8443/api"},
      {"localhost", std::nullopt, std::string("http"), "http://localhost/api"},
      {"LOCALHOST", std::int64_t{9000}, std::nullopt, "https://LOCALHOST:9000/api"},
      // A port must be a whole number of the port range.
      {"127.0.0.1", std::string("8080"), std::nullopt, "https://127.0.0.1/api"},
      {"127.0.0.1", 8080.0, std::nullopt, "https://127.0.0.1/api"},
      {"127.0.0.1", std::int64_t{0}, std::nullopt, "https://127.0.0.1/api"},
      {"127.0.0.1", std::int64_t{65536}, std::nullopt, "https://127.0.0.1/api"},
      // Plain http is the only development scheme.
      {"127.0.0.1", std::nullopt, std::string("ftp"), "https://127.0.0.1/api"},
      {"127.0.0.1", std::nullopt, true, "https://127.0.0.1/api"},
      // Other loopback spellings are not exempt.
      {"127.0.0.2", std::int64_t{8080}, std::string("http"), "https://127.0.0.2/api"},
  };
  for (const auto& c : cases) {
    InfoDictionary bundle;
    bundle.values["StoreHost"] = c.host;
    if (c.port) bundle.values["StorePort"] = *c.port;
    if (c.scheme) bundle.values["StoreScheme"] = *c.scheme;
    world.setBundle(bundle);
    auto url = StoreConfig::storeURL("/api");
    ASSERT_TRUE(url) << c.expected;
    EXPECT_EQ(base::toLower(url->string()), base::toLower(c.expected));
    // The port never becomes part of the host.
    EXPECT_EQ(StoreConfig::storeHost(), c.host);
  }
}

TEST_F(StoreConfigTest, QueryItemsKeepTheirOrderAndAreEscaped) {
  auto url = StoreConfig::storeURL("/api/v1/app/update",
                                   {{"platform", "ios"}, {"version_code", "45"}, {"q", "a&b c"}});
  ASSERT_TRUE(url);
  EXPECT_EQ(
      url->string(),
      "https://shop.veranto.example/api/v1/app/update?platform=ios&version_code=45&q=a%26b%20c");
}

}  // namespace
}  // namespace veranto
