// The pure update decision: build codes, reply tables, the message, the JSON corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/update/update_reply.h"

namespace veranto {
namespace {

using app::UpdateAlert;
using app::UpdateAlertButton;
using Style = UpdateAlertButton::Style;

// Each text must be read whole or refused. One leading sign and leading zeros are fine, so "007"
// gives 7, while a space, a second sign, a point or an exponent refuses the text. Both int64
// limits are checked together with the value one step beyond each, which must be refused rather
// than wrapped or clamped.
TEST(VersionCode, StrictDecimalRule) {
  struct Case {
    const char* text;
    // No value means the text is refused, which keeps a refusal apart from the valid code 0.
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {"45", 45},
      {"+7", 7},
      {"-3", -3},
      {"0", 0},
      {"007", 7},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"1.2", std::nullopt},
      {"45 ", std::nullopt},
      {" 45", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-3", std::nullopt},
      {"--3", std::nullopt},
      {"++3", std::nullopt},
      {"12a", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
      {"\xd9\xa4", std::nullopt},  // an Arabic-Indic digit is not an ASCII digit
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::parseVersionCode(c.text), c.value) << c.text;
}

// Status 200 and no error, so a test that goes through here depends on the body alone.
platform::HttpReply ok(std::string body) {
  return {std::move(body), 200, std::nullopt};
}

// A reply offering build 46 with every field present; tests change one thing at a time.
std::string offer(const std::string& fields = "") {
  // The object is left open here, so that more members can follow before the brace is added at the
  // end.
  std::string body =
      R"({"success": true, "update_available": true, "latest_version_code": 46,
          "latest_version_name": "2.4", "url": "https://apps.example/veranto")";
  // An added member may repeat a key that is already there. The parser keeps the last one, so
  // offer(R"("url": 5)") has a url of 5 and no longer the text above.
  if (!fields.empty()) body += ", " + fields;
  return body + "}";
}

TEST(UpdateReply, TheMessageIsBuiltExactly) {
  // Build 45 is installed and 46 is offered, the smallest step that counts as an update.
  auto alert = app::updateAlertForReply(ok(offer()), 45, "2.3.1");
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "Update available");
  EXPECT_EQ(alert->message,
            "veranto 2.4 is available. You have version 2.3.1.\n\n"
            "Update now to get the latest fixes and improvements.");
  EXPECT_EQ(alert->url.string(), "https://apps.example/veranto");
  // The whole vector is compared, so the order of the buttons and their styles are fixed as well
  // as their titles.
  const std::vector<UpdateAlertButton> buttons = {{"Update now", Style::defaultStyle},
                                                  {"Later", Style::cancel}};
  EXPECT_EQ(alert->buttons, buttons);

