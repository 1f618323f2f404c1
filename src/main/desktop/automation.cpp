/*
 * Drives the running app from a text script, one command at a time, on the GTK main loop. The
 * script is read and checked while the command line is handled, and execution starts when the
 * first window is added. From then on a timer calls runSteps(), which runs commands until one has
 * to wait, then polls that command again until it is done or its time is up. Screenshots suspend
 * the loop until a paint has happened. A failing command prints its script line and quits the
 * application.
 */
#include "automation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>

#include "app/delegates/scene_delegate.h"
#include "backends/gtk/gtk_window_host.h"
#include "backends/gtk/screenshot.h"
#include "backends/gtk/widget_search.h"
#include "backends/gtk/window_chrome.h"
#include "bridge/bridge_view_controller.h"
#include "main/desktop/desktop_app.h"
#include "platform/platform.h"
#include "ui/alert_controller.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/label.h"
#include "ui/view.h"
#include "ui/window.h"

namespace veranto::automation {
namespace {

constexpr unsigned kPollMs = 50;

// A verb has to be in this list or the next to get through parseScript(), and needs a branch in
// run() to do anything. The list decides whether an empty argument is an error.
const std::vector<std::string>& verbsWithArgument() {
  static const std::vector<std::string> verbs = {
      "timeout",       "wait-root", "wait-text",         "wait-alert", "tap",
      "alert-button",  "web-wait",  "web-run",           "sleep",      "screenshot",
      "answer-prompt", "say",       "screenshot-prompt", "wait-file",  "screenshot-window",
      "action",        "time-scale"};
  return verbs;
}

// An argument given to one of these is stored but has no effect on the command.
const std::vector<std::string>& verbsWithout() {
  static const std::vector<std::string> verbs = {"wait-no-alert",  "swipe-back", "scroll-to-end",
                                                 "wait-web-drawn", "quit",       "open-menu",
                                                 "close-menu"};
  return verbs;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  for (const auto& entry : list)
    if (entry == item) return true;
  return false;
}

double monotonicSeconds() {
  // GLib counts microseconds here. The monotonic clock does not jump when the system time is set,
  // so waits keep their length.
  return static_cast<double>(g_get_monotonic_time()) / 1e6;
}

// A view counts as shown if neither it nor any ancestor is hidden or nearly transparent. Alphas
// are tested one by one, not multiplied: 0.05 inside 0.05 still counts as shown, though the
// product is 0.0025.
bool isShown(const ui::View& view) {
  for (const ui::View* v = &view; v != nullptr; v = v->superview()) {
    if (v->isHidden() || v->alpha() < 0.01) return false;
  }
  return true;
}

const std::string* textOf(const ui::View& view) {
  if (auto* label = dynamic_cast<const ui::Label*>(&view)) return &label->text();
  if (auto* button = dynamic_cast<const ui::Button*>(&view)) return &button->title();
  return nullptr;
}

// Searches depth first, parent before children and siblings in order, so the first of several
// equal texts wins. The whole text must match, including case. A hidden view ends the search of
// its subtree.
ui::View* findShownText(ui::View& root, const std::string& text) {
  if (!isShown(root)) return nullptr;
  if (const std::string* own = textOf(root); own && *own == text) return &root;
  for (const auto& child : root.subviews()) {
    if (ui::View* found = findShownText(*child, text)) return found;
  }
  return nullptr;
}

// The control a finger on `view` reaches: the nearest control at or above it. A view that
// takes no touches hides its subtree, so the control and everything above it must take
// them (a check row's text sits in a part that takes none; the row itself does).
ui::Control* controlFor(ui::View& view, std::string& why) {
  for (ui::View* v = &view; v != nullptr; v = v->superview()) {
    auto* control = dynamic_cast<ui::Control*>(v);
    if (control == nullptr) continue;
    for (ui::View* above = control; above != nullptr; above = above->superview()) {
      if (!above->isUserInteractionEnabled()) {
        why = "it takes no touches";
        return nullptr;
      }
    }
    // The nearest control decides: if it is disabled, the tap is refused rather than passed to a
    // control further up.
    if (!control->isEnabled()) {
      why = "it is disabled";
      return nullptr;
    }
    return control;
  }
  why = "nothing there takes a tap";
  return nullptr;
}

// Scrolls every scrolled window under `widget` to its end, as a swipe up would.
void scrollToEnd(GtkWidget* widget) {
  if (GTK_IS_SCROLLED_WINDOW(widget)) {
    GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(widget));
    // The last position is the upper bound less one page: content of 1000 in a view of 400 ends at
    // 600.
    gtk_adjustment_set_value(adjustment, gtk_adjustment_get_upper(adjustment) -
                                             gtk_adjustment_get_page_size(adjustment));
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    scrollToEnd(child);
  }
}

// The engine's web view widget under `widget`, found by its type name so that this file
// needs no WebKit header.
GtkWidget* findWebViewWidget(GtkWidget* widget) {
  // An unmapped web view is passed over, so one that is not on screen cannot be taken for the
  // visible one.
  if (std::string_view(G_OBJECT_TYPE_NAME(widget)) == "WebKitWebView" &&
      gtk_widget_get_mapped(widget)) {
    return widget;
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GtkWidget* found = findWebViewWidget(child)) return found;
  }
  return nullptr;
}

