/*
 * Implements the location, camera and notification ports on one shared State. A request whose
 * answer is in the record is settled from there; otherwise State::ask() prompts, stores the answer
 * and then calls everyone waiting. Camera and notification completions are handed to a worker
 * thread. Location has no completion: each manager observes the record and posts a change to its
 * delegate through the main queue.
 */
#include "backends/gtk/desktop_permissions.h"

#include <gio/gio.h>

#include <utility>

#include "base/weak.h"

namespace veranto::gtk {

using platform::CameraAuthorizationStatus;
using platform::LocationAuthorizationStatus;

// What the services share: the record, the prompts, the Settings page.
struct DesktopPermissionServices::State {
  // `settings` keeps a reference to `record`, so `record` must stay declared before it: built
  // earlier, destroyed later.
  State(std::shared_ptr<base::MainQueue> queue, std::filesystem::path path)
      : mainQueue(std::move(queue)), record(std::move(path)), settings(record) {}

  std::shared_ptr<base::MainQueue> mainQueue;
  PermissionRecord record;
  PermissionPrompter prompter;
  AppSettingsWindow settings;
  // Callers waiting for the answer to the question up or queued, per kind: one question
  // for all of them.
  std::vector<std::function<void(bool)>> waiting[3];
  bool locationAsked = false;

  // Asks once for `kind` and calls every waiting caller with the answer.
  void ask(DesktopPermission kind, std::function<void(bool)> then) {
    auto& callers = waiting[static_cast<int>(kind)];
    callers.push_back(std::move(then));
    // Only the first caller puts up the prompt. A second camera request made meanwhile makes the
    // size 2 and returns here; the one answer then serves both.
    if (callers.size() > 1) return;
    prompter.ask(kind, [this, kind](bool allow) {
      // Stored before the callers run, so a status they read already reflects the answer.
      record.setAnswer(kind, allow ? PermissionAnswer::granted : PermissionAnswer::denied);
      // Emptied before the calls, so a caller that asks again starts a new list instead of
      // changing the one being walked.
      auto called = std::exchange(waiting[static_cast<int>(kind)], {});
      for (auto& caller : called)
        caller(allow);
    });
  }
};

// The work moves to the heap and belongs to the task, which deletes it when the task itself is
// freed.
void runOnWorkerThread(std::function<void()> work) {
  using Work = std::function<void()>;
  GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
  g_task_set_task_data(task, new Work(std::move(work)),
                       [](gpointer data) { delete static_cast<Work*>(data); });
  g_task_run_in_thread(
      task, [](GTask*, gpointer, gpointer data, GCancellable*) { (*static_cast<Work*>(data))(); });
  // The running thread holds its own reference to the task, so ours can go before the work has
  // finished.
  g_object_unref(task);
}

namespace {

// The services switch changes only a granted answer: granted with services off gives denied, while
// an unanswered question stays notDetermined either way.
LocationAuthorizationStatus locationStatus(const PermissionRecord& record) {
  switch (record.answer(DesktopPermission::location)) {
    case PermissionAnswer::granted:
      // With location services off nothing is authorised, whatever the answer was.
      return record.locationServicesEnabled() ? LocationAuthorizationStatus::authorizedWhenInUse
                                              : LocationAuthorizationStatus::denied;
    case PermissionAnswer::denied:
      return LocationAuthorizationStatus::denied;
    case PermissionAnswer::undetermined:
      break;
  }
  return LocationAuthorizationStatus::notDetermined;
}

// Keeps the status and switch value it last compared, so that record changes which don't concern
// location cause no report.
class DesktopLocationManager final : public platform::LocationManager,
                                     public std::enable_shared_from_this<DesktopLocationManager> {
 public:
  explicit DesktopLocationManager(std::shared_ptr<DesktopPermissionServices::State> state)
      : state_(std::move(state)),
        status_(locationStatus(state_->record)),
        servicesEnabled_(state_->record.locationServicesEnabled()) {}

  // Separate from the constructor because no shared_ptr owns the object until make_shared has
  // returned, so no weak reference to it can be made earlier.
  void start() {
    recordObservation_ = state_->record.observe(
        base::weakly(this, [](DesktopLocationManager& self) { self.recordChanged(); }));
  }

  void setDelegate(std::weak_ptr<platform::LocationManagerDelegate> delegate) override {
    delegate_ = std::move(delegate);
    // The first report, once someone listens.
    if (!delegate_.expired()) report();
  }

  // Reads the record and not status_, so the value is current even while a report is still waiting
  // in the queue.
  LocationAuthorizationStatus authorizationStatus() const override {
    return locationStatus(state_->record);
  }

  void requestWhenInUseAuthorization() override {
    auto& record = state_->record;
    // With location services off no prompt shows and the status stays as it is.
    if (!record.locationServicesEnabled()) return;
    // Already answered: no prompt and no report, since nothing changes.
    if (record.answer(DesktopPermission::location) != PermissionAnswer::undetermined) return;
    // The answer arrives as an authorisation change (through the record).
    state_->ask(DesktopPermission::location, [](bool) {});
  }

 private:
  void recordChanged() {
    const auto status = locationStatus(state_->record);
    const bool enabled = state_->record.locationServicesEnabled();
    // Both values count. With a denied answer, turning services off leaves the status at denied,
    // but the switch differs, so the delegate is told. A new camera answer changes neither and
    // stops here.
    if (status == status_ && enabled == servicesEnabled_) return;
    status_ = status;
    servicesEnabled_ = enabled;
    report();
  }

  // Posted, so the delegate is never called from inside setDelegate() or a record change. The
  // delegate is looked up when the post runs: one set in the meantime gets the report, and a
  // manager or delegate that is gone gets none.
  void report() {
    state_->mainQueue->post(base::weakly(this, [](DesktopLocationManager& self) {
      if (auto delegate = self.delegate_.lock()) {
        delegate->locationManagerDidChangeAuthorization(self);
      }
    }));
  }

  std::shared_ptr<DesktopPermissionServices::State> state_;
  std::weak_ptr<platform::LocationManagerDelegate> delegate_;
  LocationAuthorizationStatus status_;
  bool servicesEnabled_;
  platform::Observation recordObservation_;
};

class DesktopLocationServices final : public platform::LocationServices {
 public:
  explicit DesktopLocationServices(std::shared_ptr<DesktopPermissionServices::State> state)
      : state_(std::move(state)) {}

