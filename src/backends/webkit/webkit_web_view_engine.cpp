/*
 * Drives one WebKitGTK web view and reports what happens in it to observers. make() builds the
 * engine and connects the view's signals; the static callbacks get the engine back from their data
 * pointer and queue their news with post(), and a main loop source delivers it in batches, outside
 * WebKit's own callbacks. Context, session, settings and options come from WebKitShared, whose
 * session-wide download handler finds the right engine through a pointer stored on the view. Work
 * that may finish after the engine has gone holds it weakly, while timers and signals hold a raw
 * pointer and are removed in the destructor.
 */
#include "backends/webkit/webkit_web_view_engine.h"

#include <cmath>
#include <utility>

#include "backends/gtk/dark_variant.h"
#include "backends/webkit/context_menu.h"
#include "backends/webkit/downloads.h"
#include "backends/webkit/js_value_conversion.h"
#include "backends/webkit/page_policies.h"
#include "backends/webkit/webkit_user_content_controller.h"

namespace veranto::webkit {
namespace {

using platform::LoadErrorKind;

// What a main-frame load failure says about the network.
LoadErrorKind kindOf(const GError* error) {
  if (!error) return LoadErrorKind::other;
  // Error codes are unique only within their domain, so the domain is settled before the code is
  // read.
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    switch (error->code) {
      // Stopping a load also ends here, including the stop made by onLoadTimeout(); onLoadFailed()
      // looks for this kind to recognise a time-out.
      case WEBKIT_NETWORK_ERROR_CANCELLED:
        return LoadErrorKind::cancelled;
      case WEBKIT_NETWORK_ERROR_FAILED:
      case WEBKIT_NETWORK_ERROR_TRANSPORT:
        return LoadErrorKind::network;
      default:
        return LoadErrorKind::other;
    }
  }
  if (error->domain == WEBKIT_POLICY_ERROR) {
    // The page turned into a download or was refused by a policy decision: nothing
    // is wrong with the network.
    switch (error->code) {
      case WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE:
      case WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE:
        return LoadErrorKind::cancelled;
      default:
        return LoadErrorKind::other;
    }
  }
  if (error->domain == G_IO_ERROR) {
    // Apart from cancellation, I/O errors count as network trouble: a refused connection, for
    // instance, gives LoadErrorKind::network.
    return error->code == G_IO_ERROR_CANCELLED ? LoadErrorKind::cancelled : LoadErrorKind::network;
  }
  // Name resolution and TLS failures come with GIO's own domains.
  if (error->domain == G_RESOLVER_ERROR || error->domain == G_TLS_ERROR) {
    return LoadErrorKind::network;
  }
  return LoadErrorKind::other;
}

// The error must not be null; onEvaluated() calls this only when it has one. Codes outside the
// JavaScript domain stay Kind::other, and a missing message becomes an empty text.
platform::ScriptError scriptErrorOf(const GError* error) {
  using Kind = platform::ScriptError::Kind;
  Kind kind = Kind::other;
  if (error->domain == WEBKIT_JAVASCRIPT_ERROR) {
    if (error->code == WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED) kind = Kind::exception;
    if (error->code == WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT) kind = Kind::invalidResult;
  }
  return platform::ScriptError{kind, error->message ? error->message : ""};
}

platform::WebProcessTermination terminationOf(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return platform::WebProcessTermination::exceededMemoryLimit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return platform::WebProcessTermination::terminatedByAPI;
    case WEBKIT_WEB_PROCESS_CRASHED:
    // Shares the crash result, so a reason this switch does not list is still reported as a
    // termination.
    default:
      return platform::WebProcessTermination::crashed;
  }
}

// The context of one evaluateJavaScript() call, allocated there and freed by onEvaluated().
struct Evaluation {
  std::weak_ptr<WebKitWebViewEngine> engine;
  std::function<void(std::optional<platform::ScriptValue>, std::optional<platform::ScriptError>)>
      completion;
};