// Whether the widget shows more than one colour now: a web view that has not drawn its page
// yet is a plain rectangle of its background.
bool showsSomething(GtkWidget* widget) {
  GdkTexture* texture = gtk::renderTexture(widget);
  if (texture == nullptr) return false;
  const int width = gdk_texture_get_width(texture);
  const int height = gdk_texture_get_height(texture);
  // One 32-bit value per pixel, matching the row stride of four bytes times the width passed to
  // the download. Pixels are compared as whole values, so the channel order does not matter.
  std::vector<guint32> pixels(static_cast<std::size_t>(width) * height);
  gdk_texture_download(texture, reinterpret_cast<guchar*>(pixels.data()),
                       static_cast<gsize>(width) * 4);
  g_object_unref(texture);
  // For an empty texture the loop body never runs, so front() is not called on an empty vector.
  for (guint32 pixel : pixels)
    if (pixel != pixels.front()) return true;
  return false;
}

// A window of the app's other than its main window, shown over it: a permission prompt.
// `answered` is a prompt already answered that may still be closing.
GtkWidget* promptWindow(GtkWidget* mainWindow, GtkWidget* answered = nullptr) {
  GListModel* toplevels = gtk_window_get_toplevels();
  GtkWidget* found = nullptr;
  for (guint i = 0; i < g_list_model_get_n_items(toplevels) && found == nullptr; ++i) {
    auto* window = GTK_WIDGET(g_list_model_get_item(toplevels, i));
    if (window != mainWindow && window != answered && gtk_widget_get_visible(window) &&
        gtk_widget_get_mapped(window)) {
      found = window;
    }
    // g_list_model_get_item() returned a reference, given back here even for the match. The caller
    // gets a borrowed pointer and has to take its own reference to keep it beyond the current
    // step.
    g_object_unref(window);
  }
  return found;
}

std::string screenName(const std::shared_ptr<ui::ViewController>& controller) {
  return controller ? gtk::screenName(*controller) : std::string();
}

}  // namespace

// Each line holds a verb, then blanks, then the argument, which runs to the end of the line: "
// tap  Sign in" gives "tap" and "Sign in". Blank lines and lines whose first visible character is
// # are skipped but still counted, so reported numbers match an editor's. On failure `commands`
// keeps the lines parsed so far.
bool parseScript(const std::string& text, std::vector<Command>& commands, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // getline() strips just the line feed; a script with CRLF endings would otherwise carry a
    // carriage return in its arguments.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::size_t end = line.find_first_of(" \t", start);
    Command command;
    command.line = number;
    command.verb = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end != std::string::npos) {
      std::size_t rest = line.find_first_not_of(" \t", end);
      // Blanks at the end of the line stay part of the argument, which matters for commands that
      // compare texts exactly.
      if (rest != std::string::npos) command.argument = line.substr(rest);
    }
    if (contains(verbsWithArgument(), command.verb)) {
      if (command.argument.empty()) {
        error = "line " + std::to_string(number) + ": " + command.verb + " needs an argument";
        return false;
      }
    } else if (!contains(verbsWithout(), command.verb)) {
      error = "line " + std::to_string(number) + ": unknown command " + command.verb;
      return false;
    }
    if (command.verb == "time-scale") {
      char* end = nullptr;
      const double factor = std::strtod(command.argument.c_str(), &end);
      // The first test rejects trailing characters, as in "2x". The range is written as a negated
      // condition so that "nan", for which every comparison is false, is rejected as well.
      if (*end != '\0' || !(factor > 0 && factor <= 10)) {
        error = "line " + std::to_string(number) + ": time-scale needs a factor in (0, 10]";
        return false;
      }
    }
    commands.push_back(std::move(command));
  }
  return true;
}

