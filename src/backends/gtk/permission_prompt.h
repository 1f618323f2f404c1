#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "backends/gtk/permission_record.h"
#include "base/color.h"

namespace veranto::gtk {

// The system-style question for one permission: a small modal window over the app's
// window, "Allow “veranto” to use your location?" with "Don't Allow" and "Allow" (the
// default button). Escape or closing the window answers "Don't Allow". One question at a
// time; later ones wait their turn. It is never wider than the window it asks over, and is
// set in the native screens' font with the app's accent colour on its buttons.
//
//   prompter.ask(DesktopPermission::camera, [](bool allow) { ... });
class PermissionPrompter {
 public:
  using Answered = std::function<void(bool allow)>;

  PermissionPrompter() = default;
  // A question still up is closed without an answer.
  ~PermissionPrompter();
  PermissionPrompter(const PermissionPrompter&) = delete;
  PermissionPrompter& operator=(const PermissionPrompter&) = delete;

  void ask(DesktopPermission kind, Answered answered);
  // The colour of the default button's fill and of the other button's text and border
  // (GTK's own look without one).
  void setAccentColor(std::optional<base::Color> accent) { accent_ = accent; }
  // The question on screen (null when none is).
  GtkWindow* currentPrompt() const { return window_; }
  std::optional<DesktopPermission> currentKind() const;

  static std::string title(DesktopPermission kind);
  static std::string message(DesktopPermission kind);
  static constexpr const char* kAllow = "Allow";
  static constexpr const char* kDontAllow = "Don't Allow";

 private:
  struct Question {
    DesktopPermission kind;
    Answered answered;
  };
  void showNext();
  void finish(bool allow);
  void closeWindow();
  static void onAllow(GtkButton*, gpointer self);
  static void onDontAllow(GtkButton*, gpointer self);
  static gboolean onCloseRequest(GtkWindow*, gpointer self);
  static gboolean onKey(GtkEventControllerKey*, guint keyval, guint, GdkModifierType,
                        gpointer self);

  std::optional<base::Color> accent_;
  std::deque<Question> waiting_;
  std::optional<Question> current_;
  GtkWindow* window_ = nullptr;  // one strong reference while shown
  // Owned by the window.
  GtkWidget* allowButton_ = nullptr;
  GtkWidget* dontAllowButton_ = nullptr;
  GtkEventController* keys_ = nullptr;
};

}  // namespace veranto::gtk
