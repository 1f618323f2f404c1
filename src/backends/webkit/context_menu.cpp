/*
 * Rebuilds WebKit's proposed context menu in two passes. The first walks the proposal and collects
 * the items that keepsContextMenuAction allows, holding a reference to each; the menu is then
 * emptied and refilled with the app's own items, a separator and the kept ones. A null entry in
 * the kept list stands for a separator. The app's items reach their callbacks through the run
 * function given by the caller, not directly from the signal.
 */
#include "backends/webkit/context_menu.h"

#include <vector>

namespace veranto::webkit {
namespace {

// Holds copies of both functions, because the menu can be activated after curateContextMenu has
// returned and its reference parameters are gone.
struct MenuAction {
  std::function<void(std::function<void()>)> run;
  std::function<void()> action;
};

void onActivate(GSimpleAction*, GVariant*, gpointer data) {
  auto* item = static_cast<MenuAction*>(data);
  item->run(item->action);
}

WebKitContextMenuItem* itemFor(const char* name, const char* label, std::function<void()> action,
                               const std::function<void(std::function<void()>)>& run) {
  GSimpleAction* gaction = g_simple_action_new(name, nullptr);
  // The item holds the action, the action its closure: both go with the menu.
  g_signal_connect_data(
      gaction, "activate", G_CALLBACK(onActivate), new MenuAction{run, std::move(action)},
      [](gpointer data, GClosure*) { delete static_cast<MenuAction*>(data); }, GConnectFlags{});
  WebKitContextMenuItem* item =
      webkit_context_menu_item_new_from_gaction(G_ACTION(gaction), label, nullptr);
  // The menu item keeps its own reference to the action, so dropping this one leaves the item as
  // the owner. The returned item is still floating, and appending it to a menu takes it over.
  g_object_unref(gaction);
  return item;
}

}  // namespace

// This is an allow-list: an action not named here, including one a later WebKit adds, falls to the
// default and is dropped until someone lists it.
bool keepsContextMenuAction(WebKitContextMenuAction action, bool developerTools) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
      return true;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return developerTools;
    default:
      // Opening links, images and frames, downloads, WebKit's own history and reload, media
      // and font menus, input methods, and items other code added.
      return false;
  }
}

void curateContextMenu(WebKitContextMenu* menu, const platform::ContextMenuActions& actions,
                       bool developerTools, const std::function<void(std::function<void()>)>& run) {
  // What stays of the proposal, separators between groups kept only between kept items.
  std::vector<WebKitContextMenuItem*> kept;
  // A separator is only remembered here and written once another kept item follows. So Copy,
  // separator, Open Link, separator, Select All becomes Copy, null, Select All: the two separators
  // merge, and a leading or trailing one disappears.
  bool separatorDue = false;
  for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    if (webkit_context_menu_item_is_separator(item)) {
      separatorDue = !kept.empty();
      continue;
    }
    if (!keepsContextMenuAction(webkit_context_menu_item_get_stock_action(item), developerTools))
      continue;
    if (separatorDue) kept.push_back(nullptr);
    separatorDue = false;
    // Emptying the menu below releases the menu's references, so without this extra one the kept
    // items would be destroyed before they are put back.
    kept.push_back(WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(item)));
  }
  webkit_context_menu_remove_all(menu);
  if (actions.back) webkit_context_menu_append(menu, itemFor("back", "Back", actions.back, run));
  if (actions.reload)
    webkit_context_menu_append(menu, itemFor("reload", "Reload", actions.reload, run));
  // Needed only with items on both sides: with neither app action, or nothing kept, it would stand
  // at an edge of the menu.
  if ((actions.back || actions.reload) && !kept.empty())
    webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
  for (WebKitContextMenuItem* item : kept) {
    if (item == nullptr) {
      webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
      continue;
    }
    webkit_context_menu_append(menu, item);
    // The menu has taken its own reference again, so the one from the first pass is given back.
    g_object_unref(item);
  }
}

}  // namespace veranto::webkit