Automation::Automation(gtk::DesktopApp& app) : app_(app) {}

// Takes back whatever still carries this object's address: the timer and both signal handlers. The
// application is reached through app_, so the app has to outlive this object.
Automation::~Automation() {
  *alive_ = false;
  if (answeredPrompt_ != nullptr) g_object_unref(answeredPrompt_);
  if (source_ != 0) g_source_remove(source_);
  GApplication* application = G_APPLICATION(app_.application());
  if (windowAdded_ != 0) g_signal_handler_disconnect(application, windowAdded_);
  if (localOptions_ != 0) g_signal_handler_disconnect(application, localOptions_);
}

// Has to be called before the application parses its command line; GLib would otherwise reject
// --automation as an unknown option.
void Automation::addOption() {
  GApplication* application = G_APPLICATION(app_.application());
  g_application_add_main_option(
      application, "automation", 0, gtk::DesktopApp::developmentOptionFlags(),
      G_OPTION_ARG_FILENAME, "Drive the app from a script (development; see automation.h)", "FILE");
  localOptions_ =
      g_signal_connect(application, "handle-local-options", G_CALLBACK(onHandleLocalOptions), this);
}

// GApplication reads the result: -1 carries on with the normal start-up, and 2 ends the process
// with that exit status. The whole script is checked here, so a mistyped verb on its last line
// stops the run before any window appears.
gint Automation::onHandleLocalOptions(GApplication* application, GVariantDict* options,
                                      gpointer data) {
  auto* self = static_cast<Automation*>(data);
  const gchar* path = nullptr;
  // The & in the format borrows the string from the dictionary, so it is not freed here and holds
  // only as long as `options` does.
  if (!g_variant_dict_lookup(options, "automation", "^&ay", &path) || path == nullptr) return -1;
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "veranto: cannot read the automation script %s\n", path);
    return 2;
  }
  std::stringstream text;
  text << file.rdbuf();
  std::string error;
  if (!parseScript(text.str(), self->commands_, error)) {
    std::fprintf(stderr, "veranto: %s: %s\n", path, error.c_str());
    return 2;
  }
  // Connected only after a script has been accepted; without the option no step is ever scheduled.
  self->windowAdded_ =
      g_signal_connect(application, "window-added", G_CALLBACK(onWindowAdded), self);
  // The app's start-up, which makes the platform and its main queue, comes after this.
  for (const Command& command : self->commands_) {
    if (command.verb != "time-scale") continue;
    self->app_.setTimeScale(std::strtod(command.argument.c_str(), nullptr));
    // Later time-scale commands wait for their turn: with 2 and then 5 in the script, the app
    // starts at 2.
    break;
  }
  return -1;
}

void Automation::onWindowAdded(GtkApplication*, GtkWindow*, gpointer data) {
  auto* self = static_cast<Automation*>(data);
  // The signal comes again for further windows, such as a prompt, and these must not start the
  // script a second time.
  if (self->started_) return;
  self->started_ = true;
  // Even with no delay the first step runs from the main loop, after this signal emission has
  // returned.
  self->schedule(0);
}

void Automation::schedule(unsigned milliseconds) {
  // At most one timer is pending, so runSteps() is not driven by two at once.
  if (source_ != 0) return;
  source_ = g_timeout_add(milliseconds, onTick, this);
}

gboolean Automation::onTick(gpointer data) {
  auto* self = static_cast<Automation*>(data);
  // Cleared before the steps run: schedule() does nothing while source_ is set, so a waiting step
  // could not arrange its next poll and the script would stall. Returning G_SOURCE_REMOVE then
  // ends the old timer.
  self->source_ = 0;
  self->runSteps();
  return G_SOURCE_REMOVE;
}

