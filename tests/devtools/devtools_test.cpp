// The desktop app's developer aids: the automation script (parsed here, and run against
// the real app under Xvfb) and the bench marks.
#include <glib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "automation.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using veranto::automation::Command;
using veranto::automation::parseScript;

TEST(AutomationScriptTest, ReadsCommandsAndTheRestOfEachLine) {
  std::vector<Command> commands;
  std::string error;
  ASSERT_TRUE(
      parseScript("# the consent screen\n"
                  "\n"
                  "  wait-root ConsentViewController\r\n"
                  "tap I have read and accept the Terms of Service\n"
                  "swipe-back\n"
                  "screenshot /tmp/a b.png Two words\n",
                  commands, error))
      << error;
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[0].line, 3);
  EXPECT_EQ(commands[0].verb, "wait-root");
  EXPECT_EQ(commands[0].argument, "ConsentViewController");
  EXPECT_EQ(commands[1].argument, "I have read and accept the Terms of Service");
  EXPECT_EQ(commands[2].verb, "swipe-back");
  EXPECT_EQ(commands[2].argument, "");
  EXPECT_EQ(commands[3].argument, "/tmp/a b.png Two words");
}

TEST(AutomationScriptTest, RefusesUnknownCommandsAndMissingArgumentsNamingTheLine) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"wait-root Splash\nclick Continue\n", "line 2: unknown command click"},
      {"tap\n", "line 1: tap needs an argument"},
      {"# c\nwait-text   \n", "line 2: wait-text needs an argument"},
      {"time-scale 11\n", "line 1: time-scale needs a factor in (0, 10]"},
      {"time-scale 0\n", "line 1: time-scale needs a factor in (0, 10]"},
      {"time-scale fast\n", "line 1: time-scale needs a factor in (0, 10]"},
      {"time-scale 0.1x\n", "line 1: time-scale needs a factor in (0, 10]"},
  };
  for (const Case& c : cases) {
    std::vector<Command> commands;
    std::string error;
    EXPECT_FALSE(parseScript(c.script, commands, error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
  }
}

// How long a run of the app may take in all: only a run that would never end meets it (each
// of a script's waits has its own limit, and a script on a machine where every core is busy
// takes several times as long as on a quiet one).
constexpr int kAppLimitSeconds = 120;

// One run of the built app in a profile of its own.
struct AppRun {
  int status = -1;
  std::string out;
  std::string err;
};

class AppTest : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_ / "bundle.json")
        << R"({"CFBundleShortVersionString":"2.0","CFBundleVersion":"45",)"
           R"("StoreHost":"127.0.0.1","StorePort":9,"StoreScheme":"http"})";
  }
  void TearDown() override { stopDemoStore(); }

  // The app's command line: the test's bundle, a time limit, the script if any.
  std::vector<std::string> appArguments(const std::string& script,
                                        const std::vector<std::string>& extraArgs) {
    // The app's timers run ten times faster, except in a test that measures them.
    std::ofstream(dir_ / "script.txt") << script << (realTimers_ ? "" : "time-scale 0.1\n");
    std::vector<std::string> args = {VERANTO_APP_BINARY, "--bundle",
                                     (dir_ / "bundle.json").string(), "--quit-after",
                                     std::to_string(kAppLimitSeconds)};
    if (!script.empty()) {
      args.push_back("--automation");
      args.push_back((dir_ / "script.txt").string());
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return args;
  }

  // The app's environment: the test's profile and what the display and sanitizers need.
  std::vector<std::string> appEnvironment(const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env = {
        "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
        "XDG_DATA_HOME=" + (dir_ / "data").string(),
        "XDG_CACHE_HOME=" + (dir_ / "cache").string(),
        "XDG_STATE_HOME=" + (dir_ / "state").string(),
        // Third-party leaks only (devtools/lsan.supp); ASAN_OPTIONS of the test preset are
        // passed on below.
        "LSAN_OPTIONS=suppressions=" VERANTO_SOURCE_DIR "/tests/devtools/lsan.supp",
        // GLX straight away: Mesa's EGL probe leaks from a driver it unloads (gtk/lsan.supp).
        "GDK_DEBUG=gl-glx",
        // The build tree's data and modules: the executable knows only the installed ones.
        "VERANTO_DATA_DIR=" VERANTO_BINARY_DIR "/share/veranto",
        "VERANTO_MODULE_DIR=" VERANTO_BINARY_DIR "/lib/veranto",
    };
    // The test's own display and session bus (support/private_desktop.h); the app is built
    // like the test: it runs with the same sanitizer settings, and Mesa's shaders come from
    // the build tree's cache rather than being compiled again in the fresh cache folder.
    for (const char* keep : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "PATH",
                             "HOME", "ASAN_OPTIONS", "MESA_SHADER_CACHE_DIR"}) {
      if (const char* value = g_getenv(keep)) env.push_back(std::string(keep) + "=" + value);
    }
    // "NAME=value" replaces the variable, "NAME" alone removes it.
    for (const std::string& extra : extraEnv) {
      const std::string name = extra.substr(0, extra.find('='));
      std::erase_if(env, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
      if (extra.find('=') != std::string::npos) env.push_back(extra);
    }
    return env;
  }

  static std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings)
      result.push_back(s.data());
    result.push_back(nullptr);
    return result;
  }

  AppRun run(const std::string& script, std::vector<std::string> extraEnv = {},
             std::vector<std::string> extraArgs = {}) {
    auto args = appArguments(script, extraArgs);
    auto env = appEnvironment(extraEnv);
    auto argv = pointers(args);
    auto envp = pointers(env);
    AppRun result;
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint wait = 0;
    GError* error = nullptr;
    if (!g_spawn_sync(nullptr, argv.data(), envp.data(), G_SPAWN_DEFAULT, nullptr, nullptr, &out,
                      &err, &wait, &error)) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return result;
    }
    result.out = out ? out : "";
    result.err = err ? err : "";
    g_free(out);
    g_free(err);
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return result;
  }

  // A returning user's profile against a demo store started for the test.
  // `prefix` runs the store through another command (ip netns exec NAME); `options` are
  // the store's own.
  void useDemoStore(std::vector<std::string> prefix = {}, std::vector<std::string> options = {}) {
    std::vector<std::string> args = std::move(prefix);
    args.insert(args.end(), {VERANTO_DEMO_STORE_BINARY, "--log", (dir_ / "store.log").string()});
    args.insert(args.end(), options.begin(), options.end());
    auto argv = pointers(args);
    gint out = -1;
    GError* error = nullptr;
    ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH,
                                         nullptr, nullptr, &store_, nullptr, &out, nullptr, &error))
        << error->message;
    std::string line;
    char c = 0;
    while (::read(out, &c, 1) == 1 && c != '\n')
      line.push_back(c);
    ::close(out);
    const auto colon = line.rfind(':');
    ASSERT_NE(colon, std::string::npos) << line;
    storePort_ = line.substr(colon + 1);
    std::ofstream(dir_ / "bundle.json")
        << R"({"CFBundleShortVersionString":"2.0","CFBundleVersion":"45",)"
           R"("StoreHost":"127.0.0.1","StorePort":)"
        << line.substr(colon + 1) << R"(,"StoreScheme":"http"})";
    writeReturningUsersDefaults();
  }

  // Consent given and permissions done, nothing else: the store follows the splash.
  void writeReturningUsersDefaults() {
    fs::create_directories(dir_ / "config/veranto");
    std::ofstream(dir_ / "config/veranto/defaults.json")
        << R"({"consent_given":true,"permissions_done":true})";
  }

  void stopDemoStore() {
    if (store_ <= 0) return;
    kill(store_, SIGTERM);
    waitpid(store_, nullptr, 0);
    g_spawn_close_pid(store_);
    store_ = 0;
  }

  std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  veranto::testsupport::TemporaryFolder folder_{"veranto-devtools"};
  const fs::path dir_ = folder_.path();
  GPid store_ = 0;
  std::string storePort_;
  bool realTimers_ = false;
};

