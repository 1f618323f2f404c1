/*
 * Decides by URL where a new-window link goes and whether a page may be granted permissions,
 * keeping no state.
 */
#include "backends/webkit/page_policies.h"

#include "bridge/bundled_pages.h"

namespace veranto::webkit {

NewWindowTarget newWindowTarget(const base::Url& url,
                                const std::function<bool(const base::Url&)>& isStorefrontPage) {
  const std::string& scheme = url.scheme();
  const bool web = scheme == "http" || scheme == "https";
  // Must precede the general web case, which would also match storefront pages. With no callback
  // set, every http(s) link goes to the default handler.
  if (web && isStorefrontPage && isStorefrontPage(url)) return NewWindowTarget::webView;
  if (web || scheme == "mailto") return NewWindowTarget::defaultHandler;
  return NewWindowTarget::nowhere;
}

bool mayGrantPagePermissions(const std::optional<base::Url>& page,
                             const WebKitModuleOptions& options) {
  if (!page) return false;
  return bridge::bundledPageFor(*page) != nullptr ||
         (options.isStorefrontPage && options.isStorefrontPage(*page));
}

}  // namespace veranto::webkit