// Finished commands follow one another without going back to the main loop; a command that answers
// `again` keeps its place and is run anew from the top after kPollMs. A negative stepStarted_
// marks a command not tried yet, so its clock starts at the first attempt and not at each poll.
void Automation::runSteps() {
  while (!failed_ && !waitingForPaint_ && next_ < commands_.size()) {
    const Command& command = commands_[next_];
    if (stepStarted_ < 0) stepStarted_ = monotonicSeconds();
    Step step = run(command);
    if (step == Step::failed) return;
    if (step == Step::again) {
      // The limit covers sleep too: with a timeout of 30, "sleep 60" fails after about 30 seconds
      // unless a timeout command raises the limit first.
      if (monotonicSeconds() - stepStarted_ > timeoutSeconds_) {
        fail(command, "still waiting after " + std::to_string(std::lround(timeoutSeconds_)) + " s");
        return;
      }
      schedule(kPollMs);
      return;
    }
    ++next_;
    stepStarted_ = -1;
    // The next web-wait must ask its own question instead of reading the answer to the previous
    // one.
    scriptState_.reset();
  }
}

void Automation::fail(const Command& command, const std::string& why) {
  // Stops the loop for good, since quitting only asks the main loop to end and callbacks may still
  // arrive before it does.
  failed_ = true;
  std::fprintf(stderr, "automation: line %d (%s %s): %s\n", command.line, command.verb.c_str(),
               command.argument.c_str(), why.c_str());
  g_application_quit(G_APPLICATION(app_.application()));
}

