/*
 * Stores the engine's view handle and reports each set, even of null.
 */
#include "ui/web_view_slot.h"

namespace veranto::ui {

void WebViewSlot::setEngineView(std::shared_ptr<void> engineView) {
  engineView_ = std::move(engineView);
  notify(ViewProperty::webContent);
}

}  // namespace veranto::ui
