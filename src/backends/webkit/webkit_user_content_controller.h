#pragma once

#include <webkit/webkit.h>

#include <map>
#include <memory>
#include <string>

#include "platform/web_view_engine.h"

namespace veranto::webkit {

// The user scripts and named message handlers of one web view, on its own
// WebKitUserContentManager. Messages reach the handlers through `deliver`, which the
// engine sets to its ordered event queue; every signal connection ends with detach() or
// with this object.
class WebKitUserContentController final
    : public platform::UserContentController,
      public std::enable_shared_from_this<WebKitUserContentController> {
 public:
  // Takes one reference to `manager`.
  explicit WebKitUserContentController(WebKitUserContentManager* manager);
  ~WebKitUserContentController() override;
  WebKitUserContentController(const WebKitUserContentController&) = delete;
  WebKitUserContentController& operator=(const WebKitUserContentController&) = delete;

  void addUserScript(const platform::UserScript& script) override;
  void removeAllUserScripts() override;
  bool addScriptMessageHandler(std::shared_ptr<platform::ScriptMessageHandler> handler,
                               const std::string& name) override;
  void removeScriptMessageHandler(const std::string& name) override;

  // How a received message is handed on: called with the delivery to run later.
  std::function<void(std::function<void()>)> deliver;
  // The web view has gone: every handler is released and no message is delivered.
  void detach();

 private:
  struct Registration {
    std::shared_ptr<platform::ScriptMessageHandler> handler;
    gulong signalId = 0;
  };
  struct SignalData;
  static void onMessage(WebKitUserContentManager*, JSCValue* body, gpointer data);
  void received(const std::string& name, JSCValue* body);

  WebKitUserContentManager* manager_;
  std::map<std::string, Registration> handlers_;
};

}  // namespace veranto::webkit
