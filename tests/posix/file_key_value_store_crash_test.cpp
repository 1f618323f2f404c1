// The defaults store under real processes: writers killed at random moments, and two
// writers on one folder at the same time.

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/services/prefs.h"
#include "backends/posix/file_key_value_store.h"
#include "posix/store_test_support.h"

namespace veranto::posix {
namespace {

using nlohmann::json;
using store_test::namesIn;
using store_test::readBytes;
using TempFolder = testsupport::TemporaryFolder;
namespace fs = std::filesystem;

const std::vector<std::string> kFlags = {
    app::Prefs::kConsentGiven, app::Prefs::kPermissionsDone, app::Prefs::kAskedNotifications,
    app::Prefs::kAskedCamera,  app::Prefs::kAskedLocation,   app::Prefs::kStoreLoaded};
constexpr const char* kLastCheck = app::Prefs::kUpdateLastCheck;

// How many times the writer is killed; VERANTO_CRASH_KILLS may change it (sanitizer runs).
int killCount() {
  const char* text = std::getenv("VERANTO_CRASH_KILLS");
  if (text == nullptr || *text == '\0') return 1000;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return *end == '\0' && value > 0 && value < 1'000'000 ? static_cast<int>(value) : 1000;
}

void writeByte(int fd, char byte) {
  if (::write(fd, &byte, 1) != 1) ::_exit(0);  // the test has gone
}

// Does what the app does with its flags, as fast as it can, until it is killed: sets an
// absent flag to true and advances the update time, then reports one step done.
[[noreturn]] void runWriter(const fs::path& folder, int progress, unsigned seed) {
  FileKeyValueStore store(folder);
  std::minstd_rand random(seed);
  writeByte(progress, 'r');
  for (;;) {
    std::vector<const std::string*> absent;
    for (const std::string& flag : kFlags) {
      if (!store.boolValue(flag).value_or(false)) absent.push_back(&flag);
    }
    if (!absent.empty()) store.setBool(*absent[random() % absent.size()], true);
    store.setDouble(kLastCheck, store.doubleValue(kLastCheck).value_or(0) + 1);
    writeByte(progress, 't');
  }
}

// Reads `count` bytes of progress; false if the writer closed its end first.
bool awaitProgress(int fd, int count) {
  for (int i = 0; i < count; ++i) {
    char byte;
    ssize_t n;
    do {
      n = ::read(fd, &byte, 1);
    } while (n < 0 && errno == EINTR);
    if (n != 1) return false;
  }
  return true;
}

void pauseMicroseconds(long microseconds) {
  timespec delay{0, microseconds * 1000};
  while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

// Where the killed writers' profiles go: a memory file system (/dev/shm) when there is one.
// What a SIGKILL leaves is what the writes and the rename did before it, the same on tmpfs
// as on a disk (only a power cut tells the two apart, which no test here makes); the
// store's fsync is still called, and on a busy disk it took most of the test's time.
fs::path killedWritersFolder() {
  std::error_code error;
  if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

TEST(FileKeyValueStoreCrash, AWriterKilledAtRandomMomentsNeverLeavesABrokenFileOrLosesAFlag) {
  const int kills = killCount();
  std::random_device device;
  const unsigned seed = device();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);

  std::optional<TempFolder> profile;
  std::set<std::string> trueFlags;  // every flag seen true in this profile so far
  double lastCheck = 0;
  int killsWithAllFlags = 0;
  int replacesCaughtInFlight = 0;  // kills that left a temporary file behind
  int profiles = 0;
  const auto started = std::chrono::steady_clock::now();

  for (int kill = 0; kill < kills; ++kill) {
    if (!profile || killsWithAllFlags >= 3) {
      // A fresh installation, so that flags keep moving from absent to true.
      profile.emplace("veranto-test", killedWritersFolder());
      trueFlags.clear();
      lastCheck = 0;
      killsWithAllFlags = 0;
      ++profiles;
    }
    const fs::path folder = profile->path();

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const unsigned childSeed = static_cast<unsigned>(random());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      runWriter(folder, pipeFds[1], childSeed);
    }
    ::close(pipeFds[1]);
    // Sometimes during start-up, mostly somewhere in a step of the loop.
    const int steps = std::uniform_int_distribution<int>(0, 3)(random);
    const bool alive = awaitProgress(pipeFds[0], steps);
    pauseMicroseconds(std::uniform_int_distribution<long>(0, 1500)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(pipeFds[0]);
    ASSERT_TRUE(alive && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended by itself, status " << status << ", kill " << kill;

    for (const std::string& name : namesIn(folder)) {
      ASSERT_FALSE(name.ends_with(".corrupt")) << "kill " << kill << " left a broken file";
      if (name.starts_with(FileKeyValueStore::kTemporaryPrefix)) ++replacesCaughtInFlight;
    }
    const fs::path file = folder / FileKeyValueStore::kFileName;
    if (!fs::exists(file)) {
      ASSERT_TRUE(trueFlags.empty()) << "the file vanished at kill " << kill;
      continue;
    }
    const std::optional<json> document = FileKeyValueStore::parseDocument(readBytes(file));
    ASSERT_TRUE(document.has_value()) << "kill " << kill << " left:\n" << readBytes(file);
    for (const std::string& flag : trueFlags) {
      ASSERT_EQ(document->value(flag, json()), true) << flag << " was lost at kill " << kill;
    }
    for (const std::string& flag : kFlags) {
      if (document->value(flag, json()) == true) trueFlags.insert(flag);
    }
    // Absent until the first step's second write.
    const json check = document->value(kLastCheck, json(0));
    ASSERT_TRUE(check.is_number()) << "kill " << kill;
    ASSERT_GE(check.get<double>(), lastCheck) << "the update time went back at kill " << kill;
    lastCheck = check.get<double>();
    if (trueFlags.size() == kFlags.size()) ++killsWithAllFlags;
  }

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("[ figures  ] %d kills in %.2f s over %d profiles; %d caught a replace in flight\n",
              kills, seconds, profiles, replacesCaughtInFlight);
  RecordProperty("kills", kills);
  RecordProperty("seconds", std::to_string(seconds));
  RecordProperty("replaces_caught_in_flight", replacesCaughtInFlight);
  // Without kills inside a replace the test would prove little.
  EXPECT_GT(replacesCaughtInFlight, 0);
}

TEST(FileKeyValueStoreCrash, TwoProcessesWritingAtOnceKeepEveryValue) {
  constexpr int kWrites = 40;
  TempFolder profile;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (const char* prefix : {"first_", "second_"}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(start[1]);
      FileKeyValueStore store(profile.path());  // both load the empty folder
      char byte;
      if (::read(start[0], &byte, 1) != 0) ::_exit(2);  // wait for the start
      for (int i = 0; i < kWrites; ++i) {
        store.setBool(prefix + std::to_string(i), true);
        store.setDouble(std::string(prefix) + "count", i + 1);
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(start[0]);
  ::close(start[1]);  // both start now
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  FileKeyValueStore store(profile.path());
  for (const char* prefix : {"first_", "second_"}) {
    for (int i = 0; i < kWrites; ++i) {
      EXPECT_EQ(store.boolValue(prefix + std::to_string(i)), true) << prefix << i;
    }
    EXPECT_EQ(store.doubleValue(std::string(prefix) + "count"), kWrites) << prefix;
  }
}

}  // namespace
}  // namespace veranto::posix
