#pragma once

#include <webkit/webkit.h>

#include <functional>

#include "platform/web_view_engine.h"

namespace veranto::webkit {

// The web view's context menu, curated: the app's Back and Reload first, then what WebKit
// proposes of copying and of editing a field; nothing that opens a page (a link or an
// image in a new window), downloads or plays with media. The inspector only with
// developer tools.
bool keepsContextMenuAction(WebKitContextMenuAction action, bool developerTools);

// Rewrites `menu` in place. `run` carries out an action of `actions` when the user picks
// its item (the engine delivers it on a later turn).
void curateContextMenu(WebKitContextMenu* menu, const platform::ContextMenuActions& actions,
                       bool developerTools, const std::function<void(std::function<void()>)>& run);

}  // namespace veranto::webkit
