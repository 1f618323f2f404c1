// Bytes of a defaults file -> the store that loads it. Whatever the file holds, loading
// must not crash, a value of the wrong type reads as absent, and a write afterwards keeps
// every flag that read true.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "backends/posix/file_key_value_store.h"

namespace {

const std::filesystem::path& folder() {
  static const std::filesystem::path path = [] {
    // tmpfs keeps the store's fsyncs cheap.
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    auto dir = base / ("veranto-fuzz-defaults-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
  }();
  return path;
}

constexpr std::array<const char*, 6> kFlags = {"consent_given",       "permissions_done",
                                               "asked_notifications", "asked_camera",
                                               "asked_location",      "store_loaded"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veranto::posix::FileKeyValueStore;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder(), ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
  {
    std::ofstream out(folder() / FileKeyValueStore::kFileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  (void)FileKeyValueStore::parseDocument(
      std::string_view(reinterpret_cast<const char*>(data), size));

  std::array<bool, kFlags.size()> before{};
  {
    FileKeyValueStore store(folder());
    for (std::size_t i = 0; i < kFlags.size(); ++i) {
      before[i] = store.boolValue(kFlags[i]).value_or(false);
    }
    (void)store.doubleValue("update_last_check");
    store.setBool("store_loaded", true);
  }
  FileKeyValueStore reloaded(folder());
  for (std::size_t i = 0; i < kFlags.size(); ++i) {
    if (before[i] && !reloaded.boolValue(kFlags[i]).value_or(false)) __builtin_trap();
  }
  if (!reloaded.boolValue("store_loaded").value_or(false)) __builtin_trap();
  return 0;
}
