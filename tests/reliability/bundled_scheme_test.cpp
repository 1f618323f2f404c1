// The app:// scheme under hostile addresses: dot segments, escaped dots and slashes,
// doubled slashes, queries and fragments, NULs, very long names, other hosts. A backend
// parses the address its engine asks for and serves bridge::bundledPageFor's answer, so
// this is the whole of what decides which bytes a page can get: only the shipped files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/url.h"
#include "bridge/bundled_pages.h"

namespace veranto {
namespace {

// What a backend serves for the text an engine asks for: null when the text is no URL
// or names no shipped file.
const bridge::BundledPage* served(const std::string& text) {
  auto url = base::Url::parse(text);
  return url ? bridge::bundledPageFor(*url) : nullptr;
}

std::string repeated(const std::string& part, std::size_t times) {
  std::string out;
  out.reserve(part.size() * times);
  for (std::size_t i = 0; i < times; ++i)
    out += part;
  return out;
}

TEST(BundledScheme, OnlyTheShippedFileIsServedWhateverTheAddressHolds) {
  const bridge::BundledPage* offline = bridge::bundledPage("/offline.html");
  ASSERT_NE(offline, nullptr);
  const std::string longName = repeated("a", 64 * 1024);
  struct Case {
    std::string url;
    bool servesOffline;
  };
  const std::vector<Case> cases = {
      {"app://localhost/offline.html", true},
      {"APP://LocalHost/offline.html", true},
      {"app://localhost/offline.html?from=store&x=%2F..%2F", true},
      {"app://localhost/offline.html#/../../etc/passwd", true},
      {"app://localhost/%6Fffline.html", true},          // an escaped letter is that letter
      {"app://localhost/offline%2ehtml", true},          // and so is an escaped dot
      {"app://localhost/a/b/../../offline.html", true},  // dot segments end at "/"
      {"app://localhost/%2e%2e/%2e%2e/offline.html", true},
      {"app://localhost/.%2E/offline.html", true},
      {"app://localhost/" + repeated("../", 20000) + "offline.html", true},
      // Escaped slashes are no separators: the name holds them and names nothing shipped.
      {"app://localhost/%2Foffline.html", false},
      {"app://localhost/pages%2Foffline.html", false},
      {"app://localhost/%2e%2e%2Foffline.html", false},
      {"app://localhost/..%2F..%2Fetc%2Fpasswd", false},
      {"app://localhost/a/..%2Foffline.html", false},
      {"app://localhost/%5Coffline.html", false},
      // Dot segments never climb out of the shipped files.
      {"app://localhost/../../../etc/passwd", false},
      {"app://localhost/%2e%2e/%2e%2e/etc/passwd", false},
      {"app://localhost/" + repeated("%2e%2e/", 10000) + "etc/passwd", false},
      {"app://localhost/../src/bridge/pages/offline.html", false},
      // Doubled and trailing slashes, other spellings of the name.
      {"app://localhost//offline.html", false},
      {"app://localhost/offline.html/", false},
      {"app://localhost/offline.html/.", false},
      {"app://localhost/OFFLINE.HTML", false},
      {"app://localhost/offline.html;x", false},
      {"app://localhost/offline.html.", false},
      {"app://localhost/offline.htm", false},
      // NULs: escaped they end nothing, raw they are no URL.
      {"app://localhost/offline.html%00", false},
      {"app://localhost/offline.html%00.png", false},
      {"app://localhost/%00/offline.html", false},
      {std::string("app://localhost/offline.html\0", 29), false},
      {"app://localhost/offline.html\\", false},
      // Very long names.
      {"app://localhost/" + longName, false},
      {"app://localhost/" + longName + "/../offline.html", true},
      {"app://localhost/" + repeated("a/", 32 * 1024) + "offline.html", false},
      {"app://localhost/offline.html" + repeated("%20", 20000), false},
      // Another host, a port, a user, no host.
      {"app://127.0.0.1/offline.html", false},
      {"app://localhost./offline.html", false},
      {"app://localhost.evil.example/offline.html", false},
      {"app://evil.example/offline.html", false},
      {"app://localhost:0/offline.html", false},
      {"app://localhost:80/offline.html", false},
      {"app://user@localhost/offline.html", false},
      {"app://@localhost/offline.html", false},
      {"app://localhost\\@evil/offline.html", false},
      {"app:///offline.html", false},
      {"app:/offline.html", false},
      {"app:offline.html", false},
      // Another scheme.
      {"file:///offline.html", false},
      {"https://localhost/offline.html", false},
      {"apps://localhost/offline.html", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.size() > 120 ? c.url.substr(0, 120) + "..." : c.url);
    const bridge::BundledPage* page = served(c.url);
    EXPECT_EQ(page, c.servesOffline ? offline : nullptr);
    if (page) {
      // What is served is a shipped file, found by its exact name.
      EXPECT_EQ(bridge::bundledPage(page->path), page);
    }
  }
}

}  // namespace
}  // namespace veranto
