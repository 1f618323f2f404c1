/*
 * Text sizes come from arithmetic on character counts, and view layout is delegated to the frame
 * layout. layoutIfNeeded() adds a memory of passes that changed nothing, keyed by top view, frame
 * and safe area, and valid only while the global view change count stands still.
 */
#include "backends/sim/sim_toolkit.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "ui/frame_layout.h"

namespace veranto::sim {
namespace {
std::size_t codePoints(std::string_view text) {
  std::size_t count = 0;
  // UTF-8 continuation bytes have the top bits 10 and are skipped, so a two-byte "é" counts once.
  for (unsigned char c : text)
    count += (c & 0xC0) != 0x80 ? 1 : 0;
  return count;
}
}  // namespace

ui::Size SimToolkit::measureText(const ui::TextMeasureRequest& request) const {
  const double charWidth = request.font.size * kCharacterWidthPerPoint + request.kern;
  const double lineHeight = request.font.size * kLineHeightPerPoint;
  double widest = 0;
  std::size_t lines = 0;
  std::string_view rest(request.text);
  while (true) {
    auto feed = rest.find('\n');
    double width = static_cast<double>(codePoints(rest.substr(0, feed))) * charWidth;
    std::size_t paragraphLines = 1;
    if (request.maxWidth > 0 && width > request.maxWidth) {
      // Ten characters at size 10 without kerning are 50 wide; in a space of 30 they take ceil(50
      // / 30) = 2 lines and report width 30.
      paragraphLines = static_cast<std::size_t>(std::ceil(width / request.maxWidth));
      width = request.maxWidth;
    }
    widest = std::max(widest, width);
    lines += paragraphLines;
    // Checked after counting, so empty text still has one line and a trailing line feed adds
    // another.
    if (feed == std::string_view::npos) break;
    rest.remove_prefix(feed + 1);
  }
  if (request.numberOfLines > 0) {
    lines = std::min(lines, static_cast<std::size_t>(request.numberOfLines));
  }
  double height = static_cast<double>(lines) * lineHeight +
                  static_cast<double>(lines > 0 ? lines - 1 : 0) * request.lineSpacing;
  return {widest, height};
}

void SimToolkit::layoutIfNeeded(ui::View& view) {
  ui::View* top = &view;
  while (top->superview() != nullptr)
    top = top->superview();
  ui::Rect frame = top->frame();
  if (top->window() == nullptr && frame.width() <= 0 && frame.height() <= 0) {
    ui::Size s = fittingSize(*top);
    frame = ui::Rect(frame.x(), frame.y(), s.width, s.height);
  }
  const ui::EdgeInsets safeArea = top->safeAreaInsets();
  const std::uint64_t before = ui::View::changeCount();
  if (before != settledAt_) settled_.clear();
  for (const auto& s : settled_) {
    // An expired entry locks to null and cannot match a new view at the same address.
    if (s.top.lock().get() == top && s.frame == frame && s.safeArea == safeArea) return;
  }
  layout(*top, frame, safeArea);
  // A pass that moved the count is not remembered, so the next call lays out again until a pass
  // changes nothing.
  if (ui::View::changeCount() != before) return;
  settledAt_ = before;
  settled_.push_back({top->weak_from_this(), frame, safeArea});
}

void SimToolkit::layout(ui::View& root, ui::Rect frame, ui::EdgeInsets safeArea) const {
  ui::FrameLayout::layout(root, frame, safeArea);
}

ui::Size SimToolkit::fittingSize(ui::View& view, double maxWidth) const {
  return ui::FrameLayout::fittingSize(view, maxWidth);
}

}  // namespace veranto::sim