void onEvaluated(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes ownership back from the C callback, so the context is freed on whichever path the
  // function ends.
  std::unique_ptr<Evaluation> evaluation(static_cast<Evaluation*>(data));
  GError* error = nullptr;
  // Called even if the engine has gone: it collects the result, and the value or error it returns
  // is released below.
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  std::optional<platform::ScriptValue> converted;
  std::optional<platform::ScriptError> failure;
  // A vanished engine outranks the real outcome: a script that returned 42 is then reported as an
  // error. The completion still runs, so the caller gets an answer.
  if (evaluation->engine.expired()) {
    failure = platform::ScriptError{platform::ScriptError::Kind::other, "web view gone"};
  } else if (error) {
    failure = scriptErrorOf(error);
  } else if (value && !jsc_value_is_undefined(value)) {
    // An undefined result does not get here and leaves both optionals empty, which means success
    // without a value: a script ending in `void 0` completes that way.
    converted = scriptValueFromJSC(value);
  }
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  if (evaluation->completion) evaluation->completion(std::move(converted), std::move(failure));
}

// A permission request waiting for the record's answer: decided once, and denied if the
// answer never comes.
class PendingPermission {
 public:
  // Takes a reference of its own, because the answer may come after the signal handler has
  // returned.
  explicit PendingPermission(WebKitPermissionRequest* request)
      : request_(WEBKIT_PERMISSION_REQUEST(g_object_ref(request))) {}
  // Runs when the last callback holding the request is dropped. The denial has to precede the
  // unref, as it still uses the request.
  ~PendingPermission() {
    decide(false);
    g_object_unref(request_);
  }
  PendingPermission(const PendingPermission&) = delete;
  PendingPermission& operator=(const PendingPermission&) = delete;

  void decide(bool allow) {
    // The first answer stands: after decide(true), the destructor's decide(false) does nothing.
    if (decided_) return;
    decided_ = true;
    if (allow) {
      webkit_permission_request_allow(request_);
    } else {
      webkit_permission_request_deny(request_);
    }
  }

 private:
  WebKitPermissionRequest* request_;
  bool decided_ = false;
};

// The key under which a view carries a borrowed pointer to its engine, set in the constructor,
// cleared in the destructor and read by of().
constexpr const char* kEngineKey = "veranto-engine";

// One download the engine has taken, until WebKit lets it go.
struct Download {
  // Weak because a download can outlast its engine; the file is then still written, but nobody is
  // told.
  std::weak_ptr<WebKitWebViewEngine> engine;
  std::filesystem::path folder;
  std::filesystem::path path;  // the name reserved for it, once decided
  bool failed = false;
};

// Returns TRUE on both paths, since the destination has been settled here, be it with a path or by
// cancelling.
gboolean onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* state = static_cast<Download*>(data);
  auto path = reserveDownloadPath(state->folder, safeDownloadName(suggested ? suggested : ""));
  if (!path) {
    // Without a reserved name the path stays empty, so the later callbacks neither delete a file
    // nor announce one.
    webkit_download_cancel(download);
    return TRUE;
  }
  state->path = *path;
  // The empty file reserved the name; the download fills it.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, path->c_str());
  return TRUE;
}

void onDownloadFailed(WebKitDownload*, GError*, gpointer data) {
  auto* state = static_cast<Download*>(data);
  state->failed = true;
  std::error_code error;
  // Deletes the reserved or partly written file. The error_code overload keeps a failed removal
  // from throwing through WebKit's C code.
  if (!state->path.empty()) std::filesystem::remove(state->path, error);
}

void onDownloadFinished(WebKitDownload*, gpointer data) {
  auto* state = static_cast<Download*>(data);
  // "finished" follows "failed" too.
  if (state->failed || state->path.empty()) return;
  auto engine = state->engine.lock();
  if (!engine) return;
  // Observers are given the bare name: a file saved as /tmp/shop/list.pdf is announced as
  // list.pdf.
  engine->post([download = platform::FinishedDownload{state->path.filename().string()}](
                   WebKitWebViewEngine& self) { self.notifyDownload(download); });
}

// The session is shared between views, so the download's view decides which engine takes it. A
// download with no view, or from a view without an engine, is cancelled.
void onDownloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
  if (auto* engine = WebKitWebViewEngine::of(webkit_download_get_web_view(download))) {
    engine->takeDownload(download);
    return;
  }
  webkit_download_cancel(download);
}

}  // namespace

