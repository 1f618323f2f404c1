// The desktop's bundle file read into an information dictionary.
#include "backends/posix/bundle_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temporary_folder.h"

namespace veranto {
namespace {

TEST(BundleFile, KeepsTheJsonTypesAndDropsOtherValues) {
  auto bundle = posix::parseBundle(R"({
    "CFBundleShortVersionString": "2.3.1", "CFBundleVersion": 45, "Ratio": 4.5,
    "Flag": true, "Nothing": null, "List": [1], "Nested": {"a": 1}, "Big": 18446744073709551615
  })");
  EXPECT_EQ(bundle.string("CFBundleShortVersionString"), "2.3.1");
  // A number where text belongs stays a number: a text read gives none.
  EXPECT_EQ(bundle.string("CFBundleVersion"), std::nullopt);
  EXPECT_EQ(std::get<std::int64_t>(*bundle.value("CFBundleVersion")), 45);
  EXPECT_EQ(std::get<double>(*bundle.value("Ratio")), 4.5);
  EXPECT_EQ(std::get<bool>(*bundle.value("Flag")), true);
  EXPECT_EQ(bundle.value("Nothing"), nullptr);
  EXPECT_EQ(bundle.value("List"), nullptr);
  EXPECT_EQ(bundle.value("Nested"), nullptr);
  // Past the int64 range a number is still a number, not a wrapped negative one.
  EXPECT_TRUE(std::holds_alternative<double>(*bundle.value("Big")));
}

TEST(BundleFile, MalformedOrNonObjectDocumentsGiveAnEmptyDictionary) {
  for (const char* text : {"", "{", "[1, 2]", "\"StoreHost\"", "{\"StoreHost\": \"a\"} x",
                           "{\"StoreHost\": \"\xff\"}"}) {
    EXPECT_TRUE(posix::parseBundle(text).values.empty()) << text;
  }
}

TEST(BundleFile, ReadsAFileAndTreatsAMissingOneAsEmpty) {
  const testsupport::TemporaryFolder temporary("veranto-bundle");
  const std::filesystem::path& dir = temporary.path();
  {
    std::ofstream out(dir / "bundle.json");
    out << R"({"StoreHost": "shop.example", "CFBundleVersion": "7"})";
  }
  auto bundle = posix::readBundleFile(dir / "bundle.json");
  EXPECT_EQ(bundle.string("StoreHost"), "shop.example");
  EXPECT_EQ(bundle.string("CFBundleVersion"), "7");
  EXPECT_TRUE(posix::readBundleFile(dir / "missing.json").values.empty());
  EXPECT_TRUE(posix::readBundleFile(dir).values.empty());  // a folder is not a bundle
}

// What the start-up message says about a bundle file that gives no dictionary.
TEST(BundleFile, NamesWhatIsWrongWithAFileThatGivesNoDictionary) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("veranto-bundle-problem-" +
                    std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir / "folder.json");
  std::ofstream(dir / "malformed.json") << "{\"StoreHost\": \"shop.example\",}";
  std::ofstream(dir / "list.json") << "[\"shop.example\"]";
  std::ofstream(dir / "empty.json");
  std::ofstream(dir / "good.json") << R"({"StoreHost": "shop.example"})";
  struct Case {
    const char* file;
    const char* problem;
  };
  const Case cases[] = {
      {"missing.json", "does not exist"},
      {"folder.json", "is a folder, not a file"},
      {"malformed.json", "is not valid JSON (at byte 30)"},
      {"empty.json", "is not valid JSON (at byte 1)"},
      {"list.json", "is not a JSON object"},
  };
  for (const Case& c : cases) {
    const auto read = posix::readBundle(dir / c.file);
    EXPECT_EQ(read.problem.value_or("(none)"), c.problem) << c.file;
    EXPECT_TRUE(read.dictionary.values.empty()) << c.file;
  }
  // Root reads any file whatever its mode: the unreadable case needs another user.
  if (geteuid() != 0) {
    std::ofstream(dir / "secret.json") << R"({"StoreHost": "shop.example"})";
    std::filesystem::permissions(dir / "secret.json", std::filesystem::perms::none);
    EXPECT_EQ(posix::readBundle(dir / "secret.json").problem, "cannot be read (Permission denied)");
  }
  const auto good = posix::readBundle(dir / "good.json");
  EXPECT_EQ(good.problem, std::nullopt);
  EXPECT_EQ(good.dictionary.string("StoreHost"), "shop.example");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace veranto
