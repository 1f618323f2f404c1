/*
 * Answers page loads on the bundled-page scheme from memory. registerAppScheme hooks serve into a
 * web context; WebKit then calls serve for each request, which parses the URI, looks the page up
 * and hands the body to respond. A missing or unparsable URI and an unknown page all end in the
 * same 404, so each request gets exactly one response.
 */
#include "backends/webkit/app_scheme.h"

#include <string>

#include "bridge/bundled_pages.h"

namespace veranto::webkit {
namespace {

// The stream gets no destroy function and does not copy, so body must stay valid for as long as
// WebKit reads it, which can be after this returns; both callers pass data with static lifetime.
void respond(WebKitURISchemeRequest* request, std::string_view body, const char* mimeType,
             int status, const char* reason) {
  // The pages are compiled into the program: the stream reads them in place.
  GInputStream* stream =
      g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, mimeType);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  auto url = uri ? base::Url::parse(uri) : std::nullopt;
  const bridge::BundledPage* page = url ? bridge::bundledPageFor(*url) : nullptr;
  if (!page) {
    static constexpr std::string_view kNotFound = "Not Found\n";
    respond(request, kNotFound, "text/plain", 404, "Not Found");
    return;
  }
  const std::string mimeType(page->mimeType);
  respond(request, page->contents, mimeType.c_str(), 200, "OK");
}

}  // namespace

void registerAppScheme(WebKitWebContext* context) {
  const std::string scheme(bridge::kBundledPageScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), scheme.c_str());
}

}  // namespace veranto::webkit
