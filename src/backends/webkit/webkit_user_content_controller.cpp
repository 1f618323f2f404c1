/*
 * Wraps one view's WebKitUserContentManager: injects user scripts and passes page messages to
 * named handlers. Registering a handler connects a signal for its name; a message then runs from
 * onMessage() to received(), which hands the delivery to `deliver` instead of calling the handler
 * on the spot. The map of registrations ties a name to its handler and signal id, and must stay in
 * step with what the manager has registered. Controllers need a shared_ptr owner, since the signal
 * data and deliveries hold them weakly.
 */
#include "backends/webkit/webkit_user_content_controller.h"

#include <utility>

#include "backends/webkit/js_value_conversion.h"

namespace veranto::webkit {

// Handed to the signal with a destroy-notify: the controller held weakly, the name.
struct WebKitUserContentController::SignalData {
  // Weak, so an open connection does not keep the controller alive; onMessage() drops the message
  // once it has gone.
  std::weak_ptr<WebKitUserContentController> controller;
  // The signal's arguments carry only the body, so the name travels here.
  std::string name;
  static void destroy(gpointer data, GClosure*) { delete static_cast<SignalData*>(data); }
};

WebKitUserContentController::WebKitUserContentController(WebKitUserContentManager* manager)
    : manager_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(manager))) {}

WebKitUserContentController::~WebKitUserContentController() {
  detach();
  g_object_unref(manager_);
}

// May run twice, as when the engine detaches and the destructor follows: the second pass finds no
// handlers. With `deliver` empty, received() drops whatever still arrives.
void WebKitUserContentController::detach() {
  for (auto& [name, registration] : handlers_) {
    g_signal_handler_disconnect(manager_, registration.signalId);
    webkit_user_content_manager_unregister_script_message_handler(manager_, name.c_str(), nullptr);
  }
  handlers_.clear();
  deliver = nullptr;
}

void WebKitUserContentController::addUserScript(const platform::UserScript& script) {
  WebKitUserScript* userScript = webkit_user_script_new(
      script.source.c_str(),
      script.forMainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                              : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      script.injectionTime == platform::UserScriptInjectionTime::atDocumentStart
          ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
          : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
      nullptr, nullptr);
  webkit_user_content_manager_add_script(manager_, userScript);
  // The manager holds its own reference once the script is added, so the one from creation is
  // given back.
  webkit_user_script_unref(userScript);
}

void WebKitUserContentController::removeAllUserScripts() {
  webkit_user_content_manager_remove_all_scripts(manager_);
}

bool WebKitUserContentController::addScriptMessageHandler(
    std::shared_ptr<platform::ScriptMessageHandler> handler, const std::string& name) {
  // A taken name is refused, not replaced: adding "cart" twice returns false the second time and
  // keeps the first handler.
  if (!handler || name.empty() || handlers_.count(name) != 0) return false;
  if (!webkit_user_content_manager_register_script_message_handler(manager_, name.c_str(),
                                                                   nullptr)) {
    return false;
  }
  // The name becomes the signal's detail, so "cart" listens to "script-message-received::cart" and
  // not to other names' messages.
  const std::string signal = "script-message-received::" + name;
  auto* data = new SignalData{weak_from_this(), name};
  const gulong id = g_signal_connect_data(manager_, signal.c_str(), G_CALLBACK(onMessage), data,
                                          SignalData::destroy, GConnectFlags(0));
  handlers_.emplace(name, Registration{std::move(handler), id});
  return true;
}

void WebKitUserContentController::removeScriptMessageHandler(const std::string& name) {
  auto it = handlers_.find(name);
  if (it == handlers_.end()) return;
  g_signal_handler_disconnect(manager_, it->second.signalId);
  webkit_user_content_manager_unregister_script_message_handler(manager_, name.c_str(), nullptr);
  handlers_.erase(it);
}

void WebKitUserContentController::onMessage(WebKitUserContentManager*, JSCValue* body,
                                            gpointer data) {
  auto* signalData = static_cast<SignalData*>(data);
  auto controller = signalData->controller.lock();
  if (!controller) return;
  controller->received(signalData->name, body);
}

void WebKitUserContentController::received(const std::string& name, JSCValue* body) {
  auto it = handlers_.find(name);
  if (!deliver || it == handlers_.end()) return;
  // The handler says first whether it wants the message: only then is the body, which the
  // page may have made as large as it likes, converted (and that within bounds).
  if (!it->second.handler->acceptsScriptMessage(name)) return;
  // Like the page's call, the delivery goes to the handler registered when it was posted.
  deliver([weak = weak_from_this(), handler = it->second.handler,
           message = platform::ScriptMessage{name, scriptValueFromJSC(body)}] {
    // The handler is held strongly and the controller weakly: a handler removed after posting
    // still gets this message, but not once the controller has gone.
    if (auto self = weak.lock()) handler->didReceiveScriptMessage(*self, message);
  });
}

}  // namespace veranto::webkit
