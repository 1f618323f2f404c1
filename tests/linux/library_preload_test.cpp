#include "backends/linux/library_preload.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace veranto::linuxos {
namespace {

bool isLoaded(const char* path) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);  // this lookup's own reference only
  return true;
}

TEST(LibraryPreload, LoadsWhatLoadsAndNamesWhatDoesNotInOrder) {
  const std::string notALibrary = VERANTO_SOURCE_DIR "/tests/linux/library_preload_test.cpp";
  const std::string missing = "/nonexistent/libveranto-nothing.so";
  LibraryPreload preload({missing, VERANTO_TEST_PLAIN_LIBRARY, notALibrary});
  preload.wait();
  EXPECT_TRUE(isLoaded(VERANTO_TEST_PLAIN_LIBRARY));
  const auto failures = preload.failures();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].rfind(missing + ": ", 0), 0u) << failures[0];
  EXPECT_EQ(failures[1].rfind(notALibrary + ": ", 0), 0u) << failures[1];
  preload.wait();  // again: nothing left to wait for
}

TEST(LibraryPreload, TheCallerGoesOnWhileALibraryLoadsAndTheEndWaitsForIt) {
  int report[2];
  int gate[2];
  ASSERT_EQ(pipe(report), 0);
  ASSERT_EQ(pipe(gate), 0);
  setenv("VERANTO_TEST_REPORT_FD", std::to_string(report[1]).c_str(), 1);
  setenv("VERANTO_TEST_GATE_FD", std::to_string(gate[0]).c_str(), 1);
  char step = 0;
  {
    LibraryPreload preload({VERANTO_TEST_GATED_LIBRARY});
    // The library's constructor runs, held at the gate, while this thread is already
    // here: on the preload's thread.
    ASSERT_EQ(read(report[0], &step, 1), 1);
    EXPECT_EQ(step, 'S');
    ASSERT_EQ(write(gate[1], "g", 1), 1);
  }
  // The destructor returned once the load had ended: the library's last word is there.
  pollfd last{report[0], POLLIN, 0};
  EXPECT_EQ(poll(&last, 1, 0), 1) << "the end did not wait for the load";
  ASSERT_EQ(read(report[0], &step, 1), 1);
  EXPECT_EQ(step, 'G') << "the load was held until its wait ran out";
  unsetenv("VERANTO_TEST_REPORT_FD");
  unsetenv("VERANTO_TEST_GATE_FD");
  for (int fd : {report[0], report[1], gate[0], gate[1]})
    close(fd);
}

}  // namespace
}  // namespace veranto::linuxos
