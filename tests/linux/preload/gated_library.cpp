// A shared library for the preload tests whose loading takes as long as the test wants:
// its constructor writes 'S' to the descriptor in $VERANTO_TEST_REPORT_FD, holds the load
// until the descriptor in $VERANTO_TEST_GATE_FD becomes readable (at most 10 s), then
// writes 'G' when the gate opened or 'T' when the wait ran out. Without them it loads at once.
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

namespace {
int descriptor(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::atoi(text) : -1;
}

__attribute__((constructor)) void holdTheLoad() {
  const int report = descriptor("VERANTO_TEST_REPORT_FD");
  const int gate = descriptor("VERANTO_TEST_GATE_FD");
  if (report < 0 || gate < 0) return;
  if (write(report, "S", 1) != 1) return;
  pollfd wait{gate, POLLIN, 0};
  const bool opened = poll(&wait, 1, 10000) == 1;
  if (write(report, opened ? "G" : "T", 1) != 1) return;
}
}  // namespace
