#pragma once

#include <webkit/webkit.h>

namespace veranto::webkit {

// Serves app://localhost/... from the pages shipped with the bridge (bridge::bundledPageFor)
// and answers everything else, ".." segments, encoded slashes and unknown names included,
// with a 404. Registered on a web context as a secure scheme.
void registerAppScheme(WebKitWebContext* context);

}  // namespace veranto::webkit
