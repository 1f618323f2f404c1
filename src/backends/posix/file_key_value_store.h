#pragma once

// The defaults store on a JSON file, shared by the desktop app and real-file tests.
//
//   auto store = std::make_shared<posix::FileKeyValueStore>(
//       posix::FileKeyValueStore::defaultFolder());   // ~/.config/veranto/
//   store->setBool("consent_given", true);             // on disk when this returns
//
// The file is read once, when the store is made; reads answer from memory. Every change
// replaces the file atomically (temporary file in the same folder, fsync, rename, fsync of
// the folder), so a crash at any moment leaves either the old or the new document.
//
// Several processes may share one folder: each write takes an advisory lock, re-reads the
// file and merges it with this store's values before replacing it, so nobody writes back a
// stale copy. A Boolean that either side has true stays true; the key being written takes
// its new value; keys only the file has are kept. After a write the store holds the merged
// values.
//
// A file that is not a JSON object, or one nested deeper than kMaxNesting levels, is kept
// aside as "defaults.json.corrupt" (or "defaults.json.<n>.corrupt" when that name is
// taken), the store starts empty and one line on stderr says so. A file that cannot be
// read at all is left alone: the store then keeps its values in memory for the rest of
// the run and never writes. Other errors are silent.
//
// Main thread only (one store object is not meant to be shared between threads).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/key_value_store.h"

namespace veranto::posix {

class FileKeyValueStore final : public platform::KeyValueStore {
 public:
  static constexpr const char* kFileName = "defaults.json";
  static constexpr const char* kLockFileName = ".defaults.lock";
  // Temporary files of a replace in progress start with this.
  static constexpr const char* kTemporaryPrefix = ".defaults.json.tmp-";
  // Arrays and objects inside one another, the document itself counting as one. Copying
  // and writing a document recurse once per level; the store's own files have one.
  static constexpr int kMaxNesting = 64;

  // Creates the folder (mode 0700) if missing and reads the file in it. An empty folder
  // path gives a store in memory only.
  explicit FileKeyValueStore(std::filesystem::path folder);
  ~FileKeyValueStore() override;
  FileKeyValueStore(const FileKeyValueStore&) = delete;
  FileKeyValueStore& operator=(const FileKeyValueStore&) = delete;

  // "$XDG_CONFIG_HOME/veranto", or "$HOME/.config/veranto" when XDG_CONFIG_HOME is unset,
  // empty or relative; the home folder comes from the password database when HOME is unset.
  // Empty when no home folder is known.
  static std::filesystem::path defaultFolder();

  // The values a defaults file holds, or nothing when its bytes are not a JSON object of
  // at most kMaxNesting levels.
  static std::optional<nlohmann::json> parseDocument(std::string_view bytes);

  std::optional<bool> boolValue(const std::string& key) const override;
  void setBool(const std::string& key, bool value) override;
  std::optional<double> doubleValue(const std::string& key) const override;
  void setDouble(const std::string& key, double value) override;

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path filePath() const { return folder_ / kFileName; }
  // False once the store has fallen back to memory (the file could not be read).
  bool writesToDisk() const { return writesToDisk_; }

 private:
  void load();
  void persist(const std::string& writtenKey);

  const std::filesystem::path folder_;
  std::unique_ptr<nlohmann::json> values_;
  bool writesToDisk_ = true;
};

}  // namespace veranto::posix
