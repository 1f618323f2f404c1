#include "app/update/update_reply.h"

#include <charconv>
#include <cmath>
#include <exception>

namespace veranto::app {
namespace {

bool isTrue(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::string stringOrEmpty(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// A JSON number whose value is a whole number that an int64 holds exactly.
std::optional<std::int64_t> integralValue(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // -2^63 is exact in a double; 2^63 is the first value past the range.
    if (!std::isfinite(d) || d != std::trunc(d)) return std::nullopt;
    if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> parseVersionCode(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // from_chars takes a leading '-' but not a '+'.
  std::string_view number = text.front() == '+' ? digits : text;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

std::optional<nlohmann::json> updateReplyObject(const platform::HttpReply& reply) {
  if (!reply.body || !reply.statusCode || *reply.statusCode != 200) return std::nullopt;
  // The client stops reading past the cap; a client that did not is not trusted either.
  if (reply.body->size() > platform::kMaxReplyBodyBytes) return std::nullopt;
  try {
    auto document = nlohmann::json::parse(*reply.body, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return std::nullopt;
    return document;
  } catch (const std::exception&) {
    return std::nullopt;  // out of memory while parsing: an unusable reply
  }
}

std::string updateMessage(const std::string& latestVersionName, const std::string& versionName,
                          const std::string& notes) {
  std::string message =
      "veranto " + latestVersionName + " is available. You have version " + versionName + ".";
  if (!notes.empty()) message += "\n\n" + notes;
  message += "\n\nUpdate now to get the latest fixes and improvements.";
  return message;
}

std::optional<UpdateAlert> updateAlertFor(const nlohmann::json& reply, std::int64_t versionCode,
                                          const std::string& versionName) {
  if (!reply.is_object()) return std::nullopt;
  if (!isTrue(reply, "success") || !isTrue(reply, "update_available")) return std::nullopt;
  auto code = reply.find("latest_version_code");
  if (code == reply.end()) return std::nullopt;
  auto latest = integralValue(*code);
  if (!latest || versionCode >= *latest) return std::nullopt;

  const std::string latestName = stringOrEmpty(reply, "latest_version_name");
  const std::string notes = stringOrEmpty(reply, "notes");
  const std::string urlText = stringOrEmpty(reply, "url");
  const bool mandatory = isTrue(reply, "mandatory");
  if (urlText.empty()) return std::nullopt;
  auto url = base::Url::parse(urlText);
  // "Update now" hands the address to the system opener: only a web address may go there,
  // never a file:, javascript: or app-launching scheme chosen by whoever answers the request.
  if (!url || (url->scheme() != "https" && url->scheme() != "http")) return std::nullopt;

  UpdateAlert alert;
  alert.title = UpdateAlert::kTitle;
  alert.message = updateMessage(latestName, versionName, notes);
  alert.buttons.push_back({UpdateAlert::kUpdateNowTitle, UpdateAlertButton::Style::defaultStyle});
  if (!mandatory) {
    alert.buttons.push_back({UpdateAlert::kLaterTitle, UpdateAlertButton::Style::cancel});
  }
  alert.url = std::move(*url);
  return alert;
}

std::optional<UpdateAlert> updateAlertForReply(const platform::HttpReply& reply,
                                               std::int64_t versionCode,
                                               const std::string& versionName) {
  if (reply.error) return std::nullopt;
  auto object = updateReplyObject(reply);
  if (!object) return std::nullopt;
  return updateAlertFor(*object, versionCode, versionName);
}

}  // namespace veranto::app
