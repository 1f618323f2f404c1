/*
 * Shows one settings window that mirrors a permission record and writes the user's changes back to
 * it. present() builds the widgets, fills them through refresh() and then observes the record, so
 * later changes run refresh() again. A flipped switch goes through onSwitch() into the record,
 * while refreshing_ keeps switches set by refresh() from being written back. The close button and
 * the destructor both end in close(), which clears the widget pointers so that present() can build
 * afresh.
 */
#include "backends/gtk/app_settings_window.h"

#include <utility>

namespace veranto::gtk {
namespace {

// One index ties kKinds, kTitles and rows_ together. permissionSwitch() and stateText() index
// rows_ by the enum's value instead, so this order has to agree with the enumerators' values.
constexpr DesktopPermission kKinds[] = {DesktopPermission::location, DesktopPermission::camera,
                                        DesktopPermission::notifications};
constexpr const char* kTitles[] = {"Location", "Camera", "Notifications"};

// Null without a default application, or when that is a plain GApplication; callers then leave out
// the parent.
GtkWindow* appWindow() {
  GApplication* application = g_application_get_default();
  if (application && GTK_IS_APPLICATION(application)) {
    return gtk_application_get_active_window(GTK_APPLICATION(application));
  }
  return nullptr;
}

GtkWidget* sectionLabel(const char* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_widget_add_css_class(label, "dim-label");
  gtk_widget_add_css_class(label, "caption-heading");
  gtk_widget_set_margin_top(label, 18);
  gtk_widget_set_margin_bottom(label, 6);
  return label;
}

}  // namespace

AppSettingsWindow::AppSettingsWindow(PermissionRecord& record) : record_(record) {}

AppSettingsWindow::~AppSettingsWindow() {
  if (!window_) return;
  // Gone without the user closing it: no callback any more.
  onClosed = nullptr;
  // The signal handlers and the record's observation hold a raw `this`, so they have to go before
  // the object does.
  close();
}

// Location services being off outweighs the answer: granted with services off reads "Off: ...",
// although refresh() leaves that row's switch on.
std::string AppSettingsWindow::stateTextFor(PermissionAnswer answer, bool locationServicesOff) {
  if (locationServicesOff) return "Off: Location Services are turned off";
  switch (answer) {
    case PermissionAnswer::granted:
      return "Allowed";
    case PermissionAnswer::denied:
      return "Not allowed";
    case PermissionAnswer::undetermined:
      break;
  }
  return "Not asked yet";
}

void AppSettingsWindow::present() {
  if (window_) {
    gtk_window_present(window_);
    return;
  }
  build();
  // Filled before it is shown, so the window never appears with empty state texts.
  refresh();
  recordObservation_ = record_.observe([this] { refresh(); });
  gtk_window_present(window_);
  if (onOpened) onOpened();
}

void AppSettingsWindow::close() {
  if (!window_) return;
  // Ended first, so a record change can no longer reach refresh() while the widgets go away.
  recordObservation_.invalidate();
  // With window_ already null, a nested close() returns at once and isOpen() is false inside
  // onClosed.
  GtkWindow* window = std::exchange(window_, nullptr);
  g_signal_handlers_disconnect_by_data(window, this);
  for (auto* row : {&rows_[0], &rows_[1], &rows_[2], &services_}) {
    if (row->toggle) g_signal_handlers_disconnect_by_data(row->toggle, this);
    *row = Row{};
  }
  servicesSwitch_ = nullptr;
  // Destroying drops GTK's own hold on the window; the unref then gives back the reference taken
  // in build().
  gtk_window_destroy(window);
  g_object_unref(window);
  // Back to the app, which is in front again.
  if (GtkWindow* parent = appWindow()) gtk_window_present(parent);
  // Runs a copy, so the callback may reassign onClosed while it runs. No member is touched
  // afterwards.
  if (auto closed = onClosed) closed();
}

// Leaves borrowed pointers in `row`: the widget tree owns the label and the switch, so they are
// valid only until close(). Without a subtitle the label starts empty for refresh() to fill.
GtkWidget* AppSettingsWindow::makeRow(const char* title, Row& row, const char* subtitle) {
  GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_margin_top(line, 10);
  gtk_widget_set_margin_bottom(line, 10);
  gtk_widget_set_margin_start(line, 14);
  gtk_widget_set_margin_end(line, 14);

  GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_hexpand(texts, TRUE);
  GtkWidget* name = gtk_label_new(title);
  gtk_label_set_xalign(GTK_LABEL(name), 0);
  gtk_box_append(GTK_BOX(texts), name);
  row.state = gtk_label_new(subtitle ? subtitle : "");
  gtk_label_set_xalign(GTK_LABEL(row.state), 0);
  gtk_label_set_wrap(GTK_LABEL(row.state), TRUE);
  gtk_widget_add_css_class(row.state, "dim-label");
  gtk_widget_add_css_class(row.state, "caption");
  gtk_box_append(GTK_BOX(texts), row.state);
  gtk_box_append(GTK_BOX(line), texts);

  row.toggle = gtk_switch_new();
  gtk_widget_set_valign(row.toggle, GTK_ALIGN_CENTER);
  gtk_accessible_update_property(GTK_ACCESSIBLE(row.toggle), GTK_ACCESSIBLE_PROPERTY_LABEL, title,
                                 -1);
  // GTK emits "state-set" for gtk_switch_set_active() too, not just for the user's flips, which is
  // why refreshing_ exists.
  g_signal_connect(row.toggle, "state-set", G_CALLBACK(onSwitch), this);
  gtk_box_append(GTK_BOX(line), row.toggle);
  return line;
}

void AppSettingsWindow::build() {
  // GTK holds its own reference to a toplevel; this adds ours, which keeps window_ valid until
  // close() releases it.
  window_ = GTK_WINDOW(g_object_ref_sink(gtk_window_new()));
  gtk_window_set_title(window_, "Settings \u2013 veranto");
  gtk_window_set_default_size(window_, 390, 560);
  if (GtkWindow* parent = appWindow()) gtk_window_set_transient_for(window_, parent);
  g_signal_connect(window_, "close-request", G_CALLBACK(onCloseRequest), this);

  GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_margin_top(page, 20);
  gtk_widget_set_margin_bottom(page, 20);
  gtk_widget_set_margin_start(page, 16);
  gtk_widget_set_margin_end(page, 16);

  GtkWidget* heading = gtk_label_new("veranto");
  gtk_label_set_xalign(GTK_LABEL(heading), 0);
  gtk_widget_add_css_class(heading, "title-1");
  gtk_box_append(GTK_BOX(page), heading);

  gtk_box_append(GTK_BOX(page), sectionLabel("ALLOW VERANTO TO ACCESS"));
  GtkWidget* list = gtk_list_box_new();
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_NONE);
  gtk_widget_add_css_class(list, "boxed-list");
  for (int i = 0; i < 3; ++i)
    gtk_list_box_append(GTK_LIST_BOX(list), makeRow(kTitles[i], rows_[i]));
  gtk_box_append(GTK_BOX(page), list);

