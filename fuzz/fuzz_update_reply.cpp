// Status + body bytes -> the update decision. Nothing crashes or hangs, and an alert is
// only ever made from a reply with status 200 whose body is a JSON object offering a newer
// build with a web address.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "app/update/update_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veranto;
  // Most inputs are read as a 200 reply, so the fuzzer spends its time on the body.
  int status = 200;
  if (size >= 1 && data[0] == 0xFF && size >= 3) {
    status = (data[1] << 8) | data[2];
    data += 3;
    size -= 3;
  }
  platform::HttpReply reply;
  reply.statusCode = status;
  reply.body = std::string(reinterpret_cast<const char*>(data), size);
  auto alert = app::updateAlertForReply(reply, 45, "2.3.1");
  if (!alert) return 0;
  if (status != 200) __builtin_trap();
  auto parsed = nlohmann::json::parse(*reply.body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) __builtin_trap();
  if (parsed.value("success", false) != true) __builtin_trap();
  const std::string& scheme = alert->url.scheme();
  if (scheme != "https" && scheme != "http") __builtin_trap();
  if (alert->buttons.empty() || alert->buttons.front().title != "Update now") __builtin_trap();
  return 0;
}
