/*
 * Turns the store keys of the installed platform's bundle into a checked host name, store URLs and
 * a start-up error line. The URL builder goes through the host lookup, so a value that fails the
 * host check gives no URL; the start-up check applies the same test but words a missing key and a
 * bad value differently. No value is kept between calls.
 */
#include "app/services/store_config.h"

#include <cstdint>
#include <variant>

#include "platform/platform.h"

namespace veranto::app {
namespace {

// Without a bundle the static empty dictionary stands in, so callers see missing keys and never
// handle null.
const platform::InfoDictionary& bundle() {
  static const platform::InfoDictionary empty;
  const auto& dictionary = platform::Platform::current().bundle;
  return dictionary ? *dictionary : empty;
}

bool isAlphaNumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool StoreConfig::isBareHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = host.find('.', start);
    // For "a.b" the labels are "a" and "b". A trailing dot, as in "a.", leaves `start` at the end,
    // so the last label is empty and the host is refused.
    std::string_view label = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (label.empty() || label.size() > 63) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      if (!isAlphaNumeric(c) && c != '-') return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool StoreConfig::isLoopbackHost(std::string_view host) {
  const std::string lower = base::toLower(host);
  return lower == "localhost" || lower == "127.0.0.1";
}

std::optional<std::string> StoreConfig::storeHost() {
  auto host = bundle().string(kStoreHostKey);
  if (!host || !isBareHostName(*host)) return std::nullopt;
  return host;
}

std::optional<base::Url> StoreConfig::storeURL(const std::string& path,
                                               const std::vector<base::QueryItem>& query) {
  auto host = storeHost();
  if (!host) return std::nullopt;
  std::string scheme = "https";
  std::optional<int> port;
  if (isLoopbackHost(*host)) {
    const auto& dictionary = bundle();
    if (const auto* value = dictionary.value(kStorePortKey)) {
      // A port stored as text, or one such as 0 or 70000, is passed over and the URL is built
      // without a port.
      if (const auto* number = std::get_if<std::int64_t>(value);
          number && *number >= 1 && *number <= 65535) {
        port = static_cast<int>(*number);
      }
    }
    if (auto devScheme = dictionary.string(kStoreSchemeKey); devScheme && *devScheme == "http") {
      scheme = "http";
    }
  }
  return base::Url::build(scheme, *host, port, path, query);
}

std::optional<std::string> StoreConfig::startupError(const std::string& bundleName) {
  const std::string file = bundleName.empty() ? "the bundle" : "the bundle " + bundleName;
  // Looked up raw rather than through storeHost(), which gives none for both a missing key and a
  // malformed value.
  const auto* value = bundle().value(kStoreHostKey);
  if (value == nullptr) return "veranto: " + file + " names no store host (StoreHost)";
  const auto* host = std::get_if<std::string>(value);
  if (host == nullptr || !isBareHostName(*host)) {
    return "veranto: " + file +
           ": its StoreHost is not a bare host name (no scheme, port, path or user info)";
  }
  return std::nullopt;
}

}  // namespace veranto::app
