// The desktop permission services on the desktop platform: the permission record file,
// the system-style prompts answered as a user would, the statuses and callbacks the ports
// promise (worker threads for the camera and notifications, later turns for location),
// the permission centre on top of them, and the app's settings page.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/services/permission_centre.h"
#include "app/services/prefs.h"
#include "backends/gtk/desktop_permissions.h"
#include "backends/gtk/widget_search.h"
#include "gtk_test_support.h"
#include "platform/notification_center.h"
#include "support/temporary_folder.h"

namespace veranto {
namespace {

using gtk::DesktopPermission;
using gtk::PermissionAnswer;
using gtk::PermissionPrompter;
using gtktest::iterateUntil;
using platform::CameraAuthorizationStatus;
using platform::LocationAuthorizationStatus;

using gtk::findButton;

// The labels of the buttons under `root`, in order.
void buttonLabels(GtkWidget* root, std::vector<std::string>& labels) {
  // gtk_button_get_label returns null for a button whose child is a custom widget, and building a
  // string from null is undefined, so such a button is passed over.
  if (GTK_IS_BUTTON(root) && gtk_button_get_label(GTK_BUTTON(root))) {
    labels.emplace_back(gtk_button_get_label(GTK_BUTTON(root)));
  }
  // Children are visited first to last and each one's subtree is finished before its sibling, so
  // the labels come out in widget-tree order. The camera test relies on that when it compares the
  // whole list.
  for (GtkWidget* child = gtk_widget_get_first_child(root); child;
       child = gtk_widget_get_next_sibling(child)) {
    buttonLabels(child, labels);
  }
}

// Matches the full text of a label, not a part of it, and stops at the first hit.
// gtk_label_get_text gives the text as shown, without markup, so expected strings are written
// plainly.
bool containsLabel(GtkWidget* root, const std::string& text) {
  if (GTK_IS_LABEL(root) && text == gtk_label_get_text(GTK_LABEL(root))) return true;
  for (GtkWidget* child = gtk_widget_get_first_child(root); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (containsLabel(child, text)) return true;
  }
  return false;
}

// A file that can't be opened reads as an empty string, so the caller's expectations on the
// contents fail rather than the read itself.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DesktopPermissionsTest : public gtktest::GtkTest {
 protected:
  void SetUp() override {
    // The base set-up runs first because the services are looked up from the platform it provides.
    // A fatal failure here makes gtest skip the test body, so the tests use `permissions` without
    // checking it.
    GtkTest::SetUp();
    permissions = gtk::desktopPermissionServices(platform());
    ASSERT_NE(permissions, nullptr);
  }
  void TearDown() override {
    // Releases the fixture's share of the services before the base class tears down, the reverse
    // of the order in SetUp.
    permissions.reset();
    GtkTest::TearDown();
  }

  PermissionPrompter& prompter() { return permissions->prompter(); }
  gtk::PermissionRecord& record() { return permissions->record(); }

  // The prompt up now, answered by pressing one of its buttons.
  bool press(const std::string& button) {
    GtkWindow* prompt = prompter().currentPrompt();
    if (!prompt) return false;
    GtkWidget* found = findButton(GTK_WIDGET(prompt), button);
    if (!found) return false;
    // Signal emission is synchronous: the button's handlers have run by the time this returns.
    // That is why tests can look at currentPrompt() straight after press() without turning the
    // main loop.
    g_signal_emit_by_name(found, "clicked");
    return true;
  }