TEST_F(AppTest, AScriptWalksTheConsentScreenAsAUserAndWritesItsPictures) {
  const fs::path png = dir_ / "consent.png";
  AppRun app =
      run("timeout 15\n"
          "wait-root ConsentViewController\n"
          "scroll-to-end\n"
          "tap I have read and accept the Terms of Service\n"
          "tap I have read and accept the Privacy Policy\n"
          "screenshot " +
          png.string() +
          " Both rows ticked.\n"
          "tap Continue\n"
          "wait-root PermissionsViewController\n"
          "say on the permissions screen\n"
          "quit\n");
  EXPECT_EQ(app.status, 0) << app.err;
  EXPECT_NE(app.out.find("automation: on the permissions screen\n"), std::string::npos) << app.out;
  ASSERT_TRUE(fs::exists(png));
  EXPECT_EQ(read(png).substr(1, 3), "PNG");
  EXPECT_EQ(read(dir_ / "consent.txt"), "Both rows ticked.\n");
  // The tap went through the screen's own handler: the flag is stored.
  auto defaults = nlohmann::json::parse(read(dir_ / "config/veranto/defaults.json"), nullptr,
                                        /*allow_exceptions=*/false);
  EXPECT_EQ(defaults.value("consent_given", false), true) << defaults;
}

