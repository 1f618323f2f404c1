#pragma once

#include <optional>
#include <string_view>

#include "base/url.h"

namespace veranto::app {

// What the store screen makes of a URL. Hosts are compared lower-cased; the path is
// taken as the URL gives it (percent-escapes decoded); scheme and port never matter.
//
//   isStorefrontPage(url, "shop.example");   // shop.example or *.shop.example, and the
//                                            // path does not name "offline.html"
//   isBundledOfflinePage(url);               // localhost or 127.0.0.1, ".../offline.html"
//   isTrustedPage(url, "shop.example");      // the store's hosts, localhost, 127.0.0.1
//
// The overloads without a host use the configured StoreConfig::storeHost(); without one
// no page is a storefront page.

// A page of the storefront: recorded as loaded and the target of recovery.
bool isStorefrontPage(const base::Url& url, std::string_view storeHost);
bool isStorefrontPage(const base::Url& url);

// The bridge's bundled offline page, from which the store screen recovers.
bool isBundledOfflinePage(const std::optional<base::Url>& url);

// A page that may use the native message channel.
bool isTrustedPage(const std::optional<base::Url>& url, std::string_view storeHost);
bool isTrustedPage(const std::optional<base::Url>& url);

// Whether a URL the system asks the app to open (at launch, from a second instance, from
// another app) may be loaded in the store's web view: an http or https storefront page
// without user info. For a loopback development store only its own scheme and port.
// Unlike the classification of shown pages the scheme matters here: the web view would
// run a javascript: URL inside the page it shows and would show a file: URL.
//
//   isOpenableStoreURL(url, *StoreConfig::storeURL(""));   // the store's home page
bool isOpenableStoreURL(const base::Url& url, const base::Url& storeHome);
// With the configured store's home page; without one nothing is openable.
bool isOpenableStoreURL(const base::Url& url);

}  // namespace veranto::app
