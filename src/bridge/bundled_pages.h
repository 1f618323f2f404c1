#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/url.h"

namespace veranto::bridge {

// The pages shipped inside the bridge, served under app://localhost/ by every backend.
//
//   if (const BundledPage* page = bundledPageFor(url)) respond(page->mimeType, page->contents);
//
// Only the shipped files are served: a path is looked up exactly as given, so any other
// path, one with "." or ".." segments or a doubled slash included, is not served.
inline constexpr std::string_view kBundledPageScheme = "app";
inline constexpr std::string_view kBundledPageHost = "localhost";
inline constexpr std::string_view kOfflinePagePath = "/offline.html";

struct BundledPage {
  std::string_view path;
  std::string_view mimeType;  // "text/html"
  std::string_view contents;  // UTF-8
};

// The page shipped at `path` ("/offline.html"); null for anything else.
const BundledPage* bundledPage(std::string_view path);
// The page for an app://localhost/... URL; null for any other scheme, host or path.
const BundledPage* bundledPageFor(const base::Url& url);
// app://localhost/offline.html, shown when the web view cannot load a page.
const base::Url& bundledOfflinePageURL();

// The text of a shipped page's first <h1> and of the first <p> after it (tags inside left
// out), for a screen that has no web view to show the page itself.
struct BundledPageText {
  std::string heading;
  std::string paragraph;
};
BundledPageText bundledPageText(const BundledPage& page);

}  // namespace veranto::bridge
