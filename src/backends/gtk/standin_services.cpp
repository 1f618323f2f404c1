#include "backends/gtk/standin_services.h"

#include <sys/utsname.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace veranto::gtk::standin {

bool hasDefaultRoute() {
  // Iface Destination Gateway Flags ...; destination 00000000 is the default route and
  // flag 0x1 (RTF_UP) says it is in use.
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // the header
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway;
    unsigned flags = 0;
    if (!(fields >> iface >> destination >> gateway >> std::hex >> flags)) continue;
    if (destination == "00000000" && (flags & 0x1) != 0) return true;
  }
  return false;
}

std::optional<bool> MemoryDefaults::boolValue(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const bool* value = std::get_if<bool>(&it->second)) return *value;
  return std::nullopt;
}

std::optional<double> MemoryDefaults::doubleValue(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const double* value = std::get_if<double>(&it->second)) return *value;
  return std::nullopt;
}

void RouteTablePathMonitor::setUpdateHandler(
    std::function<void(const platform::NetworkPath&)> handler) {
  // The handler runs on the monitor's queue: swap in a fresh holder so that a running
  // update keeps the one it started with.
  handler_ =
      std::make_shared<std::function<void(const platform::NetworkPath&)>>(std::move(handler));
}

void RouteTablePathMonitor::start(std::shared_ptr<platform::SerialQueue> queue) {
  if (!queue) return;
  queue->async([handler = handler_] {
    platform::NetworkPath path;
    path.satisfied = hasDefaultRoute();
    if (path.satisfied) path.interfaces.insert(platform::InterfaceType::other);
    if (*handler) (*handler)(path);
  });
}

namespace {
class RouteTableReference final : public platform::ReachabilityReference {
 public:
  std::optional<std::uint32_t> flags() override {
    return hasDefaultRoute() ? platform::kReachabilityReachable : 0u;
  }
};

std::string trimQuotes(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}
}  // namespace

std::unique_ptr<platform::ReachabilityReference> RouteTableReachability::makeReference(
    const platform::SocketAddressIPv4&) {
  return std::make_unique<RouteTableReference>();
}

void NoHttpClient::send(platform::HttpRequest,
                        std::function<void(platform::HttpReply)> completion) {
  platform::HttpReply reply;
  reply.error = "no HTTP client in this build";
  if (completion) completion(std::move(reply));
}

std::array<char, 256> BasicDevice::machineIdentifier() const {
  std::array<char, 256> machine{};
  struct utsname name {};
  if (uname(&name) == 0) {
    std::strncpy(machine.data(), name.machine, machine.size() - 1);
  }
  return machine;
}

std::string BasicDevice::systemVersion() const {
  std::ifstream release("/etc/os-release");
  std::string line;
  while (std::getline(release, line)) {
    if (line.rfind("VERSION_ID=", 0) == 0) return trimQuotes(line.substr(11));
  }
  struct utsname name {};
  return uname(&name) == 0 ? std::string(name.release) : std::string();
}

namespace {
class AllowingLocationManager final : public platform::LocationManager,
                                      public std::enable_shared_from_this<AllowingLocationManager> {
 public:
  AllowingLocationManager(std::shared_ptr<base::MainQueue> queue,
                          std::shared_ptr<platform::LocationAuthorizationStatus> status)
      : queue_(std::move(queue)), status_(std::move(status)) {}

  void setDelegate(std::weak_ptr<platform::LocationManagerDelegate> delegate) override {
    delegate_ = std::move(delegate);
    reportChange();  // a new manager reports its authorisation once
  }
  platform::LocationAuthorizationStatus authorizationStatus() const override { return *status_; }
  void requestWhenInUseAuthorization() override {
    if (*status_ != platform::LocationAuthorizationStatus::notDetermined) return;
    *status_ = platform::LocationAuthorizationStatus::authorizedWhenInUse;
    reportChange();
  }

 private:
  void reportChange() {
    queue_->post([weak = weak_from_this()] {
      auto self = weak.lock();
      if (!self) return;
      if (auto delegate = self->delegate_.lock())
        delegate->locationManagerDidChangeAuthorization(*self);
    });
  }

  std::shared_ptr<base::MainQueue> queue_;
  std::shared_ptr<platform::LocationAuthorizationStatus> status_;
  std::weak_ptr<platform::LocationManagerDelegate> delegate_;
};
}  // namespace

std::shared_ptr<platform::LocationManager> AllowingLocationServices::makeLocationManager() {
  return std::make_shared<AllowingLocationManager>(queue_, status_);
}

void AllowingCamera::requestAccess(std::function<void(bool granted)> completion) {
  status_ = platform::CameraAuthorizationStatus::authorized;
  queue_->postFromAnyThread([completion = std::move(completion)] {
    if (completion) completion(true);
  });
}

void AllowingNotifications::getNotificationSettings(
    std::function<void(platform::NotificationSettings)> completion) {
  queue_->postFromAnyThread([completion = std::move(completion), status = status_] {
    if (completion) completion(platform::NotificationSettings{status});
  });
}

void AllowingNotifications::requestAuthorization(
    unsigned, std::function<void(bool granted, std::optional<std::string> error)> completion) {
  status_ = 2;
  queue_->postFromAnyThread([completion = std::move(completion)] {
    if (completion) completion(true, std::nullopt);
  });
}

}  // namespace veranto::gtk::standin
