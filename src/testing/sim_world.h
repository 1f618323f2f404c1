#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/delegates/app_delegate.h"
#include "app/delegates/scene_delegate.h"
#include "app/screens/store_view_controller.h"
#include "backends/sim/background_work.h"
#include "backends/sim/sim_main_queue.h"
#include "backends/sim/sim_permissions.h"
#include "backends/sim/sim_services.h"
#include "backends/sim/sim_toolkit.h"
#include "backends/sim/sim_web_view.h"
#include "bridge/scene_delegate_forwarder.h"
#include "ui/window.h"
#include "ui/window_scene.h"

namespace veranto::sim {

// A root change as the simulated screen showed it.
struct RootChange {
  double time;         // virtual seconds when the change started
  std::string screen;  // the controller's class name, e.g. "SplashViewController"
  double duration;     // 0 for an immediate swap
};

// Records what the scene delegate forwards to the bridge, then does what the bridge does.
class RecordingSceneForwarder final : public bridge::SceneDelegateForwarder {
 public:
  void sceneWillConnect(const std::shared_ptr<platform::Scene>& scene,
                        const platform::SceneSession& session,
                        const platform::SceneConnectionOptions& options) override;
  void openURLContexts(const std::shared_ptr<platform::Scene>& scene,
                       const std::vector<platform::UrlContext>& contexts) override;
  void continueUserActivity(const std::shared_ptr<platform::Scene>& scene,
                            const platform::UserActivity& activity) override;

  struct Call {
    std::string operation;  // "sceneWillConnect", "openURLContexts", "continueUserActivity"
    std::shared_ptr<platform::Scene> scene;
    std::vector<platform::UrlContext> contexts;
    std::optional<platform::UserActivity> activity;
    // Whether the window already showed a root when the call arrived.
    bool windowHadRoot = false;
  };
  std::vector<Call> calls;
  std::function<bool()> windowHasRoot;
};

class SimWindowScene;

// One simulated installation of the app: a fresh platform on virtual time, the singletons
// reset, and handles on every simulated service.
//
//   SimWorld world;
//   world.launch();                 // app launch and scene connection: the splash shows
//   world.advance(2.5 + 0.28);      // the consent screen has faded in
//   world.deliverPath(online);      // the path monitor reports a path
//   world.runUntilIdle();
class SimWorld {
 public:
  SimWorld();
  ~SimWorld();
  SimWorld(const SimWorld&) = delete;
  SimWorld& operator=(const SimWorld&) = delete;

  // Virtual time.
  void advance(double seconds) { queue_->advance(seconds); }
  void runUntilIdle() { queue_->runUntilIdle(); }
  double now() const { return queue_->now(); }

  // The app's start: launch, scene configuration, scene connection (with `options`: a
  // launch through URLs).
  void launch(const platform::SceneConnectionOptions& options = {});
  // The store screen as the router installs it (after a launch, made here if none was),
  // settled: its start page has loaded in lastWebView().
  //
  //   auto store = world.showStore();
  //   world.lastWebView()->setHistory({}, "https://shop.veranto.example/p/1");
  std::shared_ptr<app::StoreViewController> showStore();
  template <class Store>
  std::shared_ptr<Store> showStore(std::shared_ptr<Store> store) {
    installRoot(store);
    return store;
  }
  const std::shared_ptr<ui::Window>& window() const;
  std::shared_ptr<ui::ViewController> root() const;
  const std::vector<RootChange>& rootChanges() const { return rootChanges_; }
  app::AppDelegate& appDelegate() { return appDelegate_; }
  const std::shared_ptr<app::SceneDelegate>& sceneDelegate() const { return sceneDelegate_; }
  std::shared_ptr<SimWindowScene> makeWindowScene();

  // Network: paths go through the monitor's serial queue; runUntilIdle() delivers them.
  bool deliverPath(const platform::NetworkPath& path);
  void deliverPathAndRun(const platform::NetworkPath& path) {
    deliverPath(path);
    runUntilIdle();
  }
  // Sets the synchronous reachability answer.
  void setReachable(bool reachable);
  // The path monitor the network monitor made (null before).
  SimPathMonitor* pathMonitor() const {
    return pathMonitors_.empty() ? nullptr : pathMonitors_.back().get();
  }
  int pathMonitorsMade() const { return static_cast<int>(pathMonitors_.size()); }
  const std::vector<std::string>& serialQueueLabels() const { return serialQueueLabels_; }

