// Bytes -> URL -> the three page classes and the opened-URL rule. A storefront page and
// the bundled offline page are always trusted, no page is both, an openable URL is an
// http(s) storefront page, and all of it survives printing the URL and parsing it again
// (so what the engine is sent is what was classified).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/services/page_classification.h"
#include "base/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veranto;
  constexpr std::string_view kStoreHost = "shop.veranto.example";
  auto url = base::Url::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const bool storefront = url && app::isStorefrontPage(*url, kStoreHost);
  const bool offline = app::isBundledOfflinePage(url);
  const bool trusted = app::isTrustedPage(url, kStoreHost);
  if ((storefront || offline) && !trusted) __builtin_trap();
  if (storefront && offline) __builtin_trap();
  if (!url) return 0;
  // An opened URL is loaded only as an http(s) storefront page.
  static const auto home = base::Url::parse("https://shop.veranto.example");
  const bool openable = app::isOpenableStoreURL(*url, *home);
  if (openable && (!storefront || (url->scheme() != "http" && url->scheme() != "https"))) {
    __builtin_trap();
  }
  auto again = base::Url::parse(url->string());
  if (!again) __builtin_trap();
  if (app::isOpenableStoreURL(*again, *home) != openable) __builtin_trap();
  if (app::isStorefrontPage(*again, kStoreHost) != storefront) __builtin_trap();
  if (app::isBundledOfflinePage(again) != offline) __builtin_trap();
  if (app::isTrustedPage(again, kStoreHost) != trusted) __builtin_trap();
  return 0;
}
