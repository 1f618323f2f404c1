#pragma once

// Timing marks for scripts/bench, printed only when the bench runner starts the app with
// VERANTO_BENCH_T0 (CLOCK_MONOTONIC nanoseconds taken just before it executed the app):
// "mark NAME MS" lines on stdout, MS in milliseconds since then.
//
//   first-frame        the window's first frame is painted (the splash screen)
//   splash-handover    when the splash hands over: it appeared + its 2.5 s (times the
//                      app's time scale)
//   screen-NAME        the window starts showing the screen NAME (the cross-fade begins)
//   store-content      the storefront page's first content is on screen: painted, as the
//                      demo store's pages report it to the message handler
//                      "verantoBenchContent", and the store screen on (for a page painted
//                      beneath the splash, the first frame after the store came on)
//
// Nothing here runs (no handler, no signal) without VERANTO_BENCH_T0.

namespace veranto::gtk {
class DesktopApp;
}

namespace veranto::benchmarks {

// Connects the marks to the app before it runs; does nothing without VERANTO_BENCH_T0.
void installBenchMarks(gtk::DesktopApp& app);

}  // namespace veranto::benchmarks