  bool locationServicesEnabled() const override { return state_->record.locationServicesEnabled(); }
  std::shared_ptr<platform::LocationManager> makeLocationManager() override {
    auto manager = std::make_shared<DesktopLocationManager>(state_);
    manager->start();
    return manager;
  }
  std::shared_ptr<DesktopPermissionServices> owner() const { return owner_.lock(); }
  // Weak because the owner holds this object through location_; a strong pointer would form a
  // cycle and neither would be freed.
  std::weak_ptr<DesktopPermissionServices> owner_;

 private:
  std::shared_ptr<DesktopPermissionServices::State> state_;
};

class DesktopCamera final : public platform::CameraAuthorization {
 public:
  explicit DesktopCamera(std::shared_ptr<DesktopPermissionServices::State> state)
      : state_(std::move(state)) {}

  CameraAuthorizationStatus authorizationStatus() const override {
    switch (state_->record.answer(DesktopPermission::camera)) {
      case PermissionAnswer::granted:
        return CameraAuthorizationStatus::authorized;
      case PermissionAnswer::denied:
        return CameraAuthorizationStatus::denied;
      case PermissionAnswer::undetermined:
        break;
    }
    return CameraAuthorizationStatus::notDetermined;
  }

  void requestAccess(std::function<void(bool granted)> completion) override {
    // Both paths below use this wrapper, so the completion runs on a worker thread whether the
    // answer was known or had to be asked for. An empty completion is allowed; the question is
    // still asked and its answer stored.
    auto answered = [completion = std::move(completion)](bool granted) {
      runOnWorkerThread([completion, granted] {
        if (completion) completion(granted);
      });
    };
    const auto answer = state_->record.answer(DesktopPermission::camera);
    if (answer != PermissionAnswer::undetermined) {
      answered(answer == PermissionAnswer::granted);
      return;
    }
    state_->ask(DesktopPermission::camera, std::move(answered));
  }

