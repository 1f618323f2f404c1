/*
 * Authorisation questions take two routes here. A location request raises one prompt shared by the
 * services object's managers; the answer and the change reports that follow are tasks on the main
 * queue, which hold weak pointers and do nothing once their object has gone. Camera and
 * notification requests park their completion until an answer comes, then hand it to the
 * background worker with the result already captured. A scripted answer is applied inside the
 * request call itself, so the prompt's state has to be in place first.
 */
#include "backends/sim/sim_permissions.h"

#include <utility>

namespace veranto::sim {

std::shared_ptr<platform::LocationManager> SimLocationServices::makeLocationManager() {
  // Manager and services hold only weak pointers to each other, so neither keeps the other alive.
  // A manager that outlives its services reports notDetermined and ignores requests.
  auto manager = std::make_shared<SimLocationManager>(weak_from_this(), mainQueue_);
  managers_.push_back(manager);
  ++managersMade;
  return manager;
}

void SimLocationServices::setStatus(Status status) {
  if (status == status_) return;
  status_ = status;
  reportChange();
}

void SimLocationServices::reportChange() {
  for (const auto& weak : managers_) {
    if (auto manager = weak.lock()) manager->reportChange();
  }
}

void SimLocationServices::showPrompt() {
  if (promptShowing_) return;
  // Set before answering, because answerPrompt() refuses when no prompt is up. The flag is cleared
  // in the posted task, so isPromptShowing() stays true until the main queue runs it.
  promptShowing_ = true;
  if (willAnswer) answerPrompt(*willAnswer);
}

bool SimLocationServices::answerPrompt(Status answer) {
  if (!promptShowing_) return false;
  // The user's tap ends the prompt; the new status follows on a later turn.
  mainQueue_->post([weak = weak_from_this(), answer] {
    auto self = weak.lock();
    if (!self) return;
    self->promptShowing_ = false;
    self->setStatus(answer);
  });
  return true;
}

void SimLocationManager::setDelegate(std::weak_ptr<platform::LocationManagerDelegate> delegate) {
  delegate_ = std::move(delegate);
  // Like the phone's manager: one report once it has a delegate.
  reportChange();
}

platform::LocationAuthorizationStatus SimLocationManager::authorizationStatus() const {
  auto services = services_.lock();
  return services ? services->status() : platform::LocationAuthorizationStatus::notDetermined;
}

void SimLocationManager::requestWhenInUseAuthorization() {
  auto services = services_.lock();
  if (!services) return;
  ++services->whenInUseRequests;
  // No prompt with location services off or once the question is decided.
  if (!services->servicesEnabled) return;
  if (services->status() != platform::LocationAuthorizationStatus::notDetermined) return;
  services->showPrompt();
}

void SimLocationManager::reportChange() {
  // Delivered on the thread that made the manager, the main thread, on a later turn.
  mainQueue_->post([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    // Looked up when the task runs, not when it was posted: a delegate replaced in between
    // receives the report, and a report without a delegate is not counted.
    auto delegate = self->delegate_.lock();
    if (!delegate) return;
    ++self->reportsDelivered;
    delegate->locationManagerDidChangeAuthorization(*self);
  });
}

void SimCamera::requestAccess(std::function<void(bool)> completion) {
  ++requests;
  if (status == Status::notDetermined) {
    // Queued before the scripted answer, since answerPrompt() treats an empty list as no prompt.
    waiting_.push_back(std::move(completion));
    if (willAnswer) answerPrompt(*willAnswer);
    return;
  }
  background_.run([completion = std::move(completion), granted = status == Status::authorized] {
    completion(granted);
  });
}

bool SimCamera::answerPrompt(bool allow) {
  if (waiting_.empty()) return false;
  status = allow ? Status::authorized : Status::denied;
  // The exchange empties the list first, so the prompt no longer shows once completions are handed
  // on.
  for (auto& completion : std::exchange(waiting_, {})) {
    background_.run([completion = std::move(completion), allow] { completion(allow); });
  }
  return true;
}

void SimNotifications::getNotificationSettings(
    std::function<void(platform::NotificationSettings)> completion) {
  ++settingsReads;
  background_.run([completion = std::move(completion), status = status] {
    completion(platform::NotificationSettings{status});
  });
}

void SimNotifications::requestAuthorization(unsigned options, Completion completion) {
  requestedOptions.push_back(options);
  if (status == 0) {
    waiting_.push_back(std::move(completion));
    if (willAnswer) answerPrompt(*willAnswer);
    return;
  }
  answer(std::move(completion));
}

bool SimNotifications::answerPrompt(bool allow) {
  if (waiting_.empty()) return false;
  // Set before the loop, because answer() works out `granted` from the status.
  status = allow ? 2 : 1;
  for (auto& completion : std::exchange(waiting_, {}))
    answer(std::move(completion));
  return true;
}

void SimNotifications::answer(Completion completion) {
  // Statuses 2, 3 and 4 grant; 1 and unlisted numbers such as 5 refuse. The error is passed along
  // whatever the result.
  const bool granted = status == 2 || status == 3 || status == 4;
  background_.run([completion = std::move(completion), granted, error = answerError] {
    completion(granted, error);
  });
}

}  // namespace veranto::sim
