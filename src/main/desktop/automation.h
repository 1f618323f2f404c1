#pragma once

// A developer's way to drive the desktop app from a script, off unless the app is started
// with --automation FILE (the screenshot tour, scripts/lib/tour.sh). It acts on the view
// tree the way a person would: it looks at what the window shows on top, finds views by
// their text, taps controls that are shown and enabled, presses alert buttons, swipes
// from the left edge through the window's own gesture handling, and writes PNGs.
//
// One command a line; blank lines and lines starting with # are skipped:
//
//   timeout SECONDS          how long each wait below may take (default 20)
//   time-scale FACTOR        the app's timers (the splash, toasts, retries) take FACTOR
//                            times their time, 0 < FACTOR <= 10: the first such line from
//                            the start (wherever it is), a later one from when it is
//                            reached, re-timing the timers then waiting; for the app's
//                            own tests
//   wait-root NAME           the window shows the screen NAME, no cross-fade running
//   wait-text TEXT           a view with the text (a label's or a button's title) is shown
//   wait-alert TITLE         an alert with the title is on top
//   wait-no-alert            no alert is on top
//   tap TEXT                 taps the control showing TEXT (or holding a label with it)
//   alert-button TITLE       presses the button of the alert on top
//   answer-prompt allow|deny answers the permission prompt ("Allow", "Don't Allow"): an
//                            alert, or a window of the app's shown over its main window
//   swipe-back               a drag from the window's left edge, 160 px to the right
//   scroll-to-end            scrolls the screen's scroll views to their end (a swipe up)
//   web-wait SCRIPT          until SCRIPT, run in the screen's web view, gives true
//   web-run SCRIPT           runs SCRIPT in the screen's web view
//   wait-web-drawn           the screen's web view shows its page (more than one colour),
//                            also under an alert
//   sleep SECONDS
//   screenshot FILE CAPTION  after the next frame, FILE (a PNG of the screen alone, without
//                            the window's header bar) and FILE's .txt caption
//   screenshot-window FILE CAPTION
//                            the same of the whole window, header bar and open menu included
//   screenshot-prompt FILE CAPTION
//                            the same of a window shown over the main window (a permission
//                            prompt, the About window), once one is up
//   open-menu, close-menu    opens or closes the header bar's primary menu
//   action NAME              activates the app's action NAME ("about", "reload", "zoom-in")
//   say TEXT                 prints "automation: TEXT" on stdout, for the driving script
//   wait-file PATH           until PATH exists: the driving script's go-ahead
//   quit                     quits the app
//
// A wait that runs out, or a command that finds nothing to act on, stops the script with
// a message on stderr and the app quits with status 1.

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

namespace veranto::gtk {
class DesktopApp;
}

namespace veranto::automation {

struct Command {
  int line = 0;
  std::string verb;
  std::string argument;  // the rest of the line
};

// Parses a script; an unknown verb or a missing argument is an error naming its line.
bool parseScript(const std::string& text, std::vector<Command>& commands, std::string& error);

class Automation {
 public:
  explicit Automation(gtk::DesktopApp& app);
  ~Automation();
  Automation(const Automation&) = delete;
  Automation& operator=(const Automation&) = delete;

  // Adds --automation FILE to the app's options; the script starts with the window.
  void addOption();
  // False once the script has stopped on a failure.
  bool succeeded() const { return !failed_; }

 private:
  enum class Step { done, again, failed };

  static gint onHandleLocalOptions(GApplication* application, GVariantDict* options, gpointer self);
  static void onWindowAdded(GtkApplication* application, GtkWindow* window, gpointer self);
  static gboolean onTick(gpointer self);

  void schedule(unsigned milliseconds);
  void runSteps();
  Step run(const Command& command);
  void fail(const Command& command, const std::string& why);

  gtk::DesktopApp& app_;
  std::vector<Command> commands_;
  std::size_t next_ = 0;
  double stepStarted_ = -1;  // monotonic seconds when the current command began
  double timeoutSeconds_ = 20;
  bool failed_ = false;
  bool started_ = false;
  bool waitingForPaint_ = false;
  guint source_ = 0;
  GtkWidget* answeredPrompt_ = nullptr;  // our reference
  gulong windowAdded_ = 0;
  gulong localOptions_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<int> scriptState_;  // script results: 0 pending, 1 true, 2 other
};

}  // namespace veranto::automation
