/*
 * Answers lookups among the pages compiled into the program and pulls plain text out of them. The
 * first lookup builds a list from the raw page data and adds a MIME type to each entry; later
 * lookups scan that same list and hand out pointers into it. A URL is narrowed to its scheme, host
 * and path before it reaches the list, while the text extraction scans the HTML by hand and knows
 * just simple, well-formed tags.
 */
#include "bridge/bundled_pages.h"

#include <string>
#include <vector>

#include "bridge/bundled_pages_data.h"

namespace veranto::bridge {
namespace {

// The suffix comparison keeps case: "/a.html" gives text/html, while "/a.HTML" falls through to
// the generic binary type.
std::string_view mimeTypeFor(std::string_view path) {
  auto endsWith = [path](std::string_view suffix) {
    return path.size() >= suffix.size() && path.substr(path.size() - suffix.size()) == suffix;
  };
  if (endsWith(".html")) return "text/html";
  if (endsWith(".css")) return "text/css";
  if (endsWith(".js")) return "text/javascript";
  if (endsWith(".svg")) return "image/svg+xml";
  return "application/octet-stream";
}

// The list never changes once built, so the pointers that bundledPage() returns stay valid for as
// long as the program's statics do.
const std::vector<BundledPage>& pages() {
  static const std::vector<BundledPage> all = [] {
    std::vector<BundledPage> made;
    for (const auto& data : detail::bundledPageData()) {
      made.push_back(BundledPage{data.path, mimeTypeFor(data.path), data.contents});
    }
    return made;
  }();
  return all;
}

}  // namespace

const BundledPage* bundledPage(std::string_view path) {
  for (const auto& page : pages()) {
    if (page.path == path) return &page;
  }
  return nullptr;
}

const BundledPage* bundledPageFor(const base::Url& url) {
  if (url.scheme() != kBundledPageScheme) return nullptr;
  if (!url.host() || base::toLower(*url.host()) != kBundledPageHost) return nullptr;
  // A user name, password or port has no place in a bundled page's address.
  if (url.userInfo() || url.port()) return nullptr;
  return bundledPage(url.path());
}

namespace {
// The text between <tag ...> and </tag> from `from` on, inner tags dropped; `from` moves
// past the closing tag. Empty when there is none.
std::string elementText(std::string_view html, std::string_view tag, std::size_t& from) {
  const std::string open = "<" + std::string(tag);
  const std::string close = "</" + std::string(tag) + ">";
  std::size_t start = html.find(open, from);
  while (start != std::string_view::npos) {
    const char next = start + open.size() < html.size() ? html[start + open.size()] : '\0';
    if (next == '>' || next == ' ') break;  // not a longer tag name ("<pre")
    start = html.find(open, start + open.size());
  }
  if (start == std::string_view::npos) return {};
  const std::size_t contentStart = html.find('>', start);
  if (contentStart == std::string_view::npos) return {};
  const std::size_t end = html.find(close, contentStart);
  if (end == std::string_view::npos) return {};
  // The early returns above leave `from` alone, so a missing element does not move the place where
  // the next search starts.
  from = end + close.size();
  std::string text;
  bool inTag = false;
  for (std::size_t i = contentStart + 1; i < end; ++i) {
    const char c = html[i];
    if (c == '<') inTag = true;
    // The flag is set before this test and cleared after it, so both angle brackets are left out:
    // "a<b>c</b>" gives "ac". Entities stay as written.
    if (!inTag) text += (c == '\n' || c == '\t') ? ' ' : c;
    if (c == '>') inTag = false;
  }
  return text;
}
}  // namespace

BundledPageText bundledPageText(const BundledPage& page) {
  std::size_t at = 0;
  BundledPageText text;
  text.heading = elementText(page.contents, "h1", at);
  // `at` now lies past the heading, so a paragraph placed before it is skipped.
  text.paragraph = elementText(page.contents, "p", at);
  return text;
}

const base::Url& bundledOfflinePageURL() {
  static const base::Url url = *base::Url::parse("app://localhost/offline.html");
  return url;
}

}  // namespace veranto::bridge
