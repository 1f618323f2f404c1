/*
 * Runs the defaults store against real folders and checks both what it returns and the bytes it
 * leaves in defaults.json. The usual path is to put a file in place, build a store on its folder,
 * set a value, then read the document back or build another store there, which stands for a
 * restart. Behind the cases lies one sequence: a write reads the file again, merges it with the
 * values in memory and replaces it through a temporary file. Content that does not parse is moved
 * to a .corrupt name, while something that cannot be read stays where it is and the store goes on
 * in memory.
 */
#include "backends/posix/file_key_value_store.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/services/prefs.h"
#include "posix/store_test_support.h"
#include "testing/sim_world.h"

namespace veranto::posix {
namespace {

using nlohmann::json;
using store_test::namesIn;
using store_test::readBytes;
using TempFolder = testsupport::TemporaryFolder;
using store_test::temporaryFilesIn;
using store_test::writeBytes;
namespace fs = std::filesystem;

// These keys hold booleans; the update time below is the one preference here stored as a number.
const std::vector<std::string> kFlags = {
    app::Prefs::kConsentGiven, app::Prefs::kPermissionsDone, app::Prefs::kAskedNotifications,
    app::Prefs::kAskedCamera,  app::Prefs::kAskedLocation,   app::Prefs::kStoreLoaded};
constexpr const char* kLastCheck = app::Prefs::kUpdateLastCheck;

// Parses with exceptions off, so a broken file gives a discarded value instead of throwing out of
// the test.
json fileDocument(const fs::path& folder) {
  return json::parse(readBytes(folder / "defaults.json"), nullptr, false);
}

// Each test gets a new folder, so no file or .corrupt name carries over from one test to the next.
class FileKeyValueStoreTest : public ::testing::Test {
 protected:
  fs::path file() const { return temp_.path() / "defaults.json"; }
  TempFolder temp_;
};

TEST_F(FileKeyValueStoreTest, ValuesSurviveARestartAndTheFolderIsMadePrivate) {
  // None of these three levels exists yet, so the store has to create the whole chain and not just
  // the last folder.
  const fs::path folder = temp_.path() / "profile" / "config" / "veranto";
  {
    // The inner block ends this store before the next one opens, so the values read later can only
    // have come from the disk.
    FileKeyValueStore store(folder);
    EXPECT_FALSE(fs::exists(folder / "defaults.json"));  // a fresh installation
    for (const std::string& key : kFlags)
      EXPECT_EQ(store.boolValue(key), std::nullopt) << key;
    EXPECT_EQ(store.doubleValue(kLastCheck), std::nullopt);
    for (const std::string& key : kFlags)
      store.setBool(key, true);
    // The fraction .25 is exact in binary, so the value can be compared with == after its trip
    // through JSON text.
    store.setDouble(kLastCheck, 1'800'000'123.25);
  }
  for (const fs::path& made : {temp_.path() / "profile", folder.parent_path(), folder}) {
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    // The mask drops the file type bits. The parents the store made are held to 0700 too, not only
    // the folder it was given.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }

  FileKeyValueStore restarted(folder);
  for (const std::string& key : kFlags)
    EXPECT_EQ(restarted.boolValue(key), true) << key;
  EXPECT_EQ(restarted.doubleValue(kLastCheck), 1'800'000'123.25);
  // The file is plain JSON that other tools (and later versions) can read.
  json expected = {{kLastCheck, 1'800'000'123.25}};
  for (const std::string& key : kFlags)
    expected[key] = true;
  // Comparing whole documents also catches a key the store might add on its own.
  EXPECT_EQ(fileDocument(folder), expected);
  EXPECT_EQ(temporaryFilesIn(folder), 0);
}

TEST_F(FileKeyValueStoreTest, KeysTheStoreDoesNotKnowAreKeptWhenItWrites) {
  // The store has no accessor for a text or an object, yet a write of one flag must carry both
  // through unchanged.
  writeBytes(file(), R"({"theme": "dark", "window": {"width": 400}, "consent_given": true})");
  FileKeyValueStore store(temp_.path());
  store.setBool(app::Prefs::kStoreLoaded, true);
  EXPECT_EQ(fileDocument(temp_.path()), json::parse(R"({"theme": "dark", "window": {"width": 400},
                            "consent_given": true, "store_loaded": true})"));
}

TEST_F(FileKeyValueStoreTest, AValueOfAnotherTypeReadsAsAbsent) {
  struct Case {
    const char* stored;  // the JSON value under the key
    std::optional<bool> asBool;
    std::optional<double> asDouble;
  };
  // A boolean never reads as a number nor a number as a boolean, so 1 is not true. The 20-digit
  // case is the largest unsigned 64-bit integer, which no double holds exactly: the stored value
  // and the literal both round to 2^64, and a wrap to -1 would show.
  const Case cases[] = {
      {"true", true, std::nullopt},
      {"false", false, std::nullopt},
      {"1", std::nullopt, 1.0},  // integers are numbers too
      {"0", std::nullopt, 0.0},
      {"-7", std::nullopt, -7.0},
      {"18446744073709551615", std::nullopt, 18446744073709551615.0},
      {"1.5e9", std::nullopt, 1.5e9},
      {"\"true\"", std::nullopt, std::nullopt},
      {"\"12\"", std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt},
      {"[true]", std::nullopt, std::nullopt},
      {"{\"value\": 1}", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The text goes in unquoted, so "\"12\"" is stored as a JSON string while "1" is stored as a
    // number.
    writeBytes(file(), std::string("{\"key\": ") + c.stored + "}");
    FileKeyValueStore store(temp_.path());
    EXPECT_EQ(store.boolValue("key"), c.asBool);
    EXPECT_EQ(store.doubleValue("key"), c.asDouble);
    EXPECT_EQ(store.boolValue("other"), std::nullopt);
  }
}

TEST_F(FileKeyValueStoreTest, AFileThatDoesNotParseIsKeptAsideAndTheStoreStartsFresh) {
  // The length 24 counts the 23 visible characters and the NUL after them. Without it the string
  // would stop at the NUL and be a valid document. The last case opens 100000 arrays and closes
  // none, so the parser must get through deep nesting just to find the error.
  const std::string cases[] = {
      "",
      "{",
      "{\"consent_given\": true",     // cut short
      "{\"consent_given\": true} x",  // trailing bytes
      "{\"consent_given\": tru}",
      "[{\"consent_given\": true}]",  // JSON, but not an object
      "true",
      "null",
      "\"consent_given\"",
      "{\"consent_given\": \"\xff\xfe\"}",  // not UTF-8
      std::string("{\"consent_given\": true}\0", 24),
      std::string(100000, '['),
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.substr(0, 40));
    // A folder for each case keeps the plain .corrupt name free; in a shared one the second case
    // would land under a numbered name.
    TempFolder temp;
    writeBytes(temp.path() / "defaults.json", bytes);

    FileKeyValueStore store(temp.path());
    EXPECT_EQ(store.boolValue(app::Prefs::kConsentGiven), std::nullopt);
    // The file has already moved when the constructor returns, before any write.
    EXPECT_FALSE(fs::exists(temp.path() / "defaults.json"));
    EXPECT_EQ(readBytes(temp.path() / "defaults.json.corrupt"), bytes);

    // The first write makes a new file holding only this key, and must leave the copy set aside as
    // it was.
    store.setBool(app::Prefs::kPermissionsDone, true);
    EXPECT_EQ(fileDocument(temp.path()), json::parse(R"({"permissions_done": true})"));
    EXPECT_EQ(readBytes(temp.path() / "defaults.json.corrupt"), bytes);
  }
}

// Valid JSON with `levels` arrays and objects inside one another (the document counting as
// one), with the consent flag at the top.
std::string nestedDocument(int levels, bool objects) {
  std::string open, close;
  // Starts at 1 because the outer object is the first level: with levels 3 and arrays the result
  // is {"consent_given": true, "deep": [[1]]}.
  for (int i = 1; i < levels; ++i) {
    open += objects ? "{\"x\":" : "[";
    close += objects ? "}" : "]";
  }
  return "{\"consent_given\": true, \"deep\": " + open + "1" + close + "}";
}

// Copying and writing a document recurse once per level: a deep file that parses would
// take the first write, and every later launch, down with it.
TEST_F(FileKeyValueStoreTest, AFileNestedTooDeeplyIsKeptAsideAndTheAppStarts) {
  const int limit = FileKeyValueStore::kMaxNesting;
  struct Case {
    int levels;
    bool objects;
  };
  // The two cases at limit + 1 fix the boundary for arrays and for objects; the far deeper ones
  // show that refusing a document does not itself use up the stack.
  for (const Case c : {Case{limit + 1, false}, Case{limit + 1, true}, Case{12'000, false},
                       Case{200'000, false}, Case{200'000, true}}) {
    SCOPED_TRACE(c.levels);
    TempFolder temp;
    const std::string bytes = nestedDocument(c.levels, c.objects);
    writeBytes(temp.path() / "defaults.json", bytes);
    // The refusal comes from parseDocument itself, so it holds for any caller and not only for a
    // store being opened.
    EXPECT_EQ(FileKeyValueStore::parseDocument(bytes), std::nullopt);

    ::testing::internal::CaptureStderr();
    {
      FileKeyValueStore store(temp.path());
      EXPECT_EQ(store.boolValue(app::Prefs::kConsentGiven), std::nullopt);
      store.setBool(app::Prefs::kPermissionsDone, true);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    // One newline over the start and the write together: the move is reported once, and the write
    // after it has nothing more to say.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("defaults.json.corrupt"), std::string::npos) << err;
    EXPECT_EQ(readBytes(temp.path() / "defaults.json.corrupt"), bytes);
    // A second launch finds the small file the first write left, not the deep one.
    FileKeyValueStore again(temp.path());
    EXPECT_EQ(again.boolValue(app::Prefs::kPermissionsDone), true);
  }

  // At the limit the file is the store's, written back whole.
  for (bool objects : {false, true}) {
    TempFolder temp;
    const std::string bytes = nestedDocument(limit, objects);
    writeBytes(temp.path() / "defaults.json", bytes);
    {
      FileKeyValueStore store(temp.path());
      EXPECT_EQ(store.boolValue(app::Prefs::kConsentGiven), true);
      store.setBool(app::Prefs::kPermissionsDone, true);
    }
    // The expected value is built from the original bytes, so a level lost in the rewrite would
    // show as a difference.
    json expected = json::parse(bytes);
    expected[app::Prefs::kPermissionsDone] = true;
    EXPECT_EQ(fileDocument(temp.path()), expected);
    EXPECT_FALSE(fs::exists(temp.path() / "defaults.json.corrupt"));
  }
}

TEST_F(FileKeyValueStoreTest, AFileNestedTooDeeplyWhileRunningIsKeptAsideAndNoFlagIsLost) {
  FileKeyValueStore store(temp_.path());
  store.setBool(app::Prefs::kConsentGiven, true);
  const std::string bytes = nestedDocument(100'000, false);
  writeBytes(file(), bytes);  // another writer
  // This write reads the file again, finds it too deep and moves it away. The new file is then
  // built from memory, which is where consent_given comes from.
  store.setBool(app::Prefs::kPermissionsDone, true);
  EXPECT_EQ(readBytes(temp_.path() / "defaults.json.corrupt"), bytes);
  EXPECT_EQ(fileDocument(temp_.path()),
            json::parse(R"({"consent_given": true, "permissions_done": true})"));
}

TEST_F(FileKeyValueStoreTest, AnEarlierCorruptFileIsNeverReplaced) {
  for (const char* bytes : {"first", "second", "third"}) {
    writeBytes(file(), bytes);
    // Each round meets one more taken name: the first file gets .corrupt, the second .1.corrupt
    // and the third .2.corrupt. Setting a file aside does not switch the store to memory only.
    FileKeyValueStore store(temp_.path());
    EXPECT_TRUE(store.writesToDisk());
  }
  EXPECT_EQ(readBytes(temp_.path() / "defaults.json.corrupt"), "first");
  EXPECT_EQ(readBytes(temp_.path() / "defaults.json.1.corrupt"), "second");
  EXPECT_EQ(readBytes(temp_.path() / "defaults.json.2.corrupt"), "third");
}

TEST_F(FileKeyValueStoreTest, AFileCorruptedWhileRunningIsKeptAsideAndNoFlagIsLost) {
  {
    FileKeyValueStore first(temp_.path());
    first.setBool(app::Prefs::kConsentGiven, true);
  }
  // This store knows consent_given only from loading the file, so a loaded value must outlive the
  // file just as one set here would.
  FileKeyValueStore store(temp_.path());
  writeBytes(file(), "{\"consent_given\": fal");  // another writer broke the file
  store.setBool(app::Prefs::kPermissionsDone, true);

  EXPECT_EQ(readBytes(temp_.path() / "defaults.json.corrupt"), "{\"consent_given\": fal");
  EXPECT_EQ(fileDocument(temp_.path()),
            json::parse(R"({"consent_given": true, "permissions_done": true})"));
}

// Something in place of the file that cannot be read, even by root.
struct Unreadable {
  const char* name;
  // Puts the obstacle at the path where the store expects its file.
  void (*make)(const fs::path& file);
  // Tells whether the obstacle is still as made. It may change permissions to find out, so it has
  // to run after the last use of the store.
  bool (*unchanged)(const fs::path& file);
};

// The lambdas capture nothing, which lets them convert to the plain function pointers of the
// struct.
const Unreadable kUnreadables[] = {
    {"a folder",
     [](const fs::path& file) {
       // The file inside makes the check stronger: a folder deleted and made again would be
       // missing it.
       fs::create_directory(file);
       writeBytes(file / "inside", "kept");
     },
     [](const fs::path& file) {
       return fs::is_directory(file) && namesIn(file) == std::set<std::string>{"inside"} &&
              readBytes(file / "inside") == "kept";
     }},
    // Opening a FIFO for reading would wait for a writer: the store must not hang on it.
    {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
     [](const fs::path& file) { return fs::is_fifo(fs::symlink_status(file)); }},
    {"a symbolic link loop",
     [](const fs::path& file) { fs::create_symlink(file.filename(), file); },
     [](const fs::path& file) {
       // The link names itself, so following it never ends and opening it fails. The checks look
       // at the link without following it.
       return fs::is_symlink(fs::symlink_status(file)) && fs::read_symlink(file) == file.filename();
     }},
    {"a file without read permission",
     [](const fs::path& file) {
       writeBytes(file, R"({"consent_given": true})");
       fs::permissions(file, fs::perms::none);
     },
     [](const fs::path& file) {
       // The content can be compared only once the owner may read it again.
       fs::permissions(file, fs::perms::owner_read);
       return readBytes(file) == R"({"consent_given": true})";
     }},
};

TEST_F(FileKeyValueStoreTest, AFileThatCannotBeReadIsLeftAloneAndTheStoreWorksInMemory) {
  for (const Unreadable& kind : kUnreadables) {
    if (std::string(kind.name) == "a file without read permission" && ::geteuid() == 0) {
      continue;  // root reads it anyway
    }
    // The obstacle is met by the constructor in one round and by the first setBool in the other;
    // both must end in the same state.
    for (bool atStart : {true, false}) {
      SCOPED_TRACE(std::string(kind.name) + (atStart ? " at start" : " at the next write"));
      TempFolder temp;
      const fs::path path = temp.path() / "defaults.json";
      // Optional, so that the store can be built either after the obstacle or before it.
      std::optional<FileKeyValueStore> store;
      if (atStart) {
        kind.make(path);
        store.emplace(temp.path());
        EXPECT_EQ(store->boolValue(app::Prefs::kConsentGiven), std::nullopt);
      } else {
        store.emplace(temp.path());
        kind.make(path);
      }

      // Three writes in a row, since the later ones must also work from memory and not try to
      // replace what is there.
      store->setBool(app::Prefs::kStoreLoaded, true);
      store->setDouble(kLastCheck, 42);
      store->setBool(app::Prefs::kAskedCamera, true);
      EXPECT_FALSE(store->writesToDisk());
      EXPECT_EQ(store->boolValue(app::Prefs::kStoreLoaded), true);
      EXPECT_EQ(store->boolValue(app::Prefs::kAskedCamera), true);
      EXPECT_EQ(store->doubleValue(kLastCheck), 42);

      EXPECT_TRUE(kind.unchanged(path));
      EXPECT_EQ(temporaryFilesIn(temp.path()), 0);
      // Unlike a file that does not parse, one that cannot be read is not moved aside: its content
      // is unknown and may be good.
      EXPECT_FALSE(fs::exists(temp.path() / "defaults.json.corrupt"));
    }
  }
}

TEST_F(FileKeyValueStoreTest, AWriteThatFailsHalfwayLeavesTheOldFileIntact) {
  FileKeyValueStore store(temp_.path());
  store.setBool(app::Prefs::kConsentGiven, true);
  const std::string before = readBytes(file());

  // The file-size limit stops the next document partway through its temporary file, as a
  // full disk would.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The limit is the size of the present file, and the next document has one more key, so it
  // cannot fit. Only the soft limit drops; keeping the hard one lets the process raise it again
  // without privileges.
  const rlimit limited{static_cast<rlim_t>(before.size()), saved.rlim_max};
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
  // store can handle.
  auto* savedHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  // The limit covers the whole process, so only the store's writes run under it and the results
  // are checked after it is lifted.
  store.setBool(app::Prefs::kPermissionsDone, true);
  store.setDouble(kLastCheck, 1'800'000'000);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, savedHandler);

  EXPECT_EQ(readBytes(file()), before);
  EXPECT_EQ(temporaryFilesIn(temp_.path()), 0);
  EXPECT_EQ(store.boolValue(app::Prefs::kPermissionsDone), true);  // kept in memory

  // Once writes work again, the next one stores everything.
  store.setBool(app::Prefs::kAskedLocation, true);
  // Two of these values had existed only in memory. The write of asked_location has to bring them
  // along, so a failed write must neither forget them nor stop later ones.
  FileKeyValueStore restarted(temp_.path());
  EXPECT_EQ(restarted.boolValue(app::Prefs::kConsentGiven), true);
  EXPECT_EQ(restarted.boolValue(app::Prefs::kPermissionsDone), true);
  EXPECT_EQ(restarted.boolValue(app::Prefs::kAskedLocation), true);
  EXPECT_EQ(restarted.doubleValue(kLastCheck), 1'800'000'000);
}

TEST_F(FileKeyValueStoreTest, ATemporaryFileLeftByADeadWriterIsIgnoredAndRemoved) {
  writeBytes(file(), R"({"consent_given": true})");
  const fs::path stray = temp_.path() / ".defaults.json.tmp-Ab12Cd";
  // The leftover says false and is cut short: had it been read in place of the real file, the flag
  // would change or the load would fail.
  writeBytes(stray, R"({"consent_given": false, "permissions_d)");

  FileKeyValueStore store(temp_.path());
  EXPECT_EQ(store.boolValue(app::Prefs::kConsentGiven), true);
  EXPECT_EQ(store.boolValue(app::Prefs::kPermissionsDone), std::nullopt);
  // Opening the store is enough to clear the leftover; no write has happened yet.
  EXPECT_FALSE(fs::exists(stray));
  EXPECT_EQ(readBytes(file()), R"({"consent_given": true})");
}

TEST_F(FileKeyValueStoreTest, TwoStoresOnOneFolderKeepEachOthersValues) {
  FileKeyValueStore first(temp_.path());
  FileKeyValueStore second(temp_.path());  // both start from an empty folder

  first.setBool(app::Prefs::kConsentGiven, true);
  second.setBool(app::Prefs::kStoreLoaded, true);  // its copy has never seen consent_given
  EXPECT_EQ(fileDocument(temp_.path()),
            json::parse(R"({"consent_given": true, "store_loaded": true})"));
  EXPECT_EQ(second.boolValue(app::Prefs::kConsentGiven), true);  // merged into memory as well

  first.setDouble(kLastCheck, 100);
  second.setBool(app::Prefs::kAskedCamera, true);  // does not write back its stale time
  EXPECT_EQ(fileDocument(temp_.path())[kLastCheck], 100);
  EXPECT_EQ(second.doubleValue(kLastCheck), 100);

  // The second store took over 100 in the merge above, and the file holds 100 too. Setting 50
  // beats both, as the greater number does not win the way true does for a flag.
  second.setDouble(kLastCheck, 50);  // the written key takes the new value, even a smaller one
  EXPECT_EQ(fileDocument(temp_.path())[kLastCheck], 50);

  FileKeyValueStore restarted(temp_.path());
  EXPECT_EQ(restarted.boolValue(app::Prefs::kConsentGiven), true);
  EXPECT_EQ(restarted.boolValue(app::Prefs::kStoreLoaded), true);
  EXPECT_EQ(restarted.boolValue(app::Prefs::kAskedCamera), true);
  EXPECT_EQ(restarted.doubleValue(kLastCheck), 50);
}

TEST_F(FileKeyValueStoreTest, TheMergeNeverTurnsATrueIntoFalse) {
  writeBytes(file(), R"({"consent_given": false, "permissions_done": false})");
  FileKeyValueStore first(temp_.path());
  FileKeyValueStore second(temp_.path());

  // Now the file says true while the second store still holds false. Its next write, of another
  // key, must take the true and not put its own false back.
  first.setBool(app::Prefs::kConsentGiven, true);
  second.setBool(app::Prefs::kAskedCamera, true);  // holds consent_given false from its start
  EXPECT_EQ(fileDocument(temp_.path())[app::Prefs::kConsentGiven], true);
  EXPECT_EQ(second.boolValue(app::Prefs::kConsentGiven), true);

  // A flag this store holds survives a file that lost it (an older copy put back).
  writeBytes(file(), R"({"permissions_done": true})");
  second.setBool(app::Prefs::kAskedLocation, true);
  // The merge works both ways here: permissions_done is true in the file and false in memory,
  // while consent_given and asked_camera are now only in memory. Each true is kept.
  EXPECT_EQ(fileDocument(temp_.path()), json::parse(R"({
      "consent_given": true, "permissions_done": true,
      "asked_camera": true, "asked_location": true})"));
}

TEST(FileKeyValueStoreFolder, DefaultFolderFollowsTheXdgConfigHome) {
  struct Case {
    const char* xdgConfigHome;  // null: unset
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/x/config", "/home/u", "/x/config/veranto"},
      {"/x/config/", "/home/u", "/x/config/veranto"},
      {nullptr, "/home/u", "/home/u/.config/veranto"},
      {"", "/home/u", "/home/u/.config/veranto"},
      {"relative/config", "/home/u", "/home/u/.config/veranto"},  // ignored, as XDG says
  };
  const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
  const char* savedHome = std::getenv("HOME");
  // Copied into strings because the pointers from getenv may no longer be valid once setenv or
  // unsetenv runs. The optional keeps unset apart from empty, so each variable goes back as it
  // was.
  const std::optional<std::string> xdg =
      savedXdg ? std::optional<std::string>(savedXdg) : std::nullopt;
  const std::optional<std::string> home =
      savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
  // A null value removes the variable, which is a different case from setting it to an empty text.
  auto set = [](const char* name, const char* value) {
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdgConfigHome ? c.xdgConfigHome : "(unset)");
    set("XDG_CONFIG_HOME", c.xdgConfigHome);
    set("HOME", c.home);
    // A failed EXPECT lets the test go on to restore the environment; a fatal one would return
    // early and leave later tests with the changed variables.
    EXPECT_EQ(FileKeyValueStore::defaultFolder().lexically_normal(),
              fs::path(c.expected).lexically_normal());
  }
  // Without HOME the password database names the home folder.
  set("XDG_CONFIG_HOME", nullptr);
  set("HOME", nullptr);
  const fs::path fallback = FileKeyValueStore::defaultFolder();
  // The home folder differs from machine to machine, so only the last part and the absolute form
  // can be checked.
  EXPECT_EQ(fallback.filename(), "veranto");
  EXPECT_TRUE(fallback.is_absolute()) << fallback;

  set("XDG_CONFIG_HOME", xdg ? xdg->c_str() : nullptr);
  set("HOME", home ? home->c_str() : nullptr);
}

TEST_F(FileKeyValueStoreTest, TheSimulatedAppReadsAndWritesTheFile) {
  writeBytes(file(), R"({"consent_given": true, "permissions_done": true, "store_loaded": true})");
  sim::SimWorld world;
  // Installed before launch, so that the flags read during start-up come from the file above.
  world.setDefaultsStore(std::make_shared<FileKeyValueStore>(temp_.path()));
  world.setReachable(false);
  world.launch();
  world.advance(2.5 + 0.28);
  // Fatal, since back() on an empty list would be undefined.
  ASSERT_FALSE(world.rootChanges().empty());
  // Offline, but the store has loaded on this installation: the store screen.
  EXPECT_EQ(world.rootChanges().back().screen, "StoreViewController");

  app::Prefs::setDouble(app::Prefs::kUpdateLastCheck, 1'800'000'000);
  // A second store on the same folder sees the value, which shows that a write through app::Prefs
  // reached the disk and not just the memory of the installed store.
  EXPECT_EQ(FileKeyValueStore(temp_.path()).doubleValue(kLastCheck), 1'800'000'000);
}

}  // namespace
}  // namespace veranto::posix
