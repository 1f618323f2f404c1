/*
 * Test-set fields and callbacks stand in for the device's storage, network and hardware. Lookups
 * answer directly from those fields, while path updates go through the monitor's serial queue and
 * HTTP replies through the background worker, with handler and data captured by the task.
 */
#include "backends/sim/sim_services.h"

#include <cstring>

namespace veranto::sim {

std::optional<bool> MemoryKeyValueStore::boolValue(const std::string& key) const {
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  // No conversion takes place: a key written by setDouble() reads as absent here.
  if (const bool* b = std::get_if<bool>(&it->second)) return *b;
  return std::nullopt;
}

std::optional<double> MemoryKeyValueStore::doubleValue(const std::string& key) const {
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  if (const double* d = std::get_if<double>(&it->second)) return *d;
  return std::nullopt;
}

bool SimPathMonitor::deliver(const platform::NetworkPath& path) {
  if (!queue_ || !handler_) return false;
  queue_->async([handler = handler_, path] { handler(path); });
  return true;
}

namespace {
class SimReachabilityReference final : public platform::ReachabilityReference {
 public:
  explicit SimReachabilityReference(std::optional<std::uint32_t> flags) : flags_(flags) {}
  std::optional<std::uint32_t> flags() override { return flags_; }

 private:
  std::optional<std::uint32_t> flags_;
};
}  // namespace

std::unique_ptr<platform::ReachabilityReference> SimReachability::makeReference(
    const platform::SocketAddressIPv4& address) {
  addressesAsked.push_back(address);
  if (referenceFails) return nullptr;
  // The reference keeps the flags as they are now; later changes to the field affect only new
  // references.
  return std::make_unique<SimReachabilityReference>(flags);
}

void SimHttpClient::send(platform::HttpRequest request,
                         std::function<void(platform::HttpReply)> completion) {
  requests_.push_back(request);
  if (autoReply) {
    // Called on the sender's thread before send() returns; only the completion moves to the
    // background. Such a request never counts as pending.
    auto answer = autoReply(request);
    background_.run(
        [completion = std::move(completion), answer = std::move(answer)] { completion(answer); });
    return;
  }
  pending_.push_back(Pending{std::move(request), std::move(completion)});
}

bool SimHttpClient::reply(platform::HttpReply reply) {
  if (pending_.empty()) return false;
  Pending next = std::move(pending_.front());
  pending_.erase(pending_.begin());
  background_.run(
      [completion = std::move(next.completion), reply = std::move(reply)] { completion(reply); });
  return true;
}

void SimDevice::setMachine(const std::string& identifier) {
  // Clearing first removes the tail of a longer earlier identifier. One of 256 or more characters
  // fills the array and leaves no terminating zero.
  machine.fill('\0');
  std::memcpy(machine.data(), identifier.data(), std::min(identifier.size(), machine.size()));
}

}  // namespace veranto::sim