// Needs the session to be set, and is to be called once per session: a second connection would
// have takeDownload() run twice for one download.
void WebKitShared::routeDownloads() {
  g_signal_connect(session, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
}

WebKitShared::~WebKitShared() {
  if (settings) g_object_unref(settings);
  if (session) {
    // The session can outlive this object through other references, so the handler is taken off
    // before the unref. Function and null data must match those given in routeDownloads().
    g_signal_handlers_disconnect_by_func(session, reinterpret_cast<gpointer>(onDownloadStarted),
                                         nullptr);
    g_object_unref(session);
  }
  if (context) g_object_unref(context);
}

std::shared_ptr<WebKitWebViewEngine> WebKitWebViewEngine::make(
    std::shared_ptr<WebKitShared> shared) {
  // Built in two steps because weak_from_this() is empty until the shared_ptr exists; the delivery
  // hook below depends on it.
  auto engine = std::make_shared<WebKitWebViewEngine>(Passkey{}, std::move(shared));
  // The engine owns the controller, so a strong capture here would form a cycle and neither would
  // be freed.
  engine->content_->deliver = [weak = engine->weak_from_this()](std::function<void()> delivery) {
    if (auto self = weak.lock()) {
      self->post([delivery = std::move(delivery)](WebKitWebViewEngine&) { delivery(); });
    }
  };
  engine->connectSignals();
  return engine;
}

WebKitWebViewEngine::WebKitWebViewEngine(Passkey, std::shared_ptr<WebKitShared> shared)
    : shared_(std::move(shared)) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  // Manager, context and session can be given only at construction, hence the property list
  // instead of setters.
  GObject* view = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW,                 //
                                        "user-content-manager", manager,      //
                                        "web-context", shared_->context,      //
                                        "network-session", shared_->session,  //
                                        "settings", shared_->settings, nullptr));
  // A new widget has a floating reference; sinking it makes the engine an owner, whether or not a
  // container holds the view too.
  webView_ = WEBKIT_WEB_VIEW(g_object_ref_sink(view));
  g_object_set_data(G_OBJECT(webView_), kEngineKey, this);
  content_ = std::make_shared<WebKitUserContentController>(manager);
  // The view and the controller have their own references by now.
  g_object_unref(manager);
  applyBackground();
}

// The widget may live on in a container after the unref, so whatever in it or in the main loop
// still points at this engine is removed first.
WebKitWebViewEngine::~WebKitWebViewEngine() {
  stopLoadTimer();
  if (eventSource_ != 0) g_source_remove(eventSource_);
  // Finds the handlers by their data pointer, which is why each connection in connectSignals()
  // passes `this`.
  g_signal_handlers_disconnect_by_data(webView_, this);
  g_object_set_data(G_OBJECT(webView_), kEngineKey, nullptr);
  content_->detach();
  g_object_unref(webView_);
}