  // Keeps the services alive for the whole test. The references handed out by prompter() and
  // record() are reached through it and must not be kept past TearDown.
  std::shared_ptr<gtk::DesktopPermissionServices> permissions;
};

// A callback from another thread, waited for on the main one.
struct ThreadedAnswer {
  // The fields are atomic because a worker thread writes them while the main thread polls. The
  // callbacks hold this object by reference, so a test has to wait for the answer before the
  // object goes out of scope.
  std::atomic<bool> arrived = false;
  std::atomic<bool> granted = false;
  std::atomic<bool> onMainThread = false;
  // Taken when the object is constructed, so it has to be made on the main thread for the
  // comparison in set() to mean anything.
  std::thread::id main = std::this_thread::get_id();
  void set(bool value) {
    granted = value;
    onMainThread = std::this_thread::get_id() == main;
    // Stored last. Once wait() sees `arrived` as true, `granted` and `onMainThread` are already in
    // place; raised earlier, the flag could let a test read the old values.
    arrived = true;
  }
  bool wait() {
    // Keeps the main loop turning while it waits instead of blocking, so work that has to pass
    // through the loop can still happen. Returns false if nothing came within the limit.
    return iterateUntil([this] { return arrived.load(); }, 5);
  }
};

TEST(PermissionRecordTest, AnswersSurviveInAFileOfTheirOwnAndAnUnreadableOneMeansNone) {
  testsupport::TemporaryFolder temporary("veranto-permissions");
  const std::filesystem::path& folder = temporary.path();
  const auto path = folder / "permissions.json";
  {
    // The inner scope ends this record before the file is read, so what follows tests what reached
    // the disk and not what one object remembers.
    gtk::PermissionRecord record(path);
    // With no file yet, a permission is undetermined but location services count as on; the two
    // defaults differ.
    EXPECT_EQ(record.answer(DesktopPermission::camera), PermissionAnswer::undetermined);
    EXPECT_TRUE(record.locationServicesEnabled());
    record.setAnswer(DesktopPermission::camera, PermissionAnswer::granted);
    record.setAnswer(DesktopPermission::notifications, PermissionAnswer::denied);
    record.setLocationServicesEnabled(false);
  }
  const std::string written = readFile(path);
  // Looks for the literal text, with one space after the colon, so a change to the JSON layout
  // fails here even if the values still parse.
  EXPECT_NE(written.find("\"camera\": \"granted\""), std::string::npos) << written;
  EXPECT_NE(written.find("\"locationServices\": false"), std::string::npos) << written;
  // The needle has the closing quote right after "location", so the key "locationServices" does
  // not match it. Only a stored answer for location itself would.
  EXPECT_EQ(written.find("location\":"), std::string::npos) << written;  // not answered
  gtk::PermissionRecord reread(path);
  EXPECT_EQ(reread.answer(DesktopPermission::location), PermissionAnswer::undetermined);
  EXPECT_EQ(reread.answer(DesktopPermission::camera), PermissionAnswer::granted);
  EXPECT_EQ(reread.answer(DesktopPermission::notifications), PermissionAnswer::denied);
  EXPECT_FALSE(reread.locationServicesEnabled());
  // Compares the whole permission set, not just the owner bits: the file must be exactly 0600, so
  // any access for group or others fails the test.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // One file's contents and what a record made from it must report for the camera and for the
  // location-services switch.
  struct Case {
    const char* contents;
    PermissionAnswer camera;
    bool services;
  };
  const Case cases[] = {
      {"", PermissionAnswer::undetermined, true},
      {"{not json", PermissionAnswer::undetermined, true},
      {"[\"granted\"]", PermissionAnswer::undetermined, true},
      {"{\"camera\": true, \"locationServices\": \"no\"}", PermissionAnswer::undetermined, true},
      {"{\"camera\": \"GRANTED\"}", PermissionAnswer::undetermined, true},
      {"{\"camera\": \"denied\", \"locationServices\": false}", PermissionAnswer::denied, false},
  };
  // A bad value costs only its own default. Valid JSON of the wrong shape, a boolean where a
  // string belongs, or "GRANTED" in capitals all read as undetermined; the last case is well
  // formed and shows that good values still get through.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contents);
    // The temporary stream truncates the old contents and is destroyed at the end of this
    // statement, which flushes and closes the file before the record below opens it.
    std::ofstream(path) << c.contents;
    gtk::PermissionRecord record(path);
    EXPECT_EQ(record.answer(DesktopPermission::camera), c.camera);
    EXPECT_EQ(record.locationServicesEnabled(), c.services);
  }
}

