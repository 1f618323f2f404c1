#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/url.h"

namespace veranto::app {

// The store's home host and the URLs on it, read from the bundle's information
// dictionary at every call.
//
//   StoreConfig::storeHost();                 // "shop.veranto.example"
//   StoreConfig::storeURL("/terms");          // https://shop.veranto.example/terms
//   StoreConfig::storeURL("/api/v1/app/update", {{"platform", "ios"}});
//
// "StoreHost" holds a bare host name; the port is never part of it, so page
// classification compares host names only. Every store URL is "https://" + host, except
// that a loopback host ("localhost", "127.0.0.1") may name a development port
// ("StorePort", 1...65535) and plain http ("StoreScheme": "http"); those keys are
// ignored for any other host.
struct StoreConfig {
  static constexpr const char* kStoreHostKey = "StoreHost";
  static constexpr const char* kStorePortKey = "StorePort";
  static constexpr const char* kStoreSchemeKey = "StoreScheme";

  // The configured host as written, or none when the bundle names none or the value is
  // not a bare host name.
  static std::optional<std::string> storeHost();
  // A URL on the store host with `path` (empty for the home page) and the query items in
  // order; none without a store host.
  static std::optional<base::Url> storeURL(const std::string& path,
                                           const std::vector<base::QueryItem>& query = {});
  // One line for stderr when the app cannot start with this bundle, none when it can;
  // `bundleName` (the file it came from), when given, is named in it.
  static std::optional<std::string> startupError(const std::string& bundleName = {});

  // A DNS host name or an IPv4 address: dot-separated labels of letters, digits and
  // inner hyphens; no scheme, port, path, user info or brackets.
  static bool isBareHostName(std::string_view host);
  static bool isLoopbackHost(std::string_view host);
};

}  // namespace veranto::app
