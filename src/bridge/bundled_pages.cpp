#include "bridge/bundled_pages.h"

#include <string>
#include <vector>

#include "bridge/bundled_pages_data.h"

namespace veranto::bridge {
namespace {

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

const base::Url& bundledOfflinePageURL() {
  static const base::Url url = *base::Url::parse("app://localhost/offline.html");
  return url;
}

}  // namespace veranto::bridge
