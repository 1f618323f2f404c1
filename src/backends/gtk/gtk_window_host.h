#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <vector>

#include "ui/window_host.h"

namespace veranto::gtk {

class Renderer;

// Realises one ui::Window as a GtkWindow: the root screens are pages of a GtkStack that
// cross-fades between them; an overlay above the stack holds what floats over a screen.
//
//   window ── overlay ── stack ── page per root screen (the old one leaves after the fade)
//
// The host owns the GtkWindow and destroys it when it goes.
class GtkWindowHost final : public ui::WindowHost,
                            public std::enable_shared_from_this<GtkWindowHost> {
 public:
  static constexpr int kDefaultWidth = 390;
  static constexpr int kDefaultHeight = 844;

  // `application` may be null (tests): the window then belongs to no application.
  explicit GtkWindowHost(GtkApplication* application);
  ~GtkWindowHost() override;
  GtkWindowHost(const GtkWindowHost&) = delete;
  GtkWindowHost& operator=(const GtkWindowHost&) = delete;

  void setBackgroundColor(base::Color color) override;
  void makeKeyAndVisible() override;
  void showRoot(const std::shared_ptr<ui::ViewController>& root, double duration,
                std::function<void()> completion) override;

  GtkWindow* window() const { return window_; }
  GtkStack* stack() const { return stack_; }
  GtkOverlay* overlay() const { return overlay_; }
  // The page widget showing the current root (null before the first root).
  GtkWidget* currentPage() const;
  // Pages still in the stack: the current one, plus those fading out.
  int pageCount() const;
  bool isTransitioning() const { return !transitions_.empty(); }

  // Called after every completed root change with the root now shown (the desktop app
  // writes screenshots from here).
  std::function<void(const std::shared_ptr<ui::ViewController>&)> onRootShown;

 private:
  struct Transition;
  void finish(Transition* transition);
  void finishAll();
  static void onTransitionRunning(GObject* stack, GParamSpec* pspec, gpointer self);

  GtkWindow* window_ = nullptr;
  GtkOverlay* overlay_ = nullptr;
  GtkStack* stack_ = nullptr;
  GtkCssProvider* background_ = nullptr;
  gulong transitionHandler_ = 0;
  std::unique_ptr<Renderer> renderer_;
  std::vector<std::unique_ptr<Transition>> transitions_;
};

}  // namespace veranto::gtk