void WebKitWebViewEngine::connectSignals() {
  g_signal_connect(webView_, "unrealize", G_CALLBACK(onUnrealize), this);
  // Connected after, so the repaint comes once the widget's own map handling is done.
  g_signal_connect_after(webView_, "map", G_CALLBACK(onMapped), this);
  g_signal_connect(webView_, "notify::uri", G_CALLBACK(onNotifyURI), this);
  g_signal_connect(webView_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(webView_, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(webView_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
  g_signal_connect(webView_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(webView_, "create", G_CALLBACK(onCreate), this);
  g_signal_connect(webView_, "permission-request", G_CALLBACK(onPermissionRequest), this);
  g_signal_connect(webView_, "context-menu", G_CALLBACK(onContextMenu), this);
  // Starts from the address the view already has, so a notification without a change is not taken
  // for news.
  const char* uri = webkit_web_view_get_uri(webView_);
  if (uri) reportedURI_ = uri;
}

// --- Events ---

void WebKitWebViewEngine::post(std::function<void(WebKitWebViewEngine&)> event) {
  events_.push_back(std::move(event));
  // One source serves the whole queue: three events posted before it runs are delivered in one
  // turn, in the order they were posted.
  if (eventSource_ == 0) {
    // Default priority puts the events on a level with ordinary sources, where the usual idle
    // priority would make them wait behind those.
    eventSource_ = g_idle_add_full(G_PRIORITY_DEFAULT, onDeliverEvents, this, nullptr);
  }
}

gboolean WebKitWebViewEngine::onDeliverEvents(gpointer data) {
  // The engine is alive here: its destructor removes this source. The strong reference
  // keeps it alive while the observers run, even if one of them lets it go.
  auto self = static_cast<WebKitWebViewEngine*>(data)->shared_from_this();
  // Cleared before the observers run: an event they post must see 0 to schedule a new source, as
  // this one ends on return. Left set, that event would stay in the queue undelivered.
  self->eventSource_ = 0;
  // What is queued now; what the observers post meanwhile follows on a later turn.
  auto batch = std::exchange(self->events_, {});
  for (auto& event : batch)
    event(*self);
  return G_SOURCE_REMOVE;
}

// --- Navigation ---

void WebKitWebViewEngine::load(const platform::WebRequest& request) {
  // The previous load's timer must not cut this one short, nor may its time-out mark colour how
  // this load's failure is reported.
  stopLoadTimer();
  loadTimedOut_ = false;
  WebKitURIRequest* uriRequest = webkit_uri_request_new(request.url.string().c_str());
  if (request.cachePolicy == platform::CachePolicy::reloadIgnoringCache) {
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(uriRequest)) {
      soup_message_headers_replace(headers, "Cache-Control", "no-cache");
      soup_message_headers_replace(headers, "Pragma", "no-cache");
    }
  }
  webkit_web_view_load_request(webView_, uriRequest);
  g_object_unref(uriRequest);
  // Started last, so that a failure signalled during the request call for an earlier load cannot
  // stop the new timer.
  startLoadTimer(request.timeoutSeconds);
}

// Empty both when no page has been loaded and when the address does not parse; takeDownload()
// refuses in either case.
std::optional<base::Url> WebKitWebViewEngine::url() const {
  const char* uri = webkit_web_view_get_uri(webView_);
  if (!uri || !*uri) return std::nullopt;
  return base::Url::parse(uri);
}

bool WebKitWebViewEngine::canGoBack() const {
  return webkit_web_view_can_go_back(webView_);
}

void WebKitWebViewEngine::goBack() {
  webkit_web_view_go_back(webView_);
}

// No timer is started here; load() alone sets a time limit.
void WebKitWebViewEngine::reload(platform::ReloadKind kind) {
  if (kind == platform::ReloadKind::fromOrigin) {
    webkit_web_view_reload_bypass_cache(webView_);
  } else {
    webkit_web_view_reload(webView_);
  }
}

void WebKitWebViewEngine::startLoadTimer(double seconds) {
  // Zero, negative, infinite and NaN all mean no limit. The negated comparison is what catches
  // NaN, for which `seconds <= 0` would be false.
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  // Capped before the cast, since a double beyond guint's range has no defined conversion: 30
  // seconds gives 30000, while 5,000,000 seconds would be 5,000,000,000 ms and is held at
  // G_MAXUINT, 4294967295 for a 32-bit guint.
  const double millis = std::min(seconds * 1000.0, static_cast<double>(G_MAXUINT));
  // Overwrites the stored id, so a running timer has to be stopped first, as load() does.
  loadTimer_ = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(millis), onLoadTimeout,
                                  this, nullptr);
}

void WebKitWebViewEngine::stopLoadTimer() {
  if (loadTimer_ != 0) g_source_remove(loadTimer_);
  loadTimer_ = 0;
}

gboolean WebKitWebViewEngine::onLoadTimeout(gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  // The return value ends this source, so its id is forgotten before stopping; onLoadFailed()
  // would otherwise try to remove it again.
  self->loadTimer_ = 0;
  // Nothing answered in time: the load ends as a network failure, not as the cancellation
  // that stopping it reports.
  self->loadTimedOut_ = true;
  webkit_web_view_stop_loading(self->webView_);
  return G_SOURCE_REMOVE;
}

void WebKitWebViewEngine::onNotifyURI(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  std::optional<std::string> now;
  if (uri && *uri) now = uri;
  // Compares with the last address reported, null and empty counting alike, so repeated
  // notifications for one address post a single event.
  if (now == self->reportedURI_) return;
  self->reportedURI_ = now;
  // The event carries no address: if the page moves from A to B to C before delivery, observers
  // are notified twice and url() gives C both times.
  self->post([](WebKitWebViewEngine& engine) { engine.urlObservers_.notify(); });
}

// Start and redirect events leave the timer running, so a chain of redirects counts towards the
// one limit.
void WebKitWebViewEngine::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  // A server that answered is no time-out, however slowly the page itself arrives.
  if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) self->stopLoadTimer();
}