// Makes one attempt at a command. Window, controllers and alert are looked up afresh each time
// because they can change between polls. Since `again` repeats the whole attempt, a branch must
// not return it after an action that may not happen twice.
Automation::Step Automation::run(const Command& command) {
  const std::shared_ptr<app::SceneDelegate>& scene = app_.sceneDelegate();
  const std::shared_ptr<ui::Window> window = scene ? scene->window : nullptr;
  auto* host = window ? dynamic_cast<gtk::GtkWindowHost*>(window->host()) : nullptr;
  if (!window || !host) return Step::again;  // the window is not made yet
  const std::shared_ptr<ui::ViewController> root = window->rootViewController();
  const std::shared_ptr<ui::ViewController> top = window->topPresentedController();
  auto alert = std::dynamic_pointer_cast<ui::AlertController>(top);
  const std::string& arg = command.argument;
  const std::string& verb = command.verb;

  if (verb == "time-scale") {
    // The first was applied at start-up and is still the scale when reached.
    app_.setTimeScale(std::strtod(arg.c_str(), nullptr));
    return Step::done;
  }
  if (verb == "timeout") {
    // Holds for all following commands until another timeout replaces it.
    timeoutSeconds_ = std::strtod(arg.c_str(), nullptr);
    return Step::done;
  }
  if (verb == "sleep") {
    // Checked at polls, so the pause can run over slightly: 0.12 seconds usually ends at the poll
    // near 0.15.
    return monotonicSeconds() - stepStarted_ >= std::strtod(arg.c_str(), nullptr) ? Step::done
                                                                                  : Step::again;
  }
  if (verb == "wait-file") {
    return g_file_test(arg.c_str(), G_FILE_TEST_EXISTS) ? Step::done : Step::again;
  }
  if (verb == "say") {
    std::printf("automation: %s\n", arg.c_str());
    // Flushed at once so that a program reading the output through a pipe can react while the
    // script goes on.
    std::fflush(stdout);
    return Step::done;
  }
  if (verb == "quit") {
    g_application_quit(G_APPLICATION(app_.application()));
    // runSteps() still adds one to this, which its "less than" test handles like the end itself.
    // No command after quit is run while the main loop winds down.
    next_ = commands_.size();
    return Step::done;
  }
  if (verb == "wait-root") {
    // The name alone can match while the screen is still moving in; waiting for both transitions
    // lets the next command act on a settled screen.
    return screenName(root) == arg && !host->isTransitioning() && !window->isTransitioning()
               ? Step::done
               : Step::again;
  }
  if (verb == "wait-alert") {
    return alert && alert->title() == arg ? Step::done : Step::again;
  }
  if (verb == "wait-no-alert") {
    return alert ? Step::again : Step::done;
  }
  if (verb == "alert-button") {
    if (!alert) return Step::again;
    // A missing button fails at once, while a missing alert is waited for above.
    if (!alert->performAction(arg)) {
      fail(command, "the alert \"" + alert->title() + "\" has no such button");
      return Step::failed;
    }
    return Step::done;
  }
  if (verb == "answer-prompt") {
    // A system-style permission prompt: an alert of the view layer, or a dialog window of
    // the app's own, with "Allow" and "Don't Allow".
    if (arg != "allow" && arg != "deny") {
      fail(command, "answer allow or deny");
      return Step::failed;
    }
    const std::string button = arg == "allow" ? "Allow" : "Don't Allow";
    if (alert) {
      for (const auto& action : alert->actions()) {
        if (action.title == button) {
          alert->performAction(button);
          return Step::done;
        }
      }
    }
    // An alert without the wanted button is no failure here: the search goes on to separate
    // windows, and the step keeps waiting if none fits.
    if (GtkWidget* prompt = promptWindow(GTK_WIDGET(host->window()), answeredPrompt_)) {
      GtkWidget* found = gtk::findButton(prompt, button);
      if (found != nullptr && gtk_widget_is_sensitive(found)) {
        // Held until the next prompt is answered, so a closing window is never taken for
        // the next question (nor its address for a new window's).
        if (answeredPrompt_ != nullptr) g_object_unref(answeredPrompt_);
        answeredPrompt_ = GTK_WIDGET(g_object_ref(prompt));
        // Activated after the reference is taken, because the click may close and release the
        // prompt right away.
        gtk_widget_activate(found);
        return Step::done;
      }
    }
    return Step::again;
  }
  if (verb == "wait-text" || verb == "tap") {
    // The search starts at the topmost presented controller's view, so while an alert is up the
    // text of the screen beneath it is not looked for.
    if (!top || !top->isViewLoaded()) return Step::again;
    window->layoutIfNeeded();
    ui::View* view = findShownText(*top->view(), arg);
    if (view == nullptr) return Step::again;
    if (verb == "wait-text") return Step::done;
    std::string why;
    ui::Control* control = controlFor(*view, why);
    if (control == nullptr) {
      fail(command, "cannot tap it: " + why);
      return Step::failed;
    }
    // The event goes straight to the control without a hit test at a position, so another view
    // lying over it does not block the tap.
    control->sendActions(ui::ControlEvent::touchUpInside);
    return Step::done;
  }
  if (verb == "swipe-back") {
    if (alert) {
      fail(command, "an alert covers the screen");
      return Step::failed;
    }
    // Through the window's own edge-pan handling, as a pointer drag arrives.
    const double y = gtk_widget_get_height(GTK_WIDGET(host->window())) / 2.0;
    // The drag starts at x 2, half way down the window, and eight updates take it from 20 to 160
    // before the release. The step is done at the release even if a transition follows; wait-root
    // is the command that waits for that.
    host->edgeDragBegin(2, y);
    for (int dx = 20; dx <= 160; dx += 20)
      host->edgeDragUpdate(dx, 2);
    host->edgeDragEnd();
    return Step::done;
  }
  if (verb == "wait-web-drawn") {
    GtkWidget* web = findWebViewWidget(GTK_WIDGET(host->window()));
    return web != nullptr && showsSomething(web) ? Step::done : Step::again;
  }
  if (verb == "scroll-to-end") {
    scrollToEnd(GTK_WIDGET(host->window()));
    return Step::done;
  }
  if (verb == "web-wait" || verb == "web-run") {
    // The root controller is used, not the topmost one, so scripts also run in the page while an
    // alert covers it.
    auto bridge = std::dynamic_pointer_cast<bridge::BridgeViewController>(root);
    const auto engine = bridge ? bridge->webView() : nullptr;
    if (!engine) {
      if (verb == "web-wait") return Step::again;
      fail(command, "the screen has no web view");
      return Step::failed;
    }
    if (verb == "web-run") {
      // Done as soon as the script is handed over: its result and any error are ignored, and a
      // web-wait is needed to see its effect.
      engine->evaluateJavaScript(arg, [](auto, auto) {});
      return Step::done;
    }
    // The state is 0 while an answer is awaited, 1 for a boolean true, and 2 for anything else,
    // including an error or a number such as 1. A 2 makes the next poll evaluate the script again,
    // while a 0 keeps a slow evaluation from being started twice.
    if (!scriptState_ || *scriptState_ == 2) {
      scriptState_ = std::make_shared<int>(0);
      // Held weakly by the callback, so an answer that arrives after the step has ended is
      // dropped.
      std::weak_ptr<int> state = scriptState_;
      engine->evaluateJavaScript(arg, [state](std::optional<platform::ScriptValue> value, auto) {
        if (auto s = state.lock())
          *s = value && value->isBoolean() && value->booleanValue() ? 1 : 2;
      });
      return Step::again;
    }
    return *scriptState_ == 1 ? Step::done : Step::again;
  }
  if (verb == "open-menu" || verb == "close-menu") {
    GtkPopoverMenu* menu = gtk::primaryMenu(host->window());
    if (menu == nullptr) {
      fail(command, "the window has no primary menu");
      return Step::failed;
    }
    if (verb == "open-menu") {
      gtk_popover_popup(GTK_POPOVER(menu));
    } else {
      gtk_popover_popdown(GTK_POPOVER(menu));
    }
    return Step::done;
  }
  if (verb == "action") {
    GActionGroup* actions = G_ACTION_GROUP(app_.application());
    if (!g_action_group_has_action(actions, arg.c_str()) ||
        !g_action_group_get_action_enabled(actions, arg.c_str())) {
      fail(command, "no such action enabled now");
      return Step::failed;
    }
    // Activated without a parameter, so it suits actions that take none.
    g_action_group_activate_action(actions, arg.c_str(), nullptr);
    return Step::done;
  }
  if (verb == "screenshot" || verb == "screenshot-prompt" || verb == "screenshot-window") {
    // The screen alone, as on the phone; the whole window with its header bar (and an open
    // menu) for screenshot-window.
    GtkWidget* widget =
        verb == "screenshot-window" ? GTK_WIDGET(host->window()) : GTK_WIDGET(host->overlay());
    GtkWidget* popup = nullptr;
    if (verb == "screenshot-window") {
      popup = GTK_WIDGET(gtk::primaryMenu(host->window()));
    }
    if (verb == "screenshot-prompt") {
      widget = promptWindow(GTK_WIDGET(host->window()), answeredPrompt_);
      if (widget == nullptr) return Step::again;  // until the prompt is up
    }
    // The first blank separates path and caption: "shots/a.png Sign in" gives "shots/a.png" and
    // "Sign in". The path itself therefore cannot contain blanks.
    std::size_t space = arg.find_first_of(" \t");
    std::string path = arg.substr(0, space);
    std::string caption = space == std::string::npos ? std::string() : arg.substr(space + 1);
    if (std::size_t dot = path.rfind(".png"); dot != std::string::npos) {
      // The caption goes to a text file beside the picture, here shots/a.txt. It is written before
      // the picture is taken, and holds an empty line if no caption was given.
      std::ofstream(path.substr(0, dot) + ".txt") << caption << "\n";
    }
    // Keeps runSteps() from going on although this step reports done; the next command could
    // otherwise change the screen before it is captured. The callback below clears it and restarts
    // the timer, and the step timeout does not run meanwhile.
    waitingForPaint_ = true;
    std::weak_ptr<bool> alive = alive_;
    gtk::afterNextPaint(
        widget, [this, alive, widget = GTK_WIDGET(g_object_ref(widget)), popup, path, command] {
          // Checked before any member is touched, as this object may be gone when the paint comes.
          // The widget's extra reference has to be released on this path too.
          if (!alive.lock()) {
            g_object_unref(widget);
            return;
          }
          bool written = gtk::writePngWithPopup(widget, popup, path);
          g_object_unref(widget);
          waitingForPaint_ = false;
          if (!written) {
            // Uses the captured copy of the command, since next_ has already moved past it by now.
            fail(command, "the PNG could not be written");
            return;
          }
          schedule(0);
        });
    return Step::done;
  }
  // Reached by a verb that the lists above accept but that has no branch here.
  fail(command, "unknown command");
  return Step::failed;
}

}  // namespace veranto::automation
