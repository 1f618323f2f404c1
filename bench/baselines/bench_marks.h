#pragma once

// Marks printed for the bench runner: "mark NAME MS" on stdout, MS being milliseconds on
// CLOCK_MONOTONIC since the origin the runner passes in VERANTO_BENCH_T0 (nanoseconds,
// taken just before it executes the program). Without VERANTO_BENCH_T0 nothing is printed.
//
//   bench::mark("first-frame");

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace bench {

inline double monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The origin in ms, or a negative value when the runner gave none.
inline double originMs() {
  static const double origin = [] {
    const char* text = std::getenv("VERANTO_BENCH_T0");
    if (text == nullptr || *text == '\0') return -1.0;
    return std::strtod(text, nullptr) / 1e6;
  }();
  return origin;
}

inline void mark(const char* name) {
  if (originMs() < 0) return;
  std::printf("mark %s %.1f\n", name, monotonicMs() - originMs());
  std::fflush(stdout);
}

}  // namespace bench