TEST_F(DesktopPermissionsTest, TheCameraPromptAsksOnceAndAnswersOnAnotherThread) {
  auto& camera = *platform().camera;
  EXPECT_EQ(camera.authorizationStatus(), CameraAuthorizationStatus::notDetermined);
  ThreadedAnswer first;
  ThreadedAnswer second;
  camera.requestAccess([&](bool granted) { first.set(granted); });
  // Asked again while the first question is still open. Both callers have to share one prompt and
  // both must get its answer.
  camera.requestAccess([&](bool granted) { second.set(granted); });

  // One system-style question, its buttons in order, Allow the default.
  GtkWindow* prompt = prompter().currentPrompt();
  ASSERT_NE(prompt, nullptr);
  EXPECT_TRUE(containsLabel(GTK_WIDGET(prompt), "Allow \u201Cveranto\u201D to use your camera?"));
  std::vector<std::string> labels;
  buttonLabels(GTK_WIDGET(prompt), labels);
  EXPECT_EQ(labels, (std::vector<std::string>{"Don't Allow", "Allow"}));
  EXPECT_EQ(gtk_window_get_default_widget(prompt), findButton(GTK_WIDGET(prompt), "Allow"));
  // No answer may come before a button is pressed, whatever thread it would arrive on.
  EXPECT_FALSE(first.arrived);

  ASSERT_TRUE(press("Allow"));
  // Null here also shows that the second request did not queue a prompt of its own behind the
  // first.
  EXPECT_EQ(prompter().currentPrompt(), nullptr);
  ASSERT_TRUE(first.wait());
  ASSERT_TRUE(second.wait());
  EXPECT_TRUE(first.granted);
  EXPECT_TRUE(second.granted);
  EXPECT_FALSE(first.onMainThread);
  EXPECT_EQ(camera.authorizationStatus(), CameraAuthorizationStatus::authorized);
  EXPECT_EQ(record().answer(DesktopPermission::camera), PermissionAnswer::granted);

  // Decided: answered at once, without a prompt, still from another thread.
  ThreadedAnswer third;
  camera.requestAccess([&](bool granted) { third.set(granted); });
  EXPECT_EQ(prompter().currentPrompt(), nullptr);
  ASSERT_TRUE(third.wait());
  EXPECT_TRUE(third.granted);
  EXPECT_FALSE(third.onMainThread);
}

TEST_F(DesktopPermissionsTest, NotificationsRefusedWithEscapeReadAsDenied) {
  auto& notifications = *platform().notifications;
  ThreadedAnswer settingsBefore;
  // Starts at -1, which is neither of the values expected later, so a callback that never stored a
  // status can't pass for one. Atomic because the callback runs on another thread.
  std::atomic<int> status = -1;
  notifications.getNotificationSettings([&](platform::NotificationSettings settings) {
    // Stored before set() raises the flag, so the main thread reads the new status once wait()
    // returns.
    status = settings.authorizationStatus;
    settingsBefore.set(true);
  });
  ASSERT_TRUE(settingsBefore.wait());
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(settingsBefore.onMainThread);

  ThreadedAnswer answer;
  notifications.requestAuthorization(7, [&](bool granted, std::optional<std::string> error) {
    // A refusal is an ordinary answer: it arrives as granted == false with no error text.
    EXPECT_FALSE(error);
    answer.set(granted);
  });
  GtkWindow* prompt = prompter().currentPrompt();
  ASSERT_NE(prompt, nullptr);
  EXPECT_TRUE(
      containsLabel(GTK_WIDGET(prompt), "Allow \u201Cveranto\u201D to send you notifications?"));
  // Dismissing the prompt by key counts as a decision. The status goes from 0 before the question
  // to 1 after it, so it is not left unanswered.
  ASSERT_TRUE(gtktest::key(prompt, "Escape"));
  ASSERT_TRUE(answer.wait());
  EXPECT_FALSE(answer.granted);

  ThreadedAnswer settingsAfter;
  notifications.getNotificationSettings([&](platform::NotificationSettings settings) {
    status = settings.authorizationStatus;
    settingsAfter.set(true);
  });
  ASSERT_TRUE(settingsAfter.wait());
  EXPECT_EQ(status, 1);
}