gboolean WebKitWebViewEngine::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri,
                                           GError* error, gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  self->stopLoadTimer();
  // Address, kind and text are copied now, because the signal's arguments are not ours to keep
  // until the event is delivered.
  platform::LoadFailure failure;
  if (uri) failure.url = base::Url::parse(uri);
  failure.kind = kindOf(error);
  failure.description = error && error->message ? error->message : "";
  // Both conditions matter. A stop by the timer arrives as a cancellation and is rewritten as a
  // network failure; if a real error, such as a failed name lookup, arrives instead, it keeps its
  // own kind and text.
  if (self->loadTimedOut_ && failure.kind == LoadErrorKind::cancelled) {
    failure.kind = LoadErrorKind::network;
    failure.description = "the request timed out";
  }
  self->loadTimedOut_ = false;
  self->post([failure = std::move(failure)](WebKitWebViewEngine& engine) {
    engine.failureObservers_.notify(failure);
  });
  // Handled: WebKit shows no error page of its own; the observers decide what comes next.
  return TRUE;
}

void WebKitWebViewEngine::onWebProcessTerminated(WebKitWebView*,
                                                 WebKitWebProcessTerminationReason reason,
                                                 gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  // The process that was loading has ended, so a time-out must not follow the report of its
  // termination.
  self->stopLoadTimer();
  self->post([termination = terminationOf(reason)](WebKitWebViewEngine& engine) {
    engine.terminationObservers_.notify(termination);
  });
}

gboolean WebKitWebViewEngine::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                             WebKitPolicyDecisionType type, gpointer data) {
  // FALSE leaves ordinary navigations and responses to WebKit's default decision.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  // No second window ever opens: the link goes where the policy says, or nowhere.
  webkit_policy_decision_ignore(decision);
  self->routeNewWindow(uri);
  return TRUE;
}

// Reached when a page asks for a new view, as window.open does. Null tells WebKit that none was
// made; the address is routed as for a new-window link.
GtkWidget* WebKitWebViewEngine::onCreate(WebKitWebView*, WebKitNavigationAction* action,
                                         gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  self->routeNewWindow(request ? webkit_uri_request_get_uri(request) : nullptr);
  return nullptr;
}

// The text is borrowed from WebKit's request, so it is parsed at once and the posted events hold
// their own copy. A missing or unparsable address goes nowhere.
void WebKitWebViewEngine::routeNewWindow(const char* uri) {
  if (!uri) return;
  auto url = base::Url::parse(uri);
  if (!url) return;
  switch (newWindowTarget(*url, shared_->options.isStorefrontPage)) {
    case NewWindowTarget::webView:
      // Not from inside WebKit's own callback: on the next turn.
      post([url = *url](WebKitWebViewEngine& engine) { engine.load(platform::WebRequest{url}); });
      return;
    case NewWindowTarget::defaultHandler:
      post([url = *url](WebKitWebViewEngine& engine) {
        // The option, when set, replaces the desktop's default application. That launch has no
        // callback, so its failure is not reported.
        if (engine.shared_->options.openExternally) {
          engine.shared_->options.openExternally(url);
        } else {
          g_app_info_launch_default_for_uri_async(url.string().c_str(), nullptr, nullptr, nullptr,
                                                  nullptr);
        }
      });
      return;
    case NewWindowTarget::nowhere:
      return;
  }
}

gboolean WebKitWebViewEngine::onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                                  gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  // Stays empty for kinds not listed below, and for media requests that include a microphone or
  // screen; an empty kind is denied.
  std::optional<PagePermission> kind;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
    kind = PagePermission::location;
  } else if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    kind = PagePermission::notifications;
  } else if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // The camera only: the app holds no answer about the microphone or the screen.
    if (webkit_user_media_permission_is_for_video_device(media) &&
        !webkit_user_media_permission_is_for_audio_device(media) &&
        !webkit_user_media_permission_is_for_display_device(media)) {
      kind = PagePermission::camera;
    }
  }
  const auto& options = self->shared_->options;
  // The page is checked before the record is asked, so a page that may not hold permissions does
  // not reach checkPermission. TRUE says the request has been dealt with.
  if (!kind || !options.checkPermission || !mayGrantPagePermissions(self->url(), options)) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  // The record may answer later: the request is kept until then, and granted only if the
  // engine still shows a page that may have it. Nothing is asked of the user here.
  auto pending = std::make_shared<PendingPermission>(request);
  // The callback shares ownership of the request, so dropping it unanswered denies. The page is
  // checked again on the answer: if the view has moved from a permitted page to another that is
  // not, even `granted` ends in a denial.
  options.checkPermission(*kind, [pending, weak = self->weak_from_this()](bool granted) {
    auto engine = weak.lock();
    pending->decide(granted && engine &&
                    mayGrantPagePermissions(engine->url(), engine->shared_->options));
  });
  return TRUE;
}