TEST_F(AppTest, AScriptAnswersEachPermissionPromptInTurn) {
  fs::create_directories(dir_ / "config/veranto");
  std::ofstream(dir_ / "config/veranto/defaults.json") << R"({"consent_given":true})";
  const fs::path png = dir_ / "prompt.png";
  AppRun app =
      run("timeout 15\n"
          "wait-root PermissionsViewController\n"
          "tap Allow and continue\n"
          "screenshot-prompt " +
          png.string() +
          " The first prompt.\n"
          "answer-prompt allow\n"
          "answer-prompt allow\n"
          "answer-prompt deny\n"
          "wait-text 2 of 3 permissions granted\n"
          "quit\n");
  EXPECT_EQ(app.status, 0) << app.err;
  EXPECT_EQ(read(png).substr(1, 3), "PNG");
  // Location, camera, notifications: the answers went to one prompt each, in order.
  auto record = nlohmann::json::parse(read(dir_ / "config/veranto/permissions.json"), nullptr,
                                      /*allow_exceptions=*/false);
  EXPECT_EQ(record.value("location", ""), "granted") << record;
  EXPECT_EQ(record.value("camera", ""), "granted") << record;
  EXPECT_NE(record.value("notifications", ""), "granted") << record;
}

TEST_F(AppTest, ATapOnADisabledControlStopsTheScriptAndTheAppQuitsWithStatus1) {
  AppRun app =
      run("timeout 15\n"
          "wait-root ConsentViewController\n"
          "tap Continue\n"
          "say not reached\n");
  EXPECT_EQ(app.status, 1);
  EXPECT_NE(app.err.find("automation: line 3 (tap Continue): cannot tap it: it is disabled"),
            std::string::npos)
      << app.err;
  EXPECT_EQ(app.out.find("not reached"), std::string::npos);
}

// Also the store's bench mark: the demo store's page reports its first content.
TEST_F(AppTest, AScriptFollowsALinkInTheStoreAndSwipesBackFromTheLeftEdge) {
  useDemoStore();
  const gint64 t0 = g_get_monotonic_time() * 1000;
  AppRun app =
      run("timeout 20\n"
          "wait-root StoreViewController\n"
          "web-wait document.readyState === 'complete' && location.pathname === '/'\n"
          "wait-web-drawn\n"
          "web-run document.getElementById('product-link-2').click()\n"
          "web-wait document.readyState === 'complete' && location.pathname === "
          "'/product/2'\n"
          "swipe-back\n"
          "web-wait document.readyState === 'complete' && location.pathname === '/'\n"
          "say back home\n"
          "quit\n",
          {"VERANTO_BENCH_T0=" + std::to_string(t0)});
  stopDemoStore();
  EXPECT_EQ(app.status, 0) << app.err;
  EXPECT_NE(app.out.find("automation: back home\n"), std::string::npos) << app.err;
  // The page's own back handler had nothing to close, so the web view stepped back.
  const std::string log = read(dir_ / "store.log");
  EXPECT_NE(log.find("GET /product/2 "), std::string::npos) << log;
  // The store screen's update check went out (its HTTP client is loaded at run time).
  EXPECT_NE(log.find("GET /api/v1/app/update query=\"platform=ios&version_code=45\""),
            std::string::npos)
      << log;
  const auto store = app.out.find("mark screen-StoreViewController ");
  const auto content = app.out.find("mark store-content ");
  ASSERT_NE(content, std::string::npos) << app.out;
  EXPECT_LT(store, content) << app.out;
  EXPECT_EQ(app.out.find("mark store-content ", content + 1), std::string::npos)
      << "once, for the first page only\n"
      << app.out;
}