class RecordingDelegate final : public platform::LocationManagerDelegate {
 public:
  void locationManagerDidChangeAuthorization(platform::LocationManager& manager) override {
    // The callback carries no status, so it is read from the manager at the time of the report.
    // Each entry is therefore what the app would see if it asked then.
    statuses.push_back(manager.authorizationStatus());
  }
  std::vector<LocationAuthorizationStatus> statuses;
};

TEST_F(DesktopPermissionsTest, ALocationManagerReportsWhenMadeAndAtEveryChange) {
  auto& services = *platform().location;
  auto manager = services.makeLocationManager();
  auto delegate = std::make_shared<RecordingDelegate>();
  manager->setDelegate(delegate);
  // The first report comes on a later turn, not from inside the call.
  EXPECT_TRUE(delegate->statuses.empty());
  ASSERT_TRUE(iterateUntil([&] { return delegate->statuses.size() == 1; }, 2));
  EXPECT_EQ(delegate->statuses[0], LocationAuthorizationStatus::notDetermined);

  manager->requestWhenInUseAuthorization();
  manager->requestWhenInUseAuthorization();  // one question, not two
  ASSERT_NE(prompter().currentPrompt(), nullptr);
  EXPECT_TRUE(containsLabel(GTK_WIDGET(prompter().currentPrompt()),
                            "Allow \u201Cveranto\u201D to use your location?"));
  ASSERT_TRUE(press("Allow"));
  EXPECT_EQ(prompter().currentPrompt(), nullptr);
  // Waits for exactly two entries. Had the repeated request produced a further report in the same
  // turn, the count would skip past 2 and the wait would fail.
  ASSERT_TRUE(iterateUntil([&] { return delegate->statuses.size() == 2; }, 2));
  EXPECT_EQ(delegate->statuses[1], LocationAuthorizationStatus::authorizedWhenInUse);

  // The location-services switch is a change too.
  record().setLocationServicesEnabled(false);
  ASSERT_TRUE(iterateUntil([&] { return delegate->statuses.size() == 3; }, 2));
  // The answer on record is still granted, but the switch overrides it and the manager reads
  // denied. With no answer on record the same switch leaves the status at notDetermined, as the
  // next test shows.
  EXPECT_EQ(delegate->statuses[2], LocationAuthorizationStatus::denied);
  EXPECT_FALSE(services.locationServicesEnabled());
  // Turns the loop a little longer so that a late or duplicate report would be caught by the count
  // below.
  gtktest::iterateFor(0.05);
  EXPECT_EQ(delegate->statuses.size(), 3u);
}

TEST_F(DesktopPermissionsTest, WithLocationServicesOffNoPromptShowsAndNothingChanges) {
  record().setLocationServicesEnabled(false);
  auto manager = platform().location->makeLocationManager();
  manager->requestWhenInUseAuthorization();
  EXPECT_EQ(prompter().currentPrompt(), nullptr);
  EXPECT_EQ(manager->authorizationStatus(), LocationAuthorizationStatus::notDetermined);
}