gboolean WebKitWebViewEngine::onContextMenu(WebKitWebView*, WebKitContextMenu* menu,
                                            WebKitHitTestResult*, gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  // Menu actions get a function that queues them as engine events; one chosen after the engine has
  // gone does nothing.
  curateContextMenu(
      menu, self->contextMenu_, self->shared_->options.developerTools,
      [weak = self->weak_from_this()](std::function<void()> action) {
        if (auto engine = weak.lock()) {
          engine->post([action = std::move(action)](WebKitWebViewEngine&) { action(); });
        }
      });
  return FALSE;  // show it
}

// Read each time a menu opens, so the new actions apply from the next menu on.
void WebKitWebViewEngine::setContextMenuActions(platform::ContextMenuActions actions) {
  contextMenu_ = std::move(actions);
}

// The pointer is borrowed and not to be kept. Null comes back for a null view and for one that
// carries no engine.
WebKitWebViewEngine* WebKitWebViewEngine::of(WebKitWebView* view) {
  return view ? static_cast<WebKitWebViewEngine*>(g_object_get_data(G_OBJECT(view), kEngineKey))
              : nullptr;
}

void WebKitWebViewEngine::takeDownload(WebKitDownload* download) {
  const auto& options = shared_->options;
  // The page now shown is judged, not the address of the download. With no page, no check in the
  // options or a refusal by it, the download is cancelled before any state is allocated.
  const auto page = url();
  if (!page || !options.isStorefrontPage || !options.isStorefrontPage(*page)) {
    webkit_download_cancel(download);
    return;
  }
  auto* state = new Download{weak_from_this(),
                             options.downloadDirectory.empty()
                                 ? defaultDownloadDirectory()
                                 : std::filesystem::path(options.downloadDirectory),
                             {},
                             false};
  // The state goes with the last of the download's handlers, when the download goes.
  g_signal_connect_data(
      download, "decide-destination", G_CALLBACK(onDecideDestination), state,
      [](gpointer data, GClosure*) { delete static_cast<Download*>(data); }, GConnectFlags{});
  // This handler and the next borrow the state. Only the first connection has a destroy-notify, as
  // a second one would free the state twice.
  g_signal_connect(download, "failed", G_CALLBACK(onDownloadFailed), state);
  g_signal_connect(download, "finished", G_CALLBACK(onDownloadFinished), state);
}

void WebKitWebViewEngine::notifyDownload(const platform::FinishedDownload& download) {
  downloadObservers_.notify(download);
}

platform::Observation WebKitWebViewEngine::observeDownloads(
    std::function<void(const platform::FinishedDownload&)> onFinished) {
  return downloadObservers_.add(std::move(onFinished));
}

platform::Observation WebKitWebViewEngine::observeURL(std::function<void()> onChange) {
  return urlObservers_.add(std::move(onChange));
}

platform::Observation WebKitWebViewEngine::observeLoadFailures(
    std::function<void(const platform::LoadFailure&)> onFailure) {
  return failureObservers_.add(std::move(onFailure));
}

platform::Observation WebKitWebViewEngine::observeWebProcessTermination(
    std::function<void(platform::WebProcessTermination)> onTermination) {
  return terminationObservers_.add(std::move(onTermination));
}

// --- Scripts ---

void WebKitWebViewEngine::evaluateJavaScript(
    const std::string& source,
    std::function<void(std::optional<platform::ScriptValue>, std::optional<platform::ScriptError>)>
        completion) {
  // Ownership passes to onEvaluated() through the data pointer; the weak reference lets the engine
  // go while the script runs.
  auto* evaluation = new Evaluation{weak_from_this(), std::move(completion)};
  // The length is explicit, so the script is not cut at an embedded zero byte. The null world name
  // selects the page's own script world, where its globals are visible.
  webkit_web_view_evaluate_javascript(webView_, source.data(), static_cast<gssize>(source.size()),
                                      nullptr, nullptr, nullptr, onEvaluated, evaluation);
}