// Without a session bus (no address, none in the runtime folder, no dbus-launch along
// PATH) the start-up does not spawn dbus-launch to look for one: GTK's warning about the
// missing bus names no dbus-launch. With a bus, or dbus-launch to start one, there is no
// warning at all.
TEST_F(AppTest, TheStartUpSpawnsNoDbusLaunchToLookForASessionBus) {
  fs::create_directories(dir_ / "empty-path");
  AppRun app = run("timeout 15\nwait-root ConsentViewController\nquit\n",
                   {"DBUS_SESSION_BUS_ADDRESS", "PATH=" + (dir_ / "empty-path").string()});
  ASSERT_EQ(app.status, 0) << app.err;
  EXPECT_EQ(app.err.find("dbus-launch"), std::string::npos) << app.err;
  // The empty address is the app's own doing: GTK's warning about it is not passed on.
  EXPECT_EQ(app.err.find("session bus"), std::string::npos) << app.err;
}

// A bundle the app cannot use ends it with one line that names the file and what is wrong.
TEST_F(AppTest, AnUnusableBundleIsNamedWithItsProblem) {
  fs::create_directories(dir_ / "folder.json");
  std::ofstream(dir_ / "malformed.json") << R"({"StoreHost": "shop.example")";
  std::ofstream(dir_ / "no-host.json") << R"({"CFBundleVersion": "45"})";
  struct Case {
    std::string file;
    std::string problem;
  };
  const Case cases[] = {
      {"missing.json", "does not exist"},
      {"folder.json", "is a folder, not a file"},
      {"malformed.json", "is not valid JSON (at byte 29)"},
      {"no-host.json", "names no store host (StoreHost)"},
  };
  for (const Case& c : cases) {
    const std::string path = (dir_ / c.file).string();
    AppRun app = run("", {}, {"--bundle", path});
    EXPECT_EQ(app.status, 1) << c.file;
    // The first line: a sanitizer build may report its leak suppressions after it.
    EXPECT_EQ(app.err.substr(0, app.err.find('\n') + 1),
              "veranto: the bundle " + path + " " + c.problem + "\n")
        << c.file;
  }
}

