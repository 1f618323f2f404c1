#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace veranto::linuxos {

// Loads shared libraries on a thread of its own while the caller goes on, so that a later
// dlopen() of the same file (a toolkit's, on the main thread) finds it mapped, relocated
// and initialised. Each library that loads stays loaded for the life of the process: a
// library its other users open, close and open again is then loaded only once.
// A library that cannot be loaded is skipped; failures() says which and why.
//
//   LibraryPreload preload({"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"});
//   ...                          // the main thread's own start-up meanwhile
//   preload.wait();              // or the destructor: the thread always ends
class LibraryPreload {
 public:
  explicit LibraryPreload(std::vector<std::string> paths);
  ~LibraryPreload();
  LibraryPreload(const LibraryPreload&) = delete;
  LibraryPreload& operator=(const LibraryPreload&) = delete;

  // Until every library has been tried; the thread has ended when this returns.
  void wait();
  // "PATH: reason" for each library that could not be loaded, in the order given; complete
  // once wait() has returned.
  std::vector<std::string> failures() const;

 private:
  void load(const std::vector<std::string>& paths);

  mutable std::mutex mutex_;
  std::vector<std::string> failures_;
  std::thread thread_;
};

}  // namespace veranto::linuxos
