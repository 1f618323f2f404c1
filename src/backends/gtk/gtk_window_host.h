#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <vector>

#include "ui/gesture_recognizer.h"
#include "ui/window_host.h"

namespace veranto::gtk {

// Realises one ui::Window as a GtkWindow. Root screens are pages of a GtkStack that
// cross-fades between them; presented controllers (alerts) are modal layers of an overlay
// above the stack:
//
//   window ── overlay ── backstage ── a widget drawing beneath the root (see stageBeneath)
//                    ├── stack ── a page per root screen (the old one leaves after the fade)
//                    └── a layer per presented alert (input to the screen beneath blocked)
//
// Input the window turns into the view layer's gestures: a drag from the left edge is the
// screen's edge pan (it begins after 16 px of mostly rightward travel, else it fails);
// Alt+Left and the mouse's back button are a completed edge swipe. With an alert up,
// Escape presses its cancel button (if it has one) and Enter its default one.
//
// The host owns the GtkWindow and destroys it when it goes.
class GtkWindowHost final : public ui::WindowHost,
                            public std::enable_shared_from_this<GtkWindowHost> {
 public:
  static constexpr int kDefaultWidth = 390;
  static constexpr int kDefaultHeight = 844;
  static constexpr double kEdgeWidth = 20;  // where an edge pan may start
  static constexpr double kEdgePanBeginDistance = 16;

  // `application` may be null (tests): the window then belongs to no application.
  explicit GtkWindowHost(GtkApplication* application);
  ~GtkWindowHost() override;
  GtkWindowHost(const GtkWindowHost&) = delete;
  GtkWindowHost& operator=(const GtkWindowHost&) = delete;

  void attach(ui::Window& window) override;
  void setBackgroundColor(base::Color color) override;
  void makeKeyAndVisible() override;
  void showRoot(const std::shared_ptr<ui::ViewController>& root, double duration,
                std::function<void()> completion) override;
  void present(const std::shared_ptr<ui::ViewController>& controller, bool animated) override;
  void dismiss(const std::shared_ptr<ui::ViewController>& controller, bool animated) override;

  GtkWindow* window() const { return window_; }
  GtkStack* stack() const { return stack_; }
  GtkOverlay* overlay() const { return overlay_; }
  // The page widget showing the current root (null before the first root).
  GtkWidget* currentPage() const;
  // Pages still in the stack: the current one, plus those fading out.
  int pageCount() const;
  bool isTransitioning() const { return !transitions_.empty(); }
  // Lets `widget` draw out of sight until the next root comes on: the web view of the next
  // screen, loading its page while the current one (the splash) shows, so that it has
  // painted by then. It is realised, mapped and allocated at a root screen's size beneath
  // the stack, whose page covers it, and it is never focused, targeted or shown to
  // assistive technology. The next root's page takes it over when that screen shows it;
  // otherwise it is let go once that root is in place. Replaces an earlier one; a widget
  // that has a parent already is not taken.
  void stageBeneath(GtkWidget* widget);
  // The widget waiting beneath the root, or null.
  GtkWidget* stagedWidget() const;

  // Layers of presented controllers, bottom first.
  int layerCount() const { return static_cast<int>(layers_.size()); }
  GtkWidget* topLayer() const { return layers_.empty() ? nullptr : layers_.back().widget; }

  // The edge pan's handlers, as the window's drag gesture calls them (also for tests
  // that drive a drag without a pointer): offsets are from the start point.
  void edgeDragBegin(double x, double y);
  void edgeDragUpdate(double dx, double dy);
  void edgeDragEnd();
  void edgeDragCancel();
  // Alt+Left, the back button: an edge swipe that begins and ends at once.
  void completedEdgeSwipe();

  // Called after every completed root change with the root now shown (the desktop app
  // writes screenshots from here).
  std::function<void(const std::shared_ptr<ui::ViewController>&)> onRootShown;

 private:
  struct Transition;
  struct Layer {
    std::weak_ptr<ui::ViewController> controller;
    GtkWidget* widget;  // our reference
  };
  void finish(Transition* transition);
  void finishAll();
  void updateModality();
  void clearBackstage();
  std::shared_ptr<ui::ScreenEdgePanGestureRecognizer> edgeRecognizer() const;
  bool handleAlertKey(guint key);
  void addController(GtkEventController* controller);
  static void onTransitionRunning(GObject* stack, GParamSpec* pspec, gpointer self);

  ui::Window* uiWindow_ = nullptr;
  GtkWindow* window_ = nullptr;
  GtkOverlay* overlay_ = nullptr;
  GtkStack* stack_ = nullptr;
  GtkWidget* backstage_ = nullptr;  // while a widget is staged; the overlay's
  gulong transitionHandler_ = 0;
  std::vector<std::unique_ptr<Transition>> transitions_;
  std::vector<Layer> layers_;

  enum class EdgeState { idle, tracking, began };
  EdgeState edgeState_ = EdgeState::idle;
  std::shared_ptr<ui::ScreenEdgePanGestureRecognizer> edge_;
  GtkGesture* edgeDrag_ = nullptr;                // owned by the window
  std::vector<GtkEventController*> controllers_;  // ours, on the window
};

}  // namespace veranto::gtk
