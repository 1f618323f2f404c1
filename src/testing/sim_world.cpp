/*
 * Assembles a simulated device around the app and runs the app's own delegates on it. The
 * constructor builds the simulated services, puts them into one Platform and installs that, a
 * toolkit and a recording forwarder process-wide, so two worlds must not overlap. launch() then
 * takes the app through its start, after which the scene delegate holds the window. The window's
 * host reports root changes and presentations back to the world, which keeps them as timed
 * records. Work for the background runs on one worker, which is drained before the destructor
 * removes what was installed.
 */
#include "testing/sim_world.h"

#include <typeinfo>

#include "app/services/app_router.h"
#include "app/services/singletons.h"
#include "base/type_name.h"

namespace veranto::sim {
namespace {

// Stands in for the display side of a window: it draws nothing, but records what is shown, lays it
// out and completes transitions.
class SimWindowHost final : public ui::WindowHost {
 public:
  explicit SimWindowHost(SimWorld& world) : world_(world) {}
  // Size and insets are copied here, so they must be set on the world before the window is
  // attached.
  void attach(ui::Window& window) override {
    window.setSize(world_.screenSize());
    window.setSafeAreaInsets(world_.safeAreaInsets());
  }
  void setBackgroundColor(base::Color) override {}
  void makeKeyAndVisible() override {}
  // The change is recorded before layout, so its record precedes anything that layout sets off. A
  // null root is allowed and gets no layout.
  void showRoot(const std::shared_ptr<ui::ViewController>& root, double duration,
                std::function<void()> completion) override {
    world_.recordRootChange(root, duration);
    if (root) root->view()->layoutIfNeeded();
    // Without a duration the completion runs inside this call; otherwise it waits on the main
    // queue, and a duration of 0.3 makes it due 0.3 later on that queue.
    if (duration <= 0) {
      completion();
      return;
    }
    world_.queue().postDelayed(duration, std::move(completion));
  }
  void present(const std::shared_ptr<ui::ViewController>& controller, bool) override {
    world_.recordPresentation(*controller, true);
    controller->view()->layoutIfNeeded();
  }
  void dismiss(const std::shared_ptr<ui::ViewController>& controller, bool) override {
    world_.recordPresentation(*controller, false);
  }

