// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/controls/src/edit_lines.h"

#include <algorithm>

namespace kp::ui {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The lines of one hard line [start, end), wrapped at wrap_width.
void WrapLine(std::wstring_view text, const std::vector<int>& offsets, size_t start, size_t end, int wrap_width,
              std::vector<EditLine>& lines) {
  while (true) {
    if (wrap_width <= 0 || offsets[end] - offsets[start] <= wrap_width) {
      lines.push_back({start, end});
      return;
    }
    size_t fits = start + 1;  // at least one character
    while (fits < end && offsets[fits + 1] - offsets[start] <= wrap_width) ++fits;
    size_t cut = fits;
    for (size_t at = fits; at > start; --at) {
      if (IsBlank(text[at - 1]) || (at < end && IsBlank(text[at]))) {
        cut = at;
        break;
      }
    }
    // Blanks at the cut stay at the end of the line they follow.
    while (cut < end && IsBlank(text[cut])) ++cut;
    if (cut >= end) {
      lines.push_back({start, end});
      return;
    }
    lines.push_back({start, cut});
    start = cut;
  }
}

}  // namespace

std::vector<EditLine> LayOutEditLines(std::wstring_view text, const std::vector<int>& offsets, int wrap_width) {
  std::vector<EditLine> lines;
  size_t start = 0;
  while (true) {
    const size_t end = std::min(text.find_first_of(L"\r\n", start), text.size());
    WrapLine(text, offsets, start, end, wrap_width, lines);
    if (end == text.size()) return lines;
    start = end + ((text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ? 2 : 1);
  }
}

size_t EditLineOf(const std::vector<EditLine>& lines, size_t position) {
  const auto after = std::upper_bound(lines.begin(), lines.end(), position,
                                      [](size_t value, const EditLine& line) { return value < line.start; });
  return after == lines.begin() ? 0 : static_cast<size_t>(after - lines.begin()) - 1;
}

}  // namespace kp::ui
