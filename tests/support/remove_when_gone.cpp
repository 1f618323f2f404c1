// Removes a folder once the processes it was given have ended, then exits:
//
//   veranto-test-remove-when-gone FOLDER N     (a pidfd of each process on descriptors 3..N+2)
//
// A WebKit test program starts it at its end for the folder that WebKit's processes write
// into: those of a web context that lives as long as the test process end only after it,
// so the test process does not wait for them. It waits at most a minute.
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int count = std::atoi(argv[2]);
  if (count < 0 || count > 1024) return 2;
  std::vector<pollfd> alive;
  for (int i = 0; i < count; ++i)
    alive.push_back({3 + i, POLLIN, 0});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!alive.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0 || poll(alive.data(), alive.size(), static_cast<int>(left)) < 0) break;
    // A pidfd is readable once its process has ended (an invalid one reports POLLNVAL).
    std::erase_if(alive, [](const pollfd& p) { return p.revents != 0; });
  }
  std::error_code ignored;
  std::filesystem::remove_all(argv[1], ignored);
  return 0;
}
