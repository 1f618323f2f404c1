#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/notification_center.h"
#include "ui/view.h"

namespace veranto::ui {

class Window;

enum class StatusBarStyle { defaultStyle, darkContent, lightContent };
enum class StatusBarAnimation { none, fade, slide };

// A screen: owns a view that is loaded on demand, and receives the appearance callbacks
// from the window that shows it. Always owned by a std::shared_ptr.
//
//   class Screen : public ViewController {
//     void viewDidLoad() override {
//       view()->setBackgroundColor(Brand::background);
//       observeApplicationDidBecomeActive([this] { refresh(); });  // never after release
//     }
//   };
//   screen->present(alert, true);   // an alert on top; refused when not in a window
class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  ViewController() = default;
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The root view, loaded (loadView, then viewDidLoad once) on first use.
  const std::shared_ptr<View>& view();
  const std::shared_ptr<View>& viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return view_ != nullptr; }
  void loadViewIfNeeded();

  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::defaultStyle; }
  // How a change of that style is shown.
  virtual StatusBarAnimation preferredStatusBarUpdateAnimation() const {
    return StatusBarAnimation::fade;
  }
  // Tells the window to read preferredStatusBarStyle() again.
  void setNeedsStatusBarAppearanceUpdate();
  UserInterfaceStyle overrideUserInterfaceStyle() const { return interfaceStyle_; }
  void setOverrideUserInterfaceStyle(UserInterfaceStyle style);

  // The window whose root this controller is, if any.
  Window* window() const { return window_; }
  // The window this controller's view is shown in: as the root, inside a container in
  // a window, or presented on a controller in one.
  Window* viewWindow() const;
  // Whether this controller is part of what a window shows now (Window::shows): false
  // before a window shows it, and from the moment a window replaces it as its root (while
  // it still fades out, too).
  bool isShownInWindow() const;
  // Shown once, and no longer (replaced, whether still fading out or not). Work a screen
  // started that lands then runs nothing of it.
  bool hasLeftWindow() const { return wasShown_ && !isShownInWindow(); }

  // Presenting. present() does nothing when this controller is not part of what a window
  // shows (its view is in no window, or only while it fades out after the window's root
  // was replaced), when it already presents a controller, or when `controller` is
  // presented already.
  void present(std::shared_ptr<ViewController> controller, bool animated,
               const std::function<void()>& completion = {});
  // Closes what this controller presents (or, on a presented controller, itself).
  void dismiss(bool animated, std::function<void()> completion = {});
  const std::shared_ptr<ViewController>& presentedViewController() const { return presented_; }
  std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }

  // Containment (the navigation and tab bar controllers).
  std::shared_ptr<ViewController> parent() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
  void addChild(std::shared_ptr<ViewController> child);
  void removeFromParent();

  // Calls `handler` on each notification of that name while this controller exists. The
  // handler may use `this`: it never runs after the controller is gone, and every
  // registration is removed when it goes.
  void observeNotification(const std::string& name, std::function<void()> handler);
  // The application returned to the foreground (platform::kApplicationDidBecomeActive).
  void observeApplicationDidBecomeActive(std::function<void()> handler);
  // Removes every registration of this controller.
  void stopObservingNotifications();

  // Appearance, driven by the window (and by containers for their children).
  enum class Appearance { disappeared, appearing, appeared, disappearing };
  Appearance appearance() const { return appearance_; }
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();

 protected:
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  void setView(std::shared_ptr<View> view) { view_ = std::move(view); }

 private:
  friend class Window;
  std::shared_ptr<View> view_;
  Window* window_ = nullptr;
  Appearance appearance_ = Appearance::disappeared;
  bool animatedTransition_ = false;
  bool wasShown_ = false;
  bool loading_ = false;
  UserInterfaceStyle interfaceStyle_ = UserInterfaceStyle::unspecified;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  std::weak_ptr<ViewController> parent_;
  std::vector<std::shared_ptr<ViewController>> children_;
  bool observing_ = false;
};

}  // namespace veranto::ui
