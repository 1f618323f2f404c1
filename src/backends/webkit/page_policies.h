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

// Whether the page shown may be granted a permission it asks for (when the user's answers
// allow it): a storefront page or a bundled page. The requesting frame is not known, so
// the page shown decides.
bool mayGrantPagePermissions(const std::optional<base::Url>& page,
                             const WebKitModuleOptions& options);

}  // namespace veranto::webkit