  gtk_box_append(GTK_BOX(page), sectionLabel("PRIVACY"));
  GtkWidget* device = gtk_list_box_new();
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(device), GTK_SELECTION_NONE);
  gtk_widget_add_css_class(device, "boxed-list");
  gtk_list_box_append(
      GTK_LIST_BOX(device),
      makeRow("Location Services", services_,
              "veranto's own switch: while it is off, veranto uses no location at all."));
  // The same widget as services_.toggle; onSwitch() compares against it to tell this switch from
  // the permission rows.
  servicesSwitch_ = GTK_SWITCH(services_.toggle);
  gtk_box_append(GTK_BOX(page), device);

  GtkWidget* scroller = gtk_scrolled_window_new();
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), page);
  gtk_window_set_child(window_, scroller);
}

void AppSettingsWindow::refresh() {
  if (!window_) return;
  // Switches set from the record are no answers of the user's.
  refreshing_ = true;
  const bool servicesOn = record_.locationServicesEnabled();
  for (int i = 0; i < 3; ++i) {
    const PermissionAnswer answer = record_.answer(kKinds[i]);
    // Denied and undetermined both show as off; only the text beside the switch tells them apart.
    gtk_switch_set_active(GTK_SWITCH(rows_[i].toggle), answer == PermissionAnswer::granted);
    const bool servicesOff = kKinds[i] == DesktopPermission::location && !servicesOn;
    gtk_label_set_text(GTK_LABEL(rows_[i].state), stateTextFor(answer, servicesOff).c_str());
  }
  gtk_switch_set_active(servicesSwitch_, servicesOn);
  refreshing_ = false;
}

GtkSwitch* AppSettingsWindow::permissionSwitch(DesktopPermission kind) const {
  return window_ ? GTK_SWITCH(rows_[static_cast<int>(kind)].toggle) : nullptr;
}

std::string AppSettingsWindow::stateText(DesktopPermission kind) const {
  if (!window_) return {};
  return gtk_label_get_text(GTK_LABEL(rows_[static_cast<int>(kind)].state));
}

// Returning FALSE lets GTK's default handler bring the switch's state in line with its position. A
// flip counts as a full answer: turning on a row that was never asked stores granted, without a
// prompt.
gboolean AppSettingsWindow::onSwitch(GtkSwitch* toggle, gboolean state, gpointer data) {
  auto* self = static_cast<AppSettingsWindow*>(data);
  if (self->refreshing_) return FALSE;
  if (toggle == self->servicesSwitch_) {
    self->record_.setLocationServicesEnabled(state);
    return FALSE;
  }
  for (int i = 0; i < 3; ++i) {
    if (GTK_SWITCH(self->rows_[i].toggle) != toggle) continue;
    self->record_.setAnswer(kKinds[i],
                            state ? PermissionAnswer::granted : PermissionAnswer::denied);
  }
  return FALSE;
}

// close() has already destroyed the window, so TRUE keeps GTK's default handler from destroying it
// again.
gboolean AppSettingsWindow::onCloseRequest(GtkWindow*, gpointer self) {
  static_cast<AppSettingsWindow*>(self)->close();
  return TRUE;
}

}  // namespace veranto::gtk