 private:
  SimWorld& world_;
};

}  // namespace

// typeid on a reference to a polymorphic object gives its dynamic type, so a subclass is reported
// under its own name.
std::string typeName(const ui::ViewController& controller) {
  return base::shortTypeName(typeid(controller));
}

std::string typeName(const ui::View& view) {
  return base::shortTypeName(typeid(view));
}

// The host keeps a reference to the world, which must therefore outlive it.
std::shared_ptr<ui::WindowHost> SimWindowScene::makeWindowHost() {
  return std::make_shared<SimWindowHost>(world_);
}

void RecordingSceneForwarder::sceneWillConnect(const std::shared_ptr<platform::Scene>& scene,
                                               const platform::SceneSession& session,
                                               const platform::SceneConnectionOptions& options) {
  // Recorded before forwarding, so the last field tells whether the window had a root when the
  // call arrived, not after the app had handled it. The first test covers an unset callback, which
  // counts as false.
  calls.push_back({"sceneWillConnect", scene, options.urlContexts, options.userActivity,
                   windowHasRoot && windowHasRoot()});
  SceneDelegateForwarder::sceneWillConnect(scene, session, options);
}

void RecordingSceneForwarder::openURLContexts(const std::shared_ptr<platform::Scene>& scene,
                                              const std::vector<platform::UrlContext>& contexts) {
  calls.push_back(
      {"openURLContexts", scene, contexts, std::nullopt, windowHasRoot && windowHasRoot()});
  SceneDelegateForwarder::openURLContexts(scene, contexts);
}

void RecordingSceneForwarder::continueUserActivity(const std::shared_ptr<platform::Scene>& scene,
                                                   const platform::UserActivity& activity) {
  // The empty braces are the URL contexts, which this kind of call does not carry.
  calls.push_back({"continueUserActivity", scene, {}, activity, windowHasRoot && windowHasRoot()});
  SceneDelegateForwarder::continueUserActivity(scene, activity);
}

SimWorld::SimWorld() {
  // The queue comes first because the clock, location services and web views are built on it. Its
  // callback lets it wait for the worker, whose tasks may still post to it.
  queue_ = std::make_shared<SimMainQueue>([this] { waitForBackground(); });
  clock_ = std::make_shared<SimClock>(*queue_);
  defaults_ = std::make_shared<MemoryKeyValueStore>();
  reachability_ = std::make_shared<SimReachability>();
  http_ = std::make_shared<SimHttpClient>(background_);
  device_ = std::make_shared<SimDevice>();
  system_ = std::make_shared<SimSystem>();
  location_ = std::make_shared<SimLocationServices>(queue_);
  camera_ = std::make_shared<SimCamera>(background_);
  notifications_ = std::make_shared<SimNotifications>(background_);
  forwarder_ = std::make_shared<RecordingSceneForwarder>();
  webViews_ = std::make_shared<SimWebViews>(queue_);
  // Before launch window() is null, so the answer is false.
  forwarder_->windowHasRoot = [this] { return window() && window()->rootViewController(); };

  platform_ = std::make_shared<platform::Platform>();
  platform_->mainQueue = queue_;
  platform_->clock = clock_;
  platform_->defaults = defaults_;
  platform_->notificationCenter = std::make_shared<platform::NotificationCenter>();
  // Queues differ in label but share `background_`, so one wait for that worker covers them all.
  // The labels are kept in order of creation.
  platform_->makeSerialQueue = [this](const std::string& label) {
    serialQueueLabels_.push_back(label);
    return std::make_shared<BackgroundSerialQueue>(label, background_);
  };
  // The world keeps a reference to each monitor it hands out.
  platform_->makePathMonitor = [this] {
    auto monitor = std::make_shared<SimPathMonitor>();
    pathMonitors_.push_back(monitor);
    return monitor;
  };
  platform_->reachability = reachability_;
  platform_->http = http_;
  platform_->device = device_;
  platform_->system = system_;
  platform_->makeWebView = [this]() -> std::shared_ptr<platform::WebViewEngine> {
    return webViews_->make();
  };
  platform_->expectWebView = [this](platform::Platform::PrepareWebView prepare) {
    // Counted even when `prepare` is empty, so an announcement without a preparation still shows
    // up.
    ++webViews_->expectations;
    if (!prepare) return;
    // The web views are held weakly, so a pending task does not prolong their life. If they have
    // gone by then, `prepare` still runs and its result is just not recorded.
    queue_->postDelayed(webViews_->readyDelay, [views = std::weak_ptr<SimWebViews>(webViews_),
                                                prepare = std::move(prepare)] {
      auto made = prepare();
      if (auto strong = views.lock()) strong->madeAhead = made;
    });
  };
  platform_->location = location_;
  platform_->camera = camera_;
  platform_->notifications = notifications_;
  platform_->bundle = std::make_shared<const platform::InfoDictionary>(defaultBundle());

  platform::Platform::install(platform_);
  toolkit_ = std::make_shared<SimToolkit>();
  ui::Toolkit::install(toolkit_);
  bridge::SceneDelegateForwarder::installShared(forwarder_);
  // Comes last, so that singletons created from here on find this world's platform, toolkit and
  // forwarder already installed.
  app::resetSingletons();
}

SimWorld::~SimWorld() {
  // Screens and singletons go first, while the platform they use still exists.
  sceneDelegate_.reset();
  app::resetSingletons();
  // The forwarder's callback captures this world, so it must stop being the shared one before the
  // world's members go.
  bridge::SceneDelegateForwarder::installShared(nullptr);
  // Must precede discardPending: a task still on the worker could otherwise post to the queue
  // after it had been emptied.
  waitForBackground();
  // Tasks still pending may hold screens, web views or the queue itself: drop them while
  // the platform they were made on is still installed.
  queue_->discardPending();
  ui::Toolkit::install(nullptr);
  platform::Platform::install(nullptr);
}

void SimWorld::waitForBackground() {
  // Simulated system answers and serial-queue tasks (on the same worker) only ever post to
  // the main queue, so once they are done everything they will post is in its inbox.
  background_.waitUntilIdle();
}

std::shared_ptr<SimWindowScene> SimWorld::makeWindowScene() {
  return std::make_shared<SimWindowScene>(*this);
}

// Follows the order of a system start: the app delegate finishes launching, its configuration
// makes the scene delegate, and that is connected to a new scene. The delegate and scene are
// stored before the connection, so window() can already reach the delegate while sceneWillConnect
// runs.
void SimWorld::launch(const platform::SceneConnectionOptions& options) {
  appDelegate_.didFinishLaunching();
  platform::SceneSession session;
  auto configuration = appDelegate_.configurationForConnecting(session);
  sceneDelegate_ = configuration.makeDelegate();
  scene_ = makeWindowScene();
  sceneDelegate_->sceneWillConnect(scene_, session, options);
}

std::shared_ptr<app::StoreViewController> SimWorld::showStore() {
  return showStore(std::make_shared<app::StoreViewController>());
}

// Launches with default options if there is no window yet; a world that has one keeps it. Running
// until idle lets the work queued by the launch and the new root finish before the caller looks.
void SimWorld::installRoot(std::shared_ptr<ui::ViewController> root) {
  if (!window()) launch();
  app::AppRouter::shared().setRoot(std::move(root), false);
  runUntilIdle();
}

// Returns a reference, so the case before launch needs an object that outlives the call: the
// static empty pointer.
const std::shared_ptr<ui::Window>& SimWorld::window() const {
  static const std::shared_ptr<ui::Window> none;
  return sceneDelegate_ ? sceneDelegate_->window : none;
}

std::shared_ptr<ui::ViewController> SimWorld::root() const {
  return window() ? window()->rootViewController() : nullptr;
}

// False when no monitor is available or when the monitor itself returns false.
bool SimWorld::deliverPath(const platform::NetworkPath& path) {
  auto* monitor = pathMonitor();
  return monitor != nullptr && monitor->deliver(path);
}

void SimWorld::setReachable(bool reachable) {
  // Cleared so that an earlier simulated failure does not hide the flags set next.
  reachability_->referenceFails = false;
  reachability_->flags = reachable ? platform::kReachabilityReachable : 0u;
}

void SimWorld::setDefaultsStore(std::shared_ptr<platform::KeyValueStore> store) {
  // Changes what the platform hands out from now on; `defaults_` still refers to the store made in
  // the constructor.
  platform_->defaults = std::move(store);
}

void SimWorld::setBundle(platform::InfoDictionary bundle) {
  // Installs a new dictionary instead of editing the old one, so code still holding the earlier
  // pointer sees its values unchanged.
  platform_->bundle = std::make_shared<const platform::InfoDictionary>(std::move(bundle));
}

void SimWorld::setScreen(ui::Size size, ui::EdgeInsets safeArea) {
  // Stored for the next window to be attached; a window already attached is not resized here.
  screenSize_ = size;
  safeAreaInsets_ = safeArea;
}

void SimWorld::recordPresentation(const ui::ViewController& controller, bool presented) {
  // The name is stored as text, so the record stays usable after the controller is gone and does
  // not keep it alive.
  presentations_.push_back({now(), typeName(controller), presented});
}

void SimWorld::removeBundle() {
  // A null bundle is a different case from one without values, which setBundle can supply.
  platform_->bundle = nullptr;
}

// The values a new world starts with. setBundle replaces the whole dictionary, so a bundle passed
// there must bring its own StoreHost if one is wanted.
platform::InfoDictionary SimWorld::defaultBundle() {
  platform::InfoDictionary bundle;
  bundle.values["CFBundleShortVersionString"] = std::string("2.0");
  bundle.values["CFBundleVersion"] = std::string("45");
  bundle.values["StoreHost"] = std::string(kDefaultStoreHost);
  return bundle;
}

void SimWorld::recordRootChange(const std::shared_ptr<ui::ViewController>& root, double duration) {
  // Stamped when the change starts, since showRoot calls this before waiting for the duration. A
  // removed root is listed as "(none)".
  rootChanges_.push_back({now(), root ? typeName(*root) : std::string("(none)"), duration});
}

}  // namespace veranto::sim
