#pragma once

#include <functional>
#include <optional>

#include "backends/webkit/webkit_module.h"
#include "base/url.h"

namespace veranto::webkit {

// Where a link that asks for a new window (target=_blank, window.open) goes: storefront
// pages into the web view, other http(s) and mailto: addresses to their default handler
// (the browser, the mail program), anything else nowhere.
enum class NewWindowTarget { webView, defaultHandler, nowhere };
NewWindowTarget newWindowTarget(const base::Url& url,
                                const std::function<bool(const base::Url&)>& isStorefrontPage);

// Whether a page's permission request is granted: only while a storefront page or a
// bundled page is shown, and only when the user's answers allow the kind. The requesting
// frame is not known, so the page shown decides.
bool allowsPagePermission(PagePermission kind, const std::optional<base::Url>& page,
                          const WebKitModuleOptions& options);

}  // namespace veranto::webkit