 private:
  std::shared_ptr<DesktopPermissionServices::State> state_;
};

class DesktopNotifications final : public platform::NotificationAuthorization {
 public:
  explicit DesktopNotifications(std::shared_ptr<DesktopPermissionServices::State> state)
      : state_(std::move(state)) {}

  void getNotificationSettings(
      std::function<void(platform::NotificationSettings)> completion) override {
    // Read here, on the calling thread; the worker gets a copy and never touches the record.
    platform::NotificationSettings settings{statusNow()};
    runOnWorkerThread([completion = std::move(completion), settings] {
      if (completion) completion(settings);
    });
  }

  // Works like the camera's requestAccess(), with the options ignored and the error always empty:
  // a refusal arrives as granted == false.
  void requestAuthorization(
      unsigned /*options*/,
      std::function<void(bool granted, std::optional<std::string> error)> completion) override {
    auto answered = [completion = std::move(completion)](bool granted) {
      runOnWorkerThread([completion, granted] {
        if (completion) completion(granted, std::nullopt);
      });
    };
    const auto answer = state_->record.answer(DesktopPermission::notifications);
    if (answer != PermissionAnswer::undetermined) {
      answered(answer == PermissionAnswer::granted);
      return;
    }
    state_->ask(DesktopPermission::notifications, std::move(answered));
  }

 private:
  // 0 not determined, 1 denied, 2 authorised.
  int statusNow() const {
    switch (state_->record.answer(DesktopPermission::notifications)) {
      case PermissionAnswer::granted:
        return 2;
      case PermissionAnswer::denied:
        return 1;
      case PermissionAnswer::undetermined:
        break;
    }
    return 0;
  }

  std::shared_ptr<DesktopPermissionServices::State> state_;
};

}  // namespace

std::shared_ptr<DesktopPermissionServices> DesktopPermissionServices::make(
    std::shared_ptr<base::MainQueue> mainQueue, std::filesystem::path recordPath) {
  auto services = std::make_shared<DesktopPermissionServices>(Passkey{}, std::move(mainQueue),
                                                              std::move(recordPath));
  // Set only now because a weak pointer to `services` needs the finished shared_ptr. The cast
  // holds because the constructor always puts a DesktopLocationServices into location_.
  static_cast<DesktopLocationServices&>(*services->location_).owner_ = services;
  return services;
}

// The three ports are built from state_, which must therefore stay declared first in the class.
// Each keeps a share of it, so a port still held elsewhere keeps the record, prompter and settings
// page alive after this object is gone.
DesktopPermissionServices::DesktopPermissionServices(Passkey,
                                                     std::shared_ptr<base::MainQueue> mainQueue,
                                                     std::filesystem::path recordPath)
    : state_(std::make_shared<State>(std::move(mainQueue), std::move(recordPath))),
      location_(std::make_shared<DesktopLocationServices>(state_)),
      camera_(std::make_shared<DesktopCamera>(state_)),
      notifications_(std::make_shared<DesktopNotifications>(state_)) {}

DesktopPermissionServices::~DesktopPermissionServices() = default;

PermissionRecord& DesktopPermissionServices::record() {
  return state_->record;
}

PermissionPrompter& DesktopPermissionServices::prompter() {
  return state_->prompter;
}

AppSettingsWindow& DesktopPermissionServices::settingsWindow() {
  return state_->settings;
}

// Recognises a desktop platform by the type of its location port. The result is also null when
// that port has outlived the services that made it.
std::shared_ptr<DesktopPermissionServices> desktopPermissionServices(
    const platform::Platform& platform) {
  auto* location = dynamic_cast<DesktopLocationServices*>(platform.location.get());
  return location ? location->owner() : nullptr;
}

}  // namespace veranto::gtk