// The onboarding's permission centre on the desktop services: its completions on the main
// thread, its flags written, the answers read back from the record.
TEST_F(DesktopPermissionsTest, ThePermissionCentreAsksThroughThePrompts) {
  auto& centre = app::PermissionCentre::shared();
  bool cameraDone = false;
  centre.request(app::PermissionKind::camera, [&] { cameraDone = true; });
  // Pressed with no loop turn after request(), so the prompt has to be up by the time that call
  // returns. The completion comes later and is waited for.
  ASSERT_TRUE(press("Don't Allow"));
  ASSERT_TRUE(iterateUntil([&] { return cameraDone; }, 5));
  EXPECT_TRUE(app::Prefs::boolValue(app::Prefs::kAskedCamera));
  // Once refused, the app can't bring the question up again, so the way to change the answer is
  // through settings.
  EXPECT_TRUE(centre.needsSettings(app::PermissionKind::camera));

  bool locationDone = false;
  centre.request(app::PermissionKind::location, [&] { locationDone = true; });
  ASSERT_TRUE(press("Allow"));
  ASSERT_TRUE(iterateUntil([&] { return locationDone; }, 5));
  EXPECT_TRUE(centre.granted(app::PermissionKind::location));
  EXPECT_TRUE(app::Prefs::boolValue(app::Prefs::kAskedLocation));

  bool notificationsDone = false;
  centre.request(app::PermissionKind::notifications, [&] { notificationsDone = true; });
  ASSERT_TRUE(press("Allow"));
  ASSERT_TRUE(iterateUntil([&] { return notificationsDone; }, 5));
  EXPECT_TRUE(centre.granted(app::PermissionKind::notifications));
}

TEST_F(DesktopPermissionsTest, TheSettingsPageShowsAndChangesTheAnswersAndReturnsToTheApp) {
  auto& settings = permissions->settingsWindow();
  int opened = 0;
  int closed = 0;
  settings.onOpened = [&] { ++opened; };
  settings.onClosed = [&] { ++closed; };
  // Set before the page opens, so the checks below cover what it reads on opening; changes made
  // while it is open are tested further down.
  record().setAnswer(DesktopPermission::camera, PermissionAnswer::denied);

  // What the permission centre opens: the settings URL through the system services.
  auto url = base::Url::parse(platform().system->openSettingsURLString());
  ASSERT_TRUE(url);
  platform().system->openURL(*url);
  ASSERT_TRUE(settings.isOpen());
  EXPECT_EQ(opened, 1);
  GtkWidget* page = GTK_WIDGET(settings.window());
  for (const char* row : {"Location", "Camera", "Notifications", "Location Services"}) {
    EXPECT_TRUE(containsLabel(page, row)) << row;
  }
  // The location-services switch is this app's alone: its note claims no other app.
  EXPECT_TRUE(containsLabel(
      page, "veranto's own switch: while it is off, veranto uses no location at all."));
  EXPECT_EQ(settings.stateText(DesktopPermission::location), "Not asked yet");
  EXPECT_EQ(settings.stateText(DesktopPermission::camera), "Not allowed");
  EXPECT_FALSE(gtk_switch_get_active(settings.permissionSwitch(DesktopPermission::camera)));
  EXPECT_TRUE(gtk_switch_get_active(settings.locationServicesSwitch()));

  // The user turns the camera on and location services off.
  gtk_switch_set_active(settings.permissionSwitch(DesktopPermission::camera), TRUE);
  // No loop turn lies between flipping the switch and this check, so the change has to go through
  // the record to the camera's status within the call.
  EXPECT_EQ(platform().camera->authorizationStatus(), CameraAuthorizationStatus::authorized);
  EXPECT_EQ(settings.stateText(DesktopPermission::camera), "Allowed");
  gtk_switch_set_active(settings.locationServicesSwitch(), FALSE);
  EXPECT_FALSE(platform().location->locationServicesEnabled());
  EXPECT_EQ(settings.stateText(DesktopPermission::location),
            "Off: Location Services are turned off");

  // A change made elsewhere while the page is open shows at once.
  record().setAnswer(DesktopPermission::notifications, PermissionAnswer::granted);
  EXPECT_EQ(settings.stateText(DesktopPermission::notifications), "Allowed");
  EXPECT_TRUE(gtk_switch_get_active(settings.permissionSwitch(DesktopPermission::notifications)));
  // Turning location services off changed only the text shown for location. The answer itself
  // stays unasked, so the question can still be put once the switch is back on.
  EXPECT_EQ(record().answer(DesktopPermission::location), PermissionAnswer::undetermined);

  // Opening it again brings it forward; closing it returns to the app.
  platform().system->openURL(*url);
  // A second open must reuse the window: onOpened doesn't run again, so the count stays at 1.
  EXPECT_EQ(opened, 1);
  gtk_window_close(settings.window());
  EXPECT_FALSE(settings.isOpen());
  EXPECT_EQ(closed, 1);
}

