#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>

#include "base/color.h"
#include "base/url.h"
#include "base/uuid.h"

namespace veranto::base {
namespace {

TEST(Url, ParsesTheParts) {
  auto url = Url::parse("https://Shop.Example:8443/p/a%20b?x=1&y=two%20words#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->host(), "Shop.Example");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->path(), "/p/a b");
  EXPECT_EQ(url->queryItems(), (std::vector<QueryItem>{{"x", "1"}, {"y", "two words"}}));
}

TEST(Url, HostEdgeCases) {
  struct Case {
    const char* text;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"https://shop.example@evil.example/", "evil.example"},  // userinfo is not the host
      {"https://[::1]:8080/x", "::1"},
      {"app://localhost/offline.html", "localhost"},
      {"mailto:someone@example.com", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
  };
  for (const auto& c : cases) {
    auto url = Url::parse(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->host(), c.host) << c.text;
  }
}

TEST(Url, RejectsWhatIsNotAnAbsoluteUrl) {
  for (const char* text :
       {"", "not a url", "/relative/path", "https://exa mple.com/", "http://%zz/"}) {
    EXPECT_FALSE(Url::parse(text)) << text;
  }
}

TEST(Url, BuildsWithQueryItemsInOrder) {
  auto url = Url::build("https", "shop.example", std::nullopt, "/api/v1/app/update",
                        {{"platform", "ios"}, {"version_code", "45"}});
  ASSERT_TRUE(url);
  EXPECT_EQ(url->string(), "https://shop.example/api/v1/app/update?platform=ios&version_code=45");
  auto local = Url::build("http", "127.0.0.1", 8080, "/", {});
  ASSERT_TRUE(local);
  EXPECT_EQ(local->string(), "http://127.0.0.1:8080/");
}

TEST(Url, BuildRefusesAHostThatWouldChangeUnderParsing) {
  EXPECT_FALSE(Url::build("https", "evil.example/x?", std::nullopt, "/"));
  EXPECT_FALSE(Url::build("https", "a@b.example", std::nullopt, "/"));
}

TEST(Uuid, IsRandomVersionFour) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    Uuid id = Uuid::random();
    EXPECT_EQ(id.version(), 4);
    EXPECT_EQ(id.bytes()[8] & 0xC0, 0x80);
    std::string text = id.toString();
    EXPECT_EQ(text.size(), 36u);
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Color, FromHexIsByteOver255) {
  constexpr Color c = Color::fromHex(0x4F46E5);
  EXPECT_DOUBLE_EQ(c.red, 79 / 255.0);
  EXPECT_DOUBLE_EQ(c.green, 70 / 255.0);
  EXPECT_DOUBLE_EQ(c.blue, 229 / 255.0);
  EXPECT_EQ(c.alpha, 1.0);
  EXPECT_EQ(c.rgbHex(), 0x4F46E5u);
}

TEST(Color, ComponentsRoundToTheNearestByteAndStopAtTheEnds) {
  struct Case {
    double component;
    std::uint32_t byte;
  };
  const Case cases[] = {
      {0.0, 0},
      {0.5, 128},  // 127.5: halves round up
      {127.4 / 255.0, 127},
      {1.0, 255},
      {1.5, 255},  // not 383 wrapped round to 127
      {-0.2, 0},   // not a negative number cast to unsigned
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 255},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Color::byte(c.component), c.byte) << c.component;
  }
  EXPECT_EQ((Color{1.2, -0.1, 0.5, 1}.rgbHex()), 0xFF0080u);
}

}  // namespace
}  // namespace veranto::base

namespace veranto::base {
namespace {

// A '%' that starts no escape stays as the engine reports it, in the text, the path and
// the query; escapes around it are read as ever.
TEST(Url, KeepsAPercentSignThatStartsNoEscape) {
  struct Case {
    const char* text;
    const char* string;
    const char* path;
    std::vector<QueryItem> query;
  };
  const Case cases[] = {
      {"https://shop.example/sale?off=50%",
       "https://shop.example/sale?off=50%",
       "/sale",
       {{"off", "50%"}}},
      {"https://shop.example/p/50%off", "https://shop.example/p/50%off", "/p/50%off", {}},
      {"https://shop.example/search#q=100%", "https://shop.example/search#q=100%", "/search", {}},
      {"https://shop.example/%", "https://shop.example/%", "/%", {}},
      {"https://shop.example/a%4", "https://shop.example/a%4", "/a%4", {}},
      {"https://shop.example/a%g1%20b", "https://shop.example/a%g1%20b", "/a%g1 b", {}},
      // Real escapes of '%' itself stay escapes, before and after a stray one.
      {"https://shop.example/50%25%?x=%25%&y=%",
       "https://shop.example/50%25%?x=%25%&y=%",
       "/50%%",
       {{"x", "%%"}, {"y", "%"}}},
      {"https://us%er@shop.example/", "https://us%er@shop.example/", "/", {}},
      // GUri decodes "%41" to "A": a stray '%' before it would then start an escape, so it
      // prints escaped and means the same.
      {"https://shop.example/p%%%41", "https://shop.example/p%%A", "/p%%A", {}},
      {"https://shop.example/p%%41%41", "https://shop.example/p%25AA", "/p%AA", {}},
      {"HTTPS://Shop.Example:8443/p%/q?%#%",
       "https://Shop.Example:8443/p%/q?%#%",
       "/p%/q",
       {{"%", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = Url::parse(c.text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->string(), c.string);
    EXPECT_EQ(toLower(url->host().value_or("")), "shop.example");
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->queryItems(), c.query);
    auto again = Url::parse(url->string());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->string(), url->string());
  }
  // In the host, the port or the scheme a '%' is no part of a URL for the engine either.
  for (const char* text :
       {"https://shop%.example/", "https://shop.example%/", "https://sh%op.example/",
        "https://shop.example:44%/", "http%s://shop.example/",
        "https://evil.example\\%@shop.example/", "https://shop.example/%\n"}) {
    EXPECT_FALSE(Url::parse(text)) << text;
  }
}

// An escape in the host that decodes to a delimiter would make the URL print back as
// another URL than the one classified: such a URL is refused.
TEST(Url, RefusesHostsWhoseEscapesDecodeToDelimiters) {
  for (const char* text : {"https://a@b.examp%2fliml#x", "https://shop.example%3f.evil/",
                           "https://shop.example%40evil.example/"}) {
    EXPECT_FALSE(Url::parse(text)) << text;
  }
  auto decoded = Url::parse("https://sh%6Fp.example/");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->host(), "shop.example");
  EXPECT_EQ(Url::parse(decoded->string())->host(), "shop.example");
}

// A web engine ends an http(s) URL's authority at a backslash and takes what follows as
// the path; GUri takes everything before the "@" as the user. Text the two read as
// different hosts is refused.
TEST(Url, RefusesABackslashInTheUserInfo) {
  for (const char* text :
       {"https://evil.example\\@shop.example/", "https://evil.example:80\\@shop.example/",
        "https://\\@shop.example/", "app://localhost\\@x/offline.html"}) {
    EXPECT_FALSE(Url::parse(text)) << text;
  }
  // Escaped, the backslash is the user's on both readings.
  auto escaped = Url::parse("https://evil.example%5C@shop.example/");
  ASSERT_TRUE(escaped);
  EXPECT_EQ(escaped->host(), "shop.example");
  // In the path and the query it is no delimiter of the host.
  auto inPath = Url::parse("https://shop.example/a\\b?q=c\\d");
  ASSERT_TRUE(inPath);
  EXPECT_EQ(inPath->host(), "shop.example");
}

}  // namespace
}  // namespace veranto::base
