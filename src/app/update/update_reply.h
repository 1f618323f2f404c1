#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/update/update_alert.h"
#include "platform/http_client.h"

namespace veranto::app {

// The pure half of the update check: from the bundle's build text and the server's reply
// to the alert, with no state and no platform.
//
//   auto alert = updateAlertForReply(reply, /*versionCode=*/45, /*versionName=*/"2.3.1");

// The strict decimal rule for the build code: an optional single '+' or '-', then one or
// more ASCII digits and nothing else, within the signed 64-bit range ("45", "+7", "-3";
// not "1.2", "45 ", "", "12a").
std::optional<std::int64_t> parseVersionCode(std::string_view text);

// The reply's JSON object, run on the HTTP client's thread: none unless there is a body
// (of at most kMaxReplyBodyBytes), an HTTP status of exactly 200, and the body parses as
// a JSON object. Never throws.
std::optional<nlohmann::json> updateReplyObject(const platform::HttpReply& reply);

// The alert a reply object asks for, or none: "success" and "update_available" must be
// the JSON boolean true, "latest_version_code" a JSON number with an integral value in the
// signed 64-bit range (46 and 46.0, not 46.5 or "46") greater than `versionCode`, and "url"
// a non-empty absolute http(s) URL. "latest_version_name" and "notes" count only as strings,
// "mandatory" only as a boolean.
std::optional<UpdateAlert> updateAlertFor(const nlohmann::json& reply, std::int64_t versionCode,
                                          const std::string& versionName);

// Both steps: a transport error, an unusable reply or a reply without an offer gives none.
std::optional<UpdateAlert> updateAlertForReply(const platform::HttpReply& reply,
                                               std::int64_t versionCode,
                                               const std::string& versionName);

// "veranto <latest> is available. You have version <current>." then, when there are
// notes, a blank line and the notes, then a blank line and the closing sentence.
std::string updateMessage(const std::string& latestVersionName, const std::string& versionName,
                          const std::string& notes);

}  // namespace veranto::app