// The prompt over a phone-sized window: inside it with room on both sides, in the native
// screens' font, its default button filled with the app's accent.
TEST_F(DesktopPermissionsTest, ThePromptFitsAPhoneSizedWindowInTheAppsLook) {
  const base::Color accent = base::Color::fromHex(0x4F46E5);
  // Set before the prompt is asked for, so that it is built with this accent.
  prompter().setAccentColor(accent);
  bool answered = false;
  prompter().ask(DesktopPermission::location, [&](bool) { answered = true; });
  GtkWindow* prompt = prompter().currentPrompt();
  ASSERT_NE(prompt, nullptr);
  // Sizes and pixels mean nothing until the prompt is mapped and has drawn a frame, so both
  // conditions are awaited before anything is measured.
  ASSERT_TRUE(iterateUntil(
      [&] {
        return gtk_widget_get_mapped(GTK_WIDGET(prompt)) &&
               !gtktest::Picture::of(GTK_WIDGET(prompt)).empty();
      },
      5.0));
  const int width = gtk_widget_get_width(GTK_WIDGET(prompt));
  // 390 - 32 leaves at most 358, which is 16 on each side when centred. The lower bound of 200
  // catches a prompt that has collapsed.
  EXPECT_LE(width, 390 - 32) << "a phone-sized window is 390 wide";
  EXPECT_GT(width, 200);

  GtkWidget* allow = findButton(GTK_WIDGET(prompt), "Allow");
  ASSERT_NE(allow, nullptr);
  graphene_rect_t bounds{};
  // The bounds are taken relative to the prompt, the same widget the picture is made of, so they
  // serve directly as picture coordinates.
  ASSERT_TRUE(gtk_widget_compute_bounds(allow, GTK_WIDGET(prompt), &bounds));
  auto picture = gtktest::Picture::of(GTK_WIDGET(prompt));
  // Samples 6 pixels in from the button's left edge at half its height, clear of the rounded
  // corners and the centred label. A button at (180, 100) that is 40 high is read at (186, 120).
  const auto fill = picture.at(static_cast<int>(bounds.origin.x + 6),
                               static_cast<int>(bounds.origin.y + bounds.size.height / 2));
  EXPECT_TRUE(gtktest::near(fill, accent, 3)) << gtktest::describe(fill);
  // The title in the native screens' font.
  GtkWidget* title = gtk_widget_get_first_child(gtk_window_get_child(prompt));
  // Finding the title depends on the layout: it must be the first child of the prompt's content. A
  // widget placed before it fails here rather than giving a misleading font.
  ASSERT_TRUE(GTK_IS_LABEL(title));
  const PangoFontDescription* font =
      pango_context_get_font_description(gtk_widget_get_pango_context(title));
  EXPECT_STREQ(pango_font_description_get_family(font), "Inter");
  EXPECT_EQ(pango_font_description_get_weight(font), PANGO_WEIGHT_SEMIBOLD);

  ASSERT_TRUE(press("Don't Allow"));
  // Checked without waiting: a callback given straight to ask() runs inside the button press,
  // unlike the camera and notification callbacks, which arrive from another thread.
  EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace veranto
