#include "app/services/page_classification.h"

#include <string>

#include "app/services/store_config.h"

namespace veranto::app {
namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The store host itself or one of its subdomains.
bool isOnStoreHost(const std::string& lowerHost, std::string_view storeHost) {
  // An empty setting would make every host ending in "." a subdomain of it.
  if (storeHost.empty()) return false;
  const std::string store = base::toLower(storeHost);
  return lowerHost == store || endsWith(lowerHost, "." + store);
}

bool isLoopback(const std::string& lowerHost) {
  return lowerHost == "localhost" || lowerHost == "127.0.0.1";
}

int effectivePort(const base::Url& url) {
  return url.port().value_or(url.scheme() == "https" ? 443 : 80);
}

}  // namespace

bool isStorefrontPage(const base::Url& url, std::string_view storeHost) {
  if (!url.host()) return false;
  if (!isOnStoreHost(base::toLower(*url.host()), storeHost)) return false;
  return url.path().find("offline.html") == std::string::npos;
}

bool isStorefrontPage(const base::Url& url) {
  auto host = StoreConfig::storeHost();
  return host && isStorefrontPage(url, *host);
}

bool isBundledOfflinePage(const std::optional<base::Url>& url) {
  if (!url || !url->host()) return false;
  if (!endsWith(url->path(), "/offline.html")) return false;
  return isLoopback(base::toLower(*url->host()));
}

bool isTrustedPage(const std::optional<base::Url>& url, std::string_view storeHost) {
  if (!url || !url->host()) return false;
  const std::string host = base::toLower(*url->host());
  return isOnStoreHost(host, storeHost) || isLoopback(host);
}

bool isTrustedPage(const std::optional<base::Url>& url) {
  return isTrustedPage(url, StoreConfig::storeHost().value_or(""));
}

bool isOpenableStoreURL(const base::Url& url, const base::Url& storeHome) {
  // The scheme comes lower-cased, so "HTTPS:" counts and "JAVASCRIPT:" does not.
  if (url.scheme() != "http" && url.scheme() != "https") return false;
  // A link into the store never carries credentials.
  if (url.userInfo()) return false;
  if (!storeHome.host() || !isStorefrontPage(url, *storeHome.host())) return false;
  // On loopback another port is another program, and the development store speaks only
  // the scheme it is configured with.
  if (isLoopback(base::toLower(*storeHome.host()))) {
    return url.scheme() == storeHome.scheme() && effectivePort(url) == effectivePort(storeHome);
  }
  return true;
}

bool isOpenableStoreURL(const base::Url& url) {
  auto home = StoreConfig::storeURL("");
  return home && isOpenableStoreURL(url, *home);
}

}  // namespace veranto::app