  SimMainQueue& queue() { return *queue_; }
  SimClock& clock() { return *clock_; }
  MemoryKeyValueStore& defaults() { return *defaults_; }
  SimReachability& reachability() { return *reachability_; }
  SimHttpClient& http() { return *http_; }
  SimDevice& device() { return *device_; }
  SimSystem& system() { return *system_; }
  SimLocationServices& location() { return *location_; }
  SimCamera& camera() { return *camera_; }
  SimNotifications& notifications() { return *notifications_; }
  platform::NotificationCenter& notificationCenter() { return *platform_->notificationCenter; }
  RecordingSceneForwarder& forwarder() { return *forwarder_; }
  BackgroundWork& background() { return background_; }
  platform::Platform& platform() { return *platform_; }
  // The web views the app made (newest last) and the network their pages load from.
  SimWebViews& webViews() { return *webViews_; }
  SimWebView* lastWebView() const { return webViews_->last(); }
  SimWebNetwork& webNetwork() { return webViews_->network(); }

  // Replaces the defaults store (for example with the file-backed one).
  void setDefaultsStore(std::shared_ptr<platform::KeyValueStore> store);
  // The world starts with defaultBundle(); a test may give another (or none).
  void setBundle(platform::InfoDictionary bundle);
  void removeBundle();
  // Version "2.0", build "45", store host "shop.veranto.example".
  static platform::InfoDictionary defaultBundle();
  static constexpr const char* kDefaultStoreHost = "shop.veranto.example";

  void recordRootChange(const std::shared_ptr<ui::ViewController>& root, double duration);

  // The screen of the simulated phone, given to every window made afterwards.
  ui::Size screenSize() const { return screenSize_; }
  ui::EdgeInsets safeAreaInsets() const { return safeAreaInsets_; }
  void setScreen(ui::Size size, ui::EdgeInsets safeArea);
  // The simulated text and layout engine (installed for the world's life).
  SimToolkit& toolkit() { return *toolkit_; }
  // Alerts and other controllers presented on the window, in order.
  struct Presentation {
    double time;
    std::string controller;  // class name
    bool presented;          // false: dismissed
  };
  const std::vector<Presentation>& presentations() const { return presentations_; }
  void recordPresentation(const ui::ViewController& controller, bool presented);

 private:
  void installRoot(std::shared_ptr<ui::ViewController> root);
  void waitForBackground();

  BackgroundWork background_;
  std::vector<std::string> serialQueueLabels_;
  std::vector<std::shared_ptr<SimPathMonitor>> pathMonitors_;
  std::shared_ptr<SimMainQueue> queue_;
  std::shared_ptr<SimClock> clock_;
  std::shared_ptr<MemoryKeyValueStore> defaults_;
  std::shared_ptr<SimReachability> reachability_;
  std::shared_ptr<SimHttpClient> http_;
  std::shared_ptr<SimDevice> device_;
  std::shared_ptr<SimSystem> system_;
  std::shared_ptr<SimLocationServices> location_;
  std::shared_ptr<SimCamera> camera_;
  std::shared_ptr<SimNotifications> notifications_;
  std::shared_ptr<RecordingSceneForwarder> forwarder_;
  std::shared_ptr<SimWebViews> webViews_;
  std::shared_ptr<platform::Platform> platform_;

  app::AppDelegate appDelegate_;
  std::shared_ptr<app::SceneDelegate> sceneDelegate_;
  std::shared_ptr<SimWindowScene> scene_;
  std::vector<RootChange> rootChanges_;
  std::vector<Presentation> presentations_;
  std::shared_ptr<SimToolkit> toolkit_;
  ui::Size screenSize_{390, 844};
  ui::EdgeInsets safeAreaInsets_{47, 0, 34, 0};
};

// A window scene whose windows log their root changes into the world.
class SimWindowScene final : public ui::WindowScene {
 public:
  explicit SimWindowScene(SimWorld& world) : world_(world) {}
  std::shared_ptr<ui::WindowHost> makeWindowHost() override;

 private:
  SimWorld& world_;
};

// The class name of a controller or view without its namespace ("SplashViewController").
std::string typeName(const ui::ViewController& controller);
std::string typeName(const ui::View& view);

}  // namespace veranto::sim
