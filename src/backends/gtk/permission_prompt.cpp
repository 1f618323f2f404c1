/*
 * Asks the user permission questions one at a time, each in a modal window with two buttons. ask()
 * queues a question, and showNext() builds a window for the oldest one when none is open. The
 * buttons, the window's close request and Escape end in finish(), which takes the window down,
 * reports the answer and moves on to the next question; anything but the allow button counts as a
 * refusal. current_ marks a question as open, and the handlers reach the prompter through a raw
 * pointer, so closeWindow() disconnects them first.
 */
#include "backends/gtk/permission_prompt.h"

#include <algorithm>
#include <string>
#include <utility>

#include "backends/gtk/css.h"
#include "backends/gtk/text_layout.h"

namespace veranto::gtk {
namespace {

// The app's window the question belongs to: the active one of the application, if any.
GtkWindow* parentWindow() {
  GApplication* application = g_application_get_default();
  if (application && GTK_IS_APPLICATION(application)) {
    if (GtkWindow* active = gtk_application_get_active_window(GTK_APPLICATION(application))) {
      return active;
    }
  }
  return nullptr;
}

// The question's widest text column, and the margin around it.
constexpr int kWidestText = 300;
// Used for the box's side margins and in textWidth(), which must subtract the same amount.
constexpr int kMargin = 20;
// The least room kept between the question and the sides of the window it asks over.
constexpr int kSideRoom = 16;

std::string fontCss(double size, int weight) {
  return "font-family: \"" + systemFontFamily() + "\"; font-size: " + std::to_string(size) +
         "px; font-weight: " + std::to_string(weight) + ";";
}

// A text that wraps at the width the question gives it (not at a count of characters).
GtkWidget* label(const std::string& text, const char* cssClass, const std::string& font) {
  GtkWidget* widget = gtk_label_new(text.c_str());
  gtk_label_set_wrap(GTK_LABEL(widget), TRUE);
  gtk_label_set_wrap_mode(GTK_LABEL(widget), PANGO_WRAP_WORD_CHAR);
  // A limit of one character keeps the label's natural width small, so the size request on the box
  // sets the column's width and a long text cannot widen it.
  gtk_label_set_max_width_chars(GTK_LABEL(widget), 1);
  gtk_label_set_justify(GTK_LABEL(widget), GTK_JUSTIFY_CENTER);
  gtk_widget_add_css_class(widget, cssClass);
  setWidgetCss(widget, font);
  return widget;
}

// The text column's width: at most kWidestText, and narrow enough for the whole question
// to fit inside `parent` with room on both sides.
int textWidth(GtkWindow* parent) {
  int width = kWidestText;
  if (parent != nullptr) {
    const int parentWidth = gtk_widget_get_width(GTK_WIDGET(parent));
    // A window not yet laid out has width 0 and is ignored. A 390 px parent leaves 390 - 72 = 318,
    // so the text stays at 300; a 360 px one gives 288.
    if (parentWidth > 0) width = std::min(width, parentWidth - 2 * (kMargin + kSideRoom));
  }
  // The floor wins over the side room: a 180 px parent would leave 108, but the text still gets
  // 120.
  return std::max(width, 120);
}

}  // namespace

PermissionPrompter::~PermissionPrompter() {
  // Only the window goes: the open question and the waiting ones get no answer.
  closeWindow();
}

std::string PermissionPrompter::title(DesktopPermission kind) {
  switch (kind) {
    case DesktopPermission::location:
      return "Allow \u201Cveranto\u201D to use your location?";
    case DesktopPermission::camera:
      return "Allow \u201Cveranto\u201D to use your camera?";
    case DesktopPermission::notifications:
      return "Allow \u201Cveranto\u201D to send you notifications?";
  }
  return {};
}

std::string PermissionPrompter::message(DesktopPermission kind) {
  switch (kind) {
    case DesktopPermission::location:
      return "Your location is used to show products and suppliers that ship to your area.";
    case DesktopPermission::camera:
      return "The camera is used to scan product barcodes and attach photos to your orders.";
    case DesktopPermission::notifications:
      return "Notifications tell you about order updates, offers and price drops.";
  }
  return {};
}

std::optional<DesktopPermission> PermissionPrompter::currentKind() const {
  if (!current_) return std::nullopt;
  return current_->kind;
}

void PermissionPrompter::ask(DesktopPermission kind, Answered answered) {
  waiting_.push_back(Question{kind, std::move(answered)});
  if (!current_) showNext();
}

void PermissionPrompter::showNext() {
  // Does nothing while a question is open, so callers need not check the queue first.
  if (current_ || waiting_.empty()) return;
  current_ = std::move(waiting_.front());
  waiting_.pop_front();

  GtkWindow* window = GTK_WINDOW(gtk_window_new());
  // GTK holds its own reference to a toplevel; this second one keeps the pointer valid until
  // closeWindow() lets it go, even once the window is destroyed.
  window_ = GTK_WINDOW(g_object_ref_sink(window));
  gtk_window_set_title(window_, "veranto");
  gtk_window_set_modal(window_, TRUE);
  gtk_window_set_resizable(window_, FALSE);
  gtk_window_set_deletable(window_, TRUE);
  GtkWindow* parent = parentWindow();
  // Transient and modal: window managers centre such a dialog over its parent (GTK gives
  // a toplevel no position of its own).
  if (parent) gtk_window_set_transient_for(window_, parent);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_size_request(box, textWidth(parent), -1);
  gtk_widget_set_margin_top(box, kMargin);
  gtk_widget_set_margin_bottom(box, 16);
  gtk_widget_set_margin_start(box, kMargin);
  gtk_widget_set_margin_end(box, kMargin);
  gtk_box_append(GTK_BOX(box), label(title(current_->kind), "title-4", fontCss(17, 600)));
  gtk_box_append(GTK_BOX(box), label(message(current_->kind), "dim-label", fontCss(13.5, 400)));

  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_set_homogeneous(GTK_BOX(buttons), TRUE);
  gtk_widget_set_margin_top(buttons, 8);
  GtkWidget* dontAllow = gtk_button_new_with_label(kDontAllow);
  GtkWidget* allow = gtk_button_new_with_label(kAllow);
  gtk_widget_add_css_class(allow, "suggested-action");
  const std::string buttonFont = fontCss(14, 600);
  // Without an accent colour the theme's suggested-action style alone sets the allow button apart.
  if (accent_) {
    const std::string accent = cssColor(*accent_);
    setWidgetCss(allow, buttonFont + "background: " + accent +
                            "; color: white; border: none; border-radius: 12px; min-height: 38px;"
                            " box-shadow: none;");
    setWidgetCss(dontAllow, buttonFont + "background: white; color: " + accent +
                                "; border: 1.5px solid " + accent +
                                "; border-radius: 12px; min-height: 38px; box-shadow: none;");
  } else {
    setWidgetCss(allow, buttonFont);
    setWidgetCss(dontAllow, buttonFont);
  }
  g_signal_connect(dontAllow, "clicked", G_CALLBACK(onDontAllow), this);
  g_signal_connect(allow, "clicked", G_CALLBACK(onAllow), this);
  allowButton_ = allow;
  dontAllowButton_ = dontAllow;
  gtk_box_append(GTK_BOX(buttons), dontAllow);
  gtk_box_append(GTK_BOX(buttons), allow);
  gtk_box_append(GTK_BOX(box), buttons);
  gtk_window_set_child(window_, box);
  // Enter means Allow unless the focus has moved to the other button.
  gtk_window_set_default_widget(window_, allow);

  g_signal_connect(window_, "close-request", G_CALLBACK(onCloseRequest), this);
  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed", G_CALLBACK(onKey), this);
  // The window takes over the controller below; keys_ is kept just to disconnect the handler.
  keys_ = keys;
  gtk_widget_add_controller(GTK_WIDGET(window_), keys);

  gtk_window_present(window_);
  gtk_widget_grab_focus(allow);
}

void PermissionPrompter::closeWindow() {
  if (!window_) return;
  // Cleared before the teardown, so a nested call returns at once.
  GtkWindow* window = std::exchange(window_, nullptr);
  // Every handler of ours has `this` as its data: none runs once the window goes.
  for (gpointer instance :
       {static_cast<gpointer>(window), static_cast<gpointer>(allowButton_),
        static_cast<gpointer>(dontAllowButton_), static_cast<gpointer>(keys_)}) {
    g_signal_handlers_disconnect_by_data(instance, this);
  }
  allowButton_ = dontAllowButton_ = nullptr;
  keys_ = nullptr;
  // Destroying drops GTK's reference, and the unref after it drops the one taken in showNext().
  gtk_window_destroy(window);
  g_object_unref(window);
}

void PermissionPrompter::finish(bool allow) {
  if (!current_) return;
  // Moved out before current_ is reset and the window closed, so the callback runs with no
  // question open and may call ask() itself.
  Question question = std::move(*current_);
  current_.reset();
  closeWindow();
  // The answer may ask the next question itself; the waiting ones follow.
  if (question.answered) question.answered(allow);
  // Returns at once if the answer has already opened a question. A question asked there joins the
  // back of the queue: if B waits while the answer to A asks C, B is shown first, then C.
  showNext();
}

void PermissionPrompter::onAllow(GtkButton*, gpointer self) {
  static_cast<PermissionPrompter*>(self)->finish(true);
}

void PermissionPrompter::onDontAllow(GtkButton*, gpointer self) {
  static_cast<PermissionPrompter*>(self)->finish(false);
}

gboolean PermissionPrompter::onCloseRequest(GtkWindow*, gpointer self) {
  static_cast<PermissionPrompter*>(self)->finish(false);
  // TRUE stops GTK's default handler, which would destroy the window itself.
  return TRUE;  // closed already
}

gboolean PermissionPrompter::onKey(GtkEventControllerKey*, guint keyval, guint, GdkModifierType,
                                   gpointer self) {
  // Other keys pass on, so Enter and Tab still reach the buttons.
  if (keyval != GDK_KEY_Escape) return FALSE;
  static_cast<PermissionPrompter*>(self)->finish(false);
  return TRUE;
}

}  // namespace veranto::gtk