TEST_F(AppTest, VersionAndHelpSayWhatTheAppIsAndTakes) {
  AppRun version = run("", {}, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(g_regex_match_simple("^veranto [0-9][0-9.]* \\(build [0-9]+\\)\n$",
                                   version.out.c_str(), G_REGEX_DEFAULT, G_REGEX_MATCH_DEFAULT))
      << version.out;
  AppRun help = run("", {"LC_ALL=C.UTF-8"}, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("veranto [OPTION…] [URL…]"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
}

// Without its web view module the store screen shows the bundled offline page's text, and
// stderr names the module and the loader's reason.
TEST_F(AppTest, AMissingWebViewModuleIsNamedAndTheStoreScreenIsNotBlank) {
  useDemoStore();
  const std::string modules = (dir_ / "no-modules").string();
  AppRun app = run(
      "timeout 20\nwait-root StoreViewController\nwait-text The store cannot be reached\nquit\n",
      {"VERANTO_MODULE_DIR=" + modules});
  EXPECT_EQ(app.status, 0) << app.err;
  EXPECT_NE(app.err.find("veranto: cannot load the web view module " + modules +
                         "/libveranto_webkit.so: "),
            std::string::npos)
      << app.err;
  EXPECT_NE(app.err.find("No such file or directory"), std::string::npos) << app.err;
}

// Silent by default; with G_MESSAGES_DEBUG=veranto the app tells what it does.
TEST_F(AppTest, TheDebugLogIsSilentUntilAskedFor) {
  // The update reply offers an update, so its alert shows that the reply has been handled.
  useDemoStore(
      {}, {"--update-json", R"({"success":true,"update_available":true,"latest_version_code":46,)"
                            R"("url":"https://example.com/update"})"});
  const std::string script =
      "timeout 20\nwait-root StoreViewController\nweb-wait document.readyState === 'complete'\n"
      "wait-alert Update available\nquit\n";
  AppRun told = run(script, {"G_MESSAGES_DEBUG=veranto"});
  ASSERT_EQ(told.status, 0) << told.err;
  // "(veranto:PID): veranto-DEBUG: TIME: message", in this order.
  std::size_t at = 0;
  for (const char* line : {"bundle ", "screen SplashViewController", "loaded the web view module",
                           "screen StoreViewController", "store URL http://127.0.0.1:",
                           "update request http://127.0.0.1:", "update reply HTTP 200"}) {
    at = told.err.find(std::string(": ") + line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << told.err;
    const std::size_t start = at == 0 ? 0 : told.err.rfind('\n', at - 1) + 1;
    EXPECT_NE(told.err.substr(start, at - start).find("veranto-DEBUG: "), std::string::npos)
        << line;
  }
  // Anew, as the update check is throttled to one request per 12 hours.
  writeReturningUsersDefaults();
  AppRun quiet = run(script);
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find("veranto-DEBUG"), std::string::npos) << quiet.err;
}

// A version name with a line break cannot go into the update request's User-Agent: the
// start-up says so once, naming the bundle key, and the app runs on.
TEST_F(AppTest, AVersionNameWithALineBreakIsNamedOnceOnStderr) {
  std::ofstream(dir_ / "bundle.json")
      << R"({"CFBundleShortVersionString":"2.0\r\nX-Injected: 1","CFBundleVersion":"45",)"
         R"("StoreHost":"127.0.0.1","StorePort":9,"StoreScheme":"http"})";
  AppRun app = run("timeout 15\nwait-root ConsentViewController\nquit\n", {});
  ASSERT_EQ(app.status, 0) << app.err;
  const std::string key = "CFBundleShortVersionString";
  const auto at = app.err.find(key);
  ASSERT_NE(at, std::string::npos) << app.err;
  EXPECT_EQ(app.err.find(key, at + 1), std::string::npos) << app.err;
}

TEST_F(AppTest, BenchMarksArePrintedInOrderOnlyWhenTheRunnerAsksForThem) {
  const std::string script = "timeout 15\nwait-root ConsentViewController\nsleep 0.3\nquit\n";
  gint64 t0 = g_get_monotonic_time() * 1000;  // CLOCK_MONOTONIC, as the runner passes it
  AppRun marked = run(script, {"VERANTO_BENCH_T0=" + std::to_string(t0)});
  ASSERT_EQ(marked.status, 0) << marked.err;
  std::istringstream lines(marked.out);
  std::vector<std::pair<std::string, double>> marks;
  std::string word, name;
  double ms = 0;
  while (lines >> word >> name >> ms) {
    if (word == "mark") marks.emplace_back(name, ms);
  }
  auto at = [&](const std::string& name) {
    for (const auto& [n, ms] : marks)
      if (n == name) return ms;
    ADD_FAILURE() << "no mark " << name << " in\n" << marked.out;
    return -1.0;
  };
  ASSERT_EQ(marks.size(), 4u) << marked.out;
  EXPECT_EQ(marks.back().first, "screen-ConsentViewController") << marked.out;
  EXPECT_GT(at("screen-SplashViewController"), 0);
  EXPECT_GT(at("first-frame"), at("screen-SplashViewController"));
  // The hand-over: 2.5 s after the splash appeared at the app's time scale (a tenth here),
  // and the consent screen is the next thing that happens (how soon after depends on the
  // machine, so only the order counts).
  EXPECT_NEAR(at("splash-handover"), at("screen-SplashViewController") + 250, 0.11);
  EXPECT_EQ(marks[2].first, "splash-handover") << marked.out;
  EXPECT_GE(at("screen-ConsentViewController"), at("splash-handover"));

  // Without the runner's variable: no marks.
  AppRun plain = run(script);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.find("mark "), std::string::npos) << plain.out;
}

// The real app in a network namespace of its own, as a returning user without a connection:
// the store screen shows the offline page; then a default route arrives (the window keeps
// its focus, nothing else happens) and the storefront loads by itself.
TEST_F(AppTest, TheStoreLeavesTheOfflinePageByItselfWhenARouteArrives) {
  if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
  const std::string netns = "veranto-devtools-" + std::to_string(getpid());
  auto ip = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"ip", "-n", netns});
    auto argv = pointers(args);
    gint wait = -1;
    return g_spawn_sync(nullptr, argv.data(), nullptr,
                        GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                    G_SPAWN_STDERR_TO_DEV_NULL),
                        nullptr, nullptr, nullptr, nullptr, &wait, nullptr) &&
           g_spawn_check_wait_status(wait, nullptr);
  };
  {
    std::vector<std::string> add = {"ip", "netns", "add", netns};
    auto argv = pointers(add);
    gint wait = -1;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                      nullptr, &wait, nullptr) ||
        !g_spawn_check_wait_status(wait, nullptr)) {
      GTEST_SKIP() << "`ip netns add` failed: no network namespaces here";
    }
  }
  struct Cleanup {
    std::string name;
    ~Cleanup() {
      const std::string command = "ip netns delete " + name;
      g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, nullptr, nullptr);
    }
  } cleanup{netns};
  ASSERT_TRUE(ip({"link", "set", "lo", "up"}));
  useDemoStore({"ip", "netns", "exec", netns}, {"--refuse"});
  fs::create_directories(dir_ / "config/veranto");
  std::ofstream(dir_ / "config/veranto/defaults.json")
      << R"({"consent_given":true,"permissions_done":true,"store_loaded":true})";

  std::vector<std::string> args = {"ip", "netns", "exec", netns};
  for (auto& arg : appArguments("timeout 20\n"
                                "wait-root StoreViewController\n"
                                "web-wait location.pathname === '/offline.html'\n"
                                "say offline page\n"
                                "web-wait location.protocol === 'http:' && "
                                "location.pathname === '/' && document.readyState === "
                                "'complete'\n"
                                "say storefront\n"
                                "quit\n",
                                {}))
    args.push_back(arg);
  auto env = appEnvironment({});
  auto argv = pointers(args);
  auto envp = pointers(env);
  GPid app = 0;
  gint out = -1;
  GError* error = nullptr;
  ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, argv.data(), envp.data(),
                                       GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                       nullptr, nullptr, &app, nullptr, &out, nullptr, &error))
      << error->message;
  std::string seen;
  // Reads the app's output until `line` (at most the app's own limit).
  auto waitFor = [&](const std::string& line) {
    const gint64 deadline = g_get_monotonic_time() + kAppLimitSeconds * G_USEC_PER_SEC;
    while (seen.find(line + "\n") == std::string::npos) {
      const gint64 left = (deadline - g_get_monotonic_time()) / 1000;
      pollfd ready{out, POLLIN, 0};
      if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
      char buffer[512];
      const ssize_t got = ::read(out, buffer, sizeof buffer);
      if (got <= 0) return false;
      seen.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  };
  const bool offline = waitFor("automation: offline page");
  bool online = false;
  if (offline) {
    // The store accepts from now on, but only the route makes the app try again.
    kill(store_, SIGUSR1);
    online = ip({"link", "add", "vr0", "type", "veth", "peer", "name", "vr1"}) &&
             ip({"address", "add", "10.231.0.1/24", "dev", "vr0"}) &&
             ip({"link", "set", "vr0", "up"}) && ip({"link", "set", "vr1", "up"}) &&
             ip({"route", "add", "default", "via", "10.231.0.2", "dev", "vr0"});
  }
  const bool storefront = online && waitFor("automation: storefront");
  if (!storefront) kill(app, SIGTERM);
  int status = -1;
  waitpid(app, &status, 0);
  g_spawn_close_pid(app);
  ::close(out);
  stopDemoStore();
  EXPECT_TRUE(offline) << seen;
  EXPECT_TRUE(online);
  EXPECT_TRUE(storefront) << seen;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
  EXPECT_NE(read(dir_ / "store.log").find("GET / "), std::string::npos) << read(dir_ / "store.log");
}