std::shared_ptr<platform::UserContentController> WebKitWebViewEngine::userContentController() {
  return content_;
}

// --- Appearance ---

void WebKitWebViewEngine::onUnrealize(GtkWidget*, gpointer self) {
  // Only noted here; the repaint has to wait until the view is mapped again.
  static_cast<WebKitWebViewEngine*>(self)->unrealizedSinceMap_ = true;
}

// A web view unrealised on its way to another parent shows nothing there until its page
// draws again, which a still page does not: another background colour for a moment has
// the web process paint the page anew, without laying it out again.
void WebKitWebViewEngine::onMapped(GtkWidget*, gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  // Reads and clears the mark together: a first map, or a plain hide and show without unrealizing,
  // causes no repaint.
  if (!std::exchange(self->unrealizedSinceMap_, false)) return;
  GdkRGBA other{};
  webkit_web_view_get_background_color(self->webView_, &other);
  // Moves red by at least half its range, so the colour surely differs: 1.0 becomes 0.0, and 0.2
  // becomes 1.0.
  other.red = other.red > 0.5f ? 0.0f : 1.0f;
  webkit_web_view_set_background_color(self->webView_, &other);
  // Restores the colour from the stored fields, so the temporary one is not kept.
  self->applyBackground();
}

// Opacity overrides the stored alpha without changing it: with alpha 0.4 an opaque view is painted
// at 1.0, and setOpaque(false) brings 0.4 back.
void WebKitWebViewEngine::applyBackground() {
  GdkRGBA rgba{static_cast<float>(background_.red), static_cast<float>(background_.green),
               static_cast<float>(background_.blue),
               opaque_ ? 1.0f : static_cast<float>(background_.alpha)};
  webkit_web_view_set_background_color(webView_, &rgba);
}

void WebKitWebViewEngine::setBackgroundColor(base::Color color) {
  background_ = color;
  applyBackground();
}

void WebKitWebViewEngine::setOpaque(bool opaque) {
  opaque_ = opaque;
  applyBackground();
}

// The page has no separate scroll view on the desktop: its colour is the view's.
void WebKitWebViewEngine::setScrollViewBackgroundColor(base::Color color) {
  setBackgroundColor(color);
}

// No safe area on the desktop: nothing to adjust.
void WebKitWebViewEngine::setScrollViewContentInsetAdjustment(platform::ContentInsetAdjustment) {}

void WebKitWebViewEngine::setAllowsBackForwardNavigationGestures(bool allowed) {
  // These are the shared settings passed in by the constructor, so the change reaches other views
  // that use them.
  webkit_settings_set_enable_back_forward_navigation_gestures(
      webkit_web_view_get_settings(webView_), allowed);
}

void WebKitWebViewEngine::setInterfaceStyleOverride(platform::InterfaceStyle style) {
  // Unspecified keeps whatever variant is in force; it does not go back to an earlier one. A
  // definite style applies to the display's settings, and so beyond this view.
  if (style == platform::InterfaceStyle::unspecified) return;
  // WebKit takes the page's prefers-color-scheme from the display's GTK settings.
  gtk::setDarkVariant(gtk_widget_get_settings(widget()), style == platform::InterfaceStyle::dark);
}

void WebKitWebViewEngine::setHidden(bool hidden) {
  gtk_widget_set_visible(widget(), !hidden);
}

bool WebKitWebViewEngine::isHidden() const {
  // Tells the widget's own flag, as set by setHidden(); a view inside a hidden parent still counts
  // as visible.
  return !gtk_widget_get_visible(GTK_WIDGET(webView_));
}

bool WebKitWebViewEngine::becomeFirstResponder() {
  return gtk_widget_grab_focus(widget());
}

double WebKitWebViewEngine::pageZoom() const {
  return webkit_web_view_get_zoom_level(webView_);
}

void WebKitWebViewEngine::setPageZoom(double zoom) {
  // Zero, negative, infinite and NaN values are ignored and the current zoom stays. 1.0 is normal
  // size, 1.5 half as large again.
  if (!(zoom > 0) || !std::isfinite(zoom)) return;
  webkit_web_view_set_zoom_level(webView_, zoom);
}

}  // namespace veranto::webkit