  // Notes become a paragraph of their own between the version sentence and the closing line, set
  // off by a blank line on both sides.
  auto withNotes =
      app::updateAlertForReply(ok(offer(R"("notes": "Faster checkout.")")), 45, "2.3.1");
  ASSERT_TRUE(withNotes);
  EXPECT_EQ(withNotes->message,
            "veranto 2.4 is available. You have version 2.3.1.\n\nFaster checkout.\n\n"
            "Update now to get the latest fixes and improvements.");
}

// Each row spoils or varies one field of an otherwise good offer, and only whether an alert comes
// out is checked. The installed build is 45 throughout.
TEST(UpdateReply, FieldTable) {
  struct Case {
    const char* what;
    std::string body;
    bool alert;
  };
  // This has neither a build code nor a closing brace: the rows about the code add both
  // themselves.
  const std::string base =
      R"("success": true, "update_available": true, "url": "https://apps.example/u")";
  // The code counts by its value, not its spelling: 46.0 and 4.6e1 are both exactly 46 and pass,
  // but 46.5 has no integral value. INT64_MAX passes, while 2^63 is one more and has to be
  // refused, since a wrapped value would turn negative. 9.3e18 is also above that limit, which is
  // about 9.22e18.
  const Case cases[] = {
      {"greater code", "{" + base + R"(, "latest_version_code": 46})", true},
      {"equal code", "{" + base + R"(, "latest_version_code": 45})", false},
      {"lower code", "{" + base + R"(, "latest_version_code": 44})", false},
      {"code as text", "{" + base + R"(, "latest_version_code": "46"})", false},
      {"code 46.0", "{" + base + R"(, "latest_version_code": 46.0})", true},
      {"code 4.6e1", "{" + base + R"(, "latest_version_code": 4.6e1})", true},
      {"code 46.5", "{" + base + R"(, "latest_version_code": 46.5})", false},
      {"code 1e30", "{" + base + R"(, "latest_version_code": 1e30})", false},
      {"code int64 max", "{" + base + R"(, "latest_version_code": 9223372036854775807})", true},
      {"code 2^63", "{" + base + R"(, "latest_version_code": 9223372036854775808})", false},
      {"code uint64 max", "{" + base + R"(, "latest_version_code": 18446744073709551615})", false},
      {"code 9.3e18", "{" + base + R"(, "latest_version_code": 9.3e18})", false},
      {"code true", "{" + base + R"(, "latest_version_code": true})", false},
      {"code null", "{" + base + R"(, "latest_version_code": null})", false},
      {"code missing", "{" + base + "}", false},
      {"no success", offer(R"("success": false)"), false},  // a later key wins in the object
      {"success as text",
       R"({"success": "true", "update_available": true, "latest_version_code": 46, "url": "https://a.example/"})",
       false},
      {"success as 1",
       R"({"success": 1, "update_available": true, "latest_version_code": 46, "url": "https://a.example/"})",
       false},
      {"success missing",
       R"({"update_available": true, "latest_version_code": 46, "url": "https://a.example/"})",
       false},
      {"no update",
       R"({"success": true, "update_available": false, "latest_version_code": 46, "url": "https://a.example/"})",
       false},
      {"url missing", R"({"success": true, "update_available": true, "latest_version_code": 46})",
       false},
      {"url empty", offer(R"("url": "")"), false},
      {"url relative", offer(R"("url": "veranto/update")"), false},
      {"url not text", offer(R"("url": 5)"), false},
      {"url with a NUL", offer(R"("url": "https://a.example/\u0000")"), false},
      {"url with a space in the host", offer(R"("url": "https://a b.example/")"), false},
      {"url file:", offer(R"("url": "file:///etc/passwd")"), false},
      {"url javascript:", offer(R"x("url": "javascript:alert(1)")x"), false},
      {"url of another app", offer(R"("url": "steam://run/1")"), false},
      {"url plain http", offer(R"("url": "http://a.example/u")"), true},
      {"nested offer", R"({"data": )" + offer() + "}", false},
  };
  for (const auto& c : cases) {
    // The label is streamed because the body alone would not show which rule a failed row was
    // about.
    EXPECT_EQ(app::updateAlertForReply(ok(c.body), 45, "2.3.1").has_value(), c.alert) << c.what;
  }
}

TEST(UpdateReply, MandatoryNotesAndNameTypes) {
  // With "mandatory" set to true the user gets a single button, so the full list is compared and
  // not just its size.
  auto mandatory = app::updateAlertForReply(ok(offer(R"("mandatory": true)")), 45, "2.3.1");
  ASSERT_TRUE(mandatory);
  EXPECT_EQ(mandatory->buttons,
            (std::vector<UpdateAlertButton>{{"Update now", Style::defaultStyle}}));
  // Only the JSON boolean true removes "Later".
  for (const char* notMandatory : {R"("mandatory": false)", R"("mandatory": "true")",
                                   R"("mandatory": 1)", R"("mandatory": null)"}) {
    auto alert = app::updateAlertForReply(ok(offer(notMandatory)), 45, "2.3.1");
    // A wrong type for "mandatory" must not cost the user the alert: the field is ignored and the
    // offer stands.
    ASSERT_TRUE(alert) << notMandatory;
    EXPECT_EQ(alert->buttons.size(), 2u) << notMandatory;
  }

  // The text expected without notes has no empty paragraph in it, just the one blank line between
  // the two sentences.
  const std::string noNotes =
      "veranto 2.4 is available. You have version 2.3.1.\n\n"
      "Update now to get the latest fixes and improvements.";
  // Empty text, a number and an array all count as no notes. None of them may be printed or make
  // the offer fail.
  for (const char* notes : {R"("notes": "")", R"("notes": 42)", R"("notes": ["a"])"}) {
    auto alert = app::updateAlertForReply(ok(offer(notes)), 45, "2.3.1");
    ASSERT_TRUE(alert) << notes;
    EXPECT_EQ(alert->message, noNotes) << notes;
  }

  // Without a name text the product name is followed by two spaces.
  for (
      const char* body :
      {R"({"success": true, "update_available": true, "latest_version_code": 46, "url": "https://a.example/"})",
       R"({"success": true, "update_available": true, "latest_version_code": 46, "url": "https://a.example/", "latest_version_name": 2.4})"}) {
    auto alert = app::updateAlertForReply(ok(body), 45, "2.3.1");
    ASSERT_TRUE(alert) << body;
    // Searching backwards from position 0 can match at the very start only, so this is a test for
    // a prefix. The rest of the message is left open.
    EXPECT_EQ(alert->message.rfind("veranto  is available. You have version 2.3.1.", 0), 0u)
        << alert->message;
  }
}

// Every row carries something that makes the reply unusable, mostly around an offer that would be
// accepted by itself. The refusal therefore comes from the status, the error or the framing of the
// body.
TEST(UpdateReply, OnlyAnErrorFree200WithAJsonObjectIsUsed) {
  struct Case {
    const char* what;
    platform::HttpReply reply;
  };
  // In the row over the cap the padding is spaces, which JSON allows after a value. The text is
  // still a valid offer and its size is the one reason to refuse it.
  const Case cases[] = {
      {"304", {offer(), 304, std::nullopt}},
      {"500", {offer(), 500, std::nullopt}},
      {"201", {offer(), 201, std::nullopt}},
      {"no status", {offer(), std::nullopt, std::nullopt}},
      {"no body", {std::nullopt, 200, std::nullopt}},
      {"empty body", {std::string(), 200, std::nullopt}},
      {"200 with an error", {offer(), 200, std::string("timed out")}},
      // Appended in place: GCC 12 at -O3 warns falsely (-Wrestrict) on "[" + offer().
      {"array", {std::string("[").append(offer()).append("]"), 200, std::nullopt}},
      {"trailing garbage", {offer() + " x", 200, std::nullopt}},
      {"two objects", {offer() + offer(), 200, std::nullopt}},
      {"comment", {"/* c */" + offer(), 200, std::nullopt}},
      {"over the cap",
       {offer() + std::string(platform::kMaxReplyBodyBytes, ' '), 200, std::nullopt}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(app::updateAlertForReply(c.reply, 45, "2.3.1")) << c.what;
  }
  // Whitespace around the object is legal JSON. This is the counterpart to the rows with trailing
  // text, which must fail.
  EXPECT_TRUE(app::updateAlertForReply(ok("\n " + offer() + "\r\n"), 45, "2.3.1"));
}

// The public JSON parsing suite as reply bodies: nothing crashes, a document that must be
// rejected is never used, and every accepted value is read with its exact type.
class JsonCorpus : public ::testing::Test {
 protected:
  // The path starts from the source folder given at build time, so the tests do not depend on the
  // directory they are run from.
  static std::filesystem::path corpus() {
    return std::filesystem::path(VERANTO_SOURCE_DIR) / "tests/data/json-test-suite/test_parsing";
  }
  static std::string read(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are: the corpus holds invalid UTF-8 and control
    // characters that must reach the parser untouched.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(JsonCorpus, EveryDocumentAsAReplyBody) {
  // Without this check a missing corpus would show up as an exception from the directory iterator
  // instead of a failure that names the path.
  ASSERT_TRUE(std::filesystem::is_directory(corpus())) << corpus();
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus())) {
    const std::string name = entry.path().filename().string();
    const std::string body = read(entry.path());
    ++files;
    // The parsed object is asked for separately from the alert, because a missing alert does not
    // show whether the JSON was refused or merely held no offer.
    auto object = app::updateReplyObject(ok(body));
    // None of these is an update offer.
    EXPECT_FALSE(app::updateAlertForReply(ok(body), 45, "2.3.1")) << name;
    // The prefix of the file name gives the verdict: n_ must be refused and y_ is valid. For other
    // names either outcome is accepted, and the calls above still have to return normally.
    if (name.starts_with("n_")) {
      EXPECT_FALSE(object) << name << " must be rejected";
    } else if (name.starts_with("y_")) {
      // A valid document is used exactly when its top level is an object.
      const auto first = body.find_first_not_of(" \t\r\n");
      // The first character after JSON whitespace decides: " {}" counts as an object and "[{}]"
      // does not. A body of nothing but whitespace gives npos, which is tested before indexing.
      const bool isObject = first != std::string::npos && body[first] == '{';
      EXPECT_EQ(object.has_value(), isObject) << name;
    }
  }
  // Guards against a corpus that is present but nearly empty, where the loop would pass without
  // having tested much.
  EXPECT_GT(files, 300);
}

// Puts each document in the place of a field value, which brings types, escapes and broken text
// into an object that is otherwise a good offer.
TEST_F(JsonCorpus, EveryValueSplicedIntoAnOffer) {
  for (const auto& entry : std::filesystem::directory_iterator(corpus())) {
    const std::string name = entry.path().filename().string();
    const std::string value = read(entry.path());
    // As the notes: an accepted value gives an offer whose notes are the value if it is a
    // string and empty otherwise.
    const std::string body = offer(R"("notes": )" + value);
    auto alert = app::updateAlertForReply(ok(body), 45, "2.3.1");
    if (name.starts_with("y_")) {
      ASSERT_TRUE(alert) << name;
      // The expected notes come from parsing the document on its own. A y_ document is valid, so
      // the throwing form of parse is used here.
      auto parsed = nlohmann::json::parse(value);
      const std::string notes = parsed.is_string() ? parsed.get<std::string>() : "";
      EXPECT_EQ(alert->message, app::updateMessage("2.4", "2.3.1", notes)) << name;
    }
    // As the build code: only an integral number past 45 would count.
    const std::string asCode =
        R"({"success": true, "update_available": true, "url": "https://a.example/", "latest_version_code": )" +
        value + "}";
    // No alert is a fine result for any document. Only when one appears must the value justify it.
    auto codeAlert = app::updateAlertForReply(ok(asCode), 45, "2.3.1");
    if (codeAlert) {
      // Without exceptions a parse failure gives a discarded value, which is not a number, so the
      // next check fails with the file's name.
      auto parsed = nlohmann::json::parse(value, nullptr, /*allow_exceptions=*/false);
      ASSERT_TRUE(parsed.is_number()) << name;
      // Reading as double covers integers and forms such as 1E2 alike, and 45 is small enough to
      // be compared exactly.
      EXPECT_GT(parsed.get<double>(), 45.0) << name;
    }
  }
}

}  // namespace
}  // namespace veranto