// A launch through a URL, no instance running: a storefront page is what the store screen
// first shows (the home page is never asked for); any other URL is dropped.
TEST_F(AppTest, ALaunchThroughAStorefrontURLOpensThatPageInsteadOfTheHomePage) {
  useDemoStore();
  const std::string product = "http://127.0.0.1:" + storePort_ + "/product/2";
  AppRun linked =
      run("timeout 20\n"
          "wait-root StoreViewController\n"
          "web-wait document.readyState === 'complete' && location.pathname === '/product/2'\n"
          "say product\n"
          "quit\n",
          {}, {product});
  EXPECT_EQ(linked.status, 0) << linked.err;
  std::string log = read(dir_ / "store.log");
  EXPECT_NE(log.find("GET /product/2 "), std::string::npos) << log;
  EXPECT_EQ(log.find("GET / "), std::string::npos) << log;

  // The same path on another host: not the store's, so the home page as before.
  AppRun other =
      run("timeout 20\n"
          "wait-root StoreViewController\n"
          "web-wait document.readyState === 'complete' && location.pathname === '/'\n"
          "say home\n"
          "quit\n",
          {}, {"http://127.0.0.2:" + storePort_ + "/product/3"});
  stopDemoStore();
  EXPECT_EQ(other.status, 0) << other.err;
  log = read(dir_ / "store.log");
  EXPECT_NE(log.find("GET / "), std::string::npos) << log;
  EXPECT_EQ(log.find("GET /product/3 "), std::string::npos) << log;
}

