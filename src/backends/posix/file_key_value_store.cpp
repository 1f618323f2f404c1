#include "backends/posix/file_key_value_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

namespace veranto::posix {
namespace {

using nlohmann::json;

// Names for a bad file kept aside, tried in order; an earlier one is never replaced.
constexpr int kCorruptNamesTried = 1000;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and reports whether the close succeeded (a late write error shows here).
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Holds the folder's advisory lock for its lifetime. Without a lock file (a folder we may
// not write to) it holds nothing; the write that follows then fails on its own.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder)
      : fd_(::open((folder / FileKeyValueStore::kLockFileName).c_str(),
                   O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (!fd_.valid()) return;
    int rc;
    do {
      rc = ::flock(fd_.get(), LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    held_ = rc == 0;
  }
  bool held() const { return held_; }

 private:
  FileDescriptor fd_;  // closing it releases the lock
  bool held_ = false;
};

enum class ReadOutcome { missing, read, unreadable };

struct ReadResult {
  ReadOutcome outcome;
  std::string bytes;
};

// Reads the whole file. Anything but a regular file that reads to its end is unreadable;
// O_NONBLOCK keeps a FIFO in its place from blocking the open.
ReadResult readWhole(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    return {errno == ENOENT ? ReadOutcome::missing : ReadOutcome::unreadable, {}};
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return {ReadOutcome::unreadable, {}};
  }
  std::string bytes;
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      return {ReadOutcome::read, std::move(bytes)};
    } else if (errno != EINTR) {
      return {ReadOutcome::unreadable, {}};
    }
  }
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool syncFolder(const std::filesystem::path& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.valid() && ::fsync(fd.get()) == 0;
}

// mkdir -p with mode 0700 for every folder it creates.
bool makeFolder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  const std::filesystem::path parent = folder.parent_path();
  if (parent.empty() || parent == folder || !makeFolder(parent)) return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Renames `from` to `to` unless `to` exists. False with errno EEXIST when it does.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot refuse to replace: check first (the folder lock keeps other
  // stores from racing us).
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Moves a bad defaults file out of the way under a name no earlier bad file holds, and
// says so on stderr: the flags it held are gone for this installation.
bool keepAside(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / FileKeyValueStore::kFileName;
  for (int n = 0; n < kCorruptNamesTried; ++n) {
    std::string name = FileKeyValueStore::kFileName;
    // Appended in place: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + std::to_string(n).
    if (n > 0) name.append(1, '.').append(std::to_string(n));
    name += ".corrupt";
    if (renameWithoutReplacing(file, folder / name)) {
      syncFolder(folder);
      std::fprintf(stderr,
                   "veranto: %s is not a JSON object of at most %d levels; kept aside as %s "
                   "and not read\n",
                   file.c_str(), FileKeyValueStore::kMaxNesting, name.c_str());
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Temporary files left by a writer that died before its rename. Only called under the
// folder lock, when no replace can be in progress.
void removeStaleTemporaries(const std::filesystem::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  const std::string_view prefix = FileKeyValueStore::kTemporaryPrefix;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::string_view(entry->d_name).starts_with(prefix)) stale.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : stale)
    ::unlink((folder / name).c_str());
}

// Writes the document to a temporary file in the folder and renames it over the defaults
// file. On any failure the old file stays as it was and the temporary file is removed.
bool replaceFile(const std::filesystem::path& folder, const std::string& bytes) {
  std::string path = (folder / FileKeyValueStore::kTemporaryPrefix).string() + "XXXXXX";
  FileDescriptor fd(::mkostemp(path.data(), O_CLOEXEC));
  if (!fd.valid()) return false;
  bool written = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  written = fd.close() && written;
  if (!written || ::rename(path.c_str(), (folder / FileKeyValueStore::kFileName).c_str()) != 0) {
    ::unlink(path.c_str());
    return false;
  }
  syncFolder(folder);
  return true;
}

// The file's document merged with ours, for a write of `writtenKey`.
json merge(const json& disk, const json& ours, const std::string& writtenKey) {
  json merged = disk;  // keys only the file has are kept
  for (auto it = ours.begin(); it != ours.end(); ++it) {
    auto there = merged.find(it.key());
    if (it.key() == writtenKey || there == merged.end()) {
      merged[it.key()] = it.value();
    } else if (it.value().is_boolean() && it.value().get<bool>()) {
      // A flag this process has seen true is never lost; one only the file has true stays.
      *there = true;
    }
    // Otherwise the file's value is the newer one: another process wrote it after we last
    // read the file.
  }
  return merged;
}

std::string serialise(const json& document) {
  // Replace rather than throw on a key that is not valid UTF-8.
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace

FileKeyValueStore::FileKeyValueStore(std::filesystem::path folder)
    : folder_(std::move(folder)), values_(std::make_unique<json>(json::object())) {
  load();
}

FileKeyValueStore::~FileKeyValueStore() = default;

std::filesystem::path FileKeyValueStore::defaultFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::filesystem::path(config) / "veranto";
  std::filesystem::path home;
  if (const char* env = std::getenv("HOME"); env != nullptr && env[0] != '\0') {
    home = env;
  } else if (const passwd* entry = ::getpwuid(::getuid());
             entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] != '\0') {
    home = entry->pw_dir;
  } else {
    return {};
  }
  return home / ".config" / "veranto";
}

std::optional<json> FileKeyValueStore::parseDocument(std::string_view bytes) {
  // The parser stops at a NUL byte as if the input ended there; JSON never holds a raw one.
  if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
  // The parser itself does not recurse; stopping at the first level too deep keeps every
  // later copy and dump of the document within the stack.
  bool tooDeep = false;
  const json::parser_callback_t limit = [&tooDeep](int depth, json::parse_event_t event, json&) {
    const bool opens =
        event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (opens && depth >= kMaxNesting) tooDeep = true;
    return !tooDeep;
  };
  json document = json::parse(bytes.begin(), bytes.end(), limit, /*allow_exceptions=*/false);
  // A parse error gives a discarded value.
  if (tooDeep || !document.is_object()) return std::nullopt;
  return document;
}

void FileKeyValueStore::load() {
  if (folder_.empty()) {
    writesToDisk_ = false;
    return;
  }
  makeFolder(folder_);
  // Under the lock no other store is between its re-read and its rename, so a bad file we
  // keep aside is really the one we read, and any temporary file is stale.
  FolderLock lock(folder_);
  if (lock.held()) removeStaleTemporaries(folder_);
  ReadResult file = readWhole(filePath());
  switch (file.outcome) {
    case ReadOutcome::missing:
      return;  // a fresh installation
    case ReadOutcome::unreadable:
      writesToDisk_ = false;
      return;
    case ReadOutcome::read:
      if (std::optional<json> document = parseDocument(file.bytes)) {
        *values_ = std::move(*document);
      } else if (!keepAside(folder_)) {
        writesToDisk_ = false;  // never overwrite a bad file we could not move away
      }
      return;
  }
}

void FileKeyValueStore::persist(const std::string& writtenKey) {
  if (!writesToDisk_) return;
  FolderLock lock(folder_);
  ReadResult file = readWhole(filePath());
  switch (file.outcome) {
    case ReadOutcome::missing:
      break;
    case ReadOutcome::unreadable:
      writesToDisk_ = false;
      return;
    case ReadOutcome::read:
      if (std::optional<json> document = parseDocument(file.bytes)) {
        *values_ = merge(*document, *values_, writtenKey);
      } else if (!keepAside(folder_)) {
        writesToDisk_ = false;
        return;
      }
      break;
  }
  // A failed replace (disk full, folder gone) leaves the values in memory; the next write
  // tries again with all of them.
  replaceFile(folder_, serialise(*values_));
}

std::optional<bool> FileKeyValueStore::boolValue(const std::string& key) const {
  auto it = values_->find(key);
  if (it == values_->end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

void FileKeyValueStore::setBool(const std::string& key, bool value) {
  (*values_)[key] = value;
  persist(key);
}

std::optional<double> FileKeyValueStore::doubleValue(const std::string& key) const {
  auto it = values_->find(key);
  if (it == values_->end() || !it->is_number()) return std::nullopt;  // integers count too
  return it->get<double>();
}

void FileKeyValueStore::setDouble(const std::string& key, double value) {
  (*values_)[key] = value;
  persist(key);
}

}  // namespace veranto::posix