// The development option the tests above run with (a tenth): the app's timers take the
// factor times their time. Timers never fire early, so a factor above one shows it on any
// machine: the splash hands over after 1.5 x 2.5 s, where it would take 2.5 s.
TEST_F(AppTest, TheTimeScaleStretchesTheAppsTimers) {
  realTimers_ = true;
  const gint64 t0 = g_get_monotonic_time() * 1000;
  AppRun app = run("time-scale 1.5\ntimeout 15\nwait-root ConsentViewController\nquit\n",
                   {"VERANTO_BENCH_T0=" + std::to_string(t0)});
  ASSERT_EQ(app.status, 0) << app.err;
  std::istringstream lines(app.out);
  std::string word, name;
  double ms = 0, splash = -1, consent = -1;
  while (lines >> word >> name >> ms) {
    if (name == "screen-SplashViewController") splash = ms;
    if (name == "screen-ConsentViewController") consent = ms;
  }
  ASSERT_GE(splash, 0) << app.out;
  ASSERT_GE(consent, 0) << app.out;
  EXPECT_GE(consent - splash, 1.5 * 2500) << app.out;
}

// A later time-scale line applies from when it is reached, not before: the splash, begun
// at ten times its 2.5 s, hands over within the script's 15 s limit once a tenth applies.
TEST_F(AppTest, ALaterTimeScaleLineAppliesFromWhereItIs) {
  realTimers_ = true;
  AppRun app =
      run("time-scale 10\ntimeout 15\nwait-root SplashViewController\ntime-scale 0.1\n"
          "wait-root ConsentViewController\ntime-scale 10\nquit\n");
  EXPECT_EQ(app.status, 0) << app.err;
}

}  // namespace
