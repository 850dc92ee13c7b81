// SPDX-License-Identifier: GPL-3.0-or-later
// The progress bar: a range, a position kept inside it and a step, shown as a sunken frame
// filled from the left (from the bottom with PBS_VERTICAL) in proportion to the position,
// as one bar with PBS_SMOOTH and as separate blocks otherwise. It takes no input.
#include "platform/ui/progress.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/controls/src/progress_control_class.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

constexpr int kBlockGap = 2;

struct ProgressState {
  int low = 0;
  int high = 100;
  int position = 0;
  int step = 10;
  COLORREF bar_color = CLR_DEFAULT;
  COLORREF background_color = CLR_DEFAULT;
};

// A range may be given upside down; the position stays between its two ends either way.
int ClampToRange(const ProgressState& state, int64_t position) {
  const int64_t lowest = std::min(state.low, state.high);
  const int64_t highest = std::max(state.low, state.high);
  return static_cast<int>(std::clamp(position, lowest, highest));
}

// A step past either end starts over from the other end, keeping what went past it.
int WrapIntoRange(const ProgressState& state, int64_t position) {
  const int64_t lowest = std::min(state.low, state.high);
  const int64_t highest = std::max(state.low, state.high);
  const int64_t span = highest - lowest;
  if (span == 0) return static_cast<int>(lowest);
  if (position > highest) return static_cast<int>(lowest + (position - highest) % span);
  if (position < lowest) return static_cast<int>(highest - (lowest - position) % span);
  return static_cast<int>(position);
}

LRESULT PackedRange(int low, int high) { return MAKELONG(static_cast<WORD>(low), static_cast<WORD>(high)); }

COLORREF ColorOr(COLORREF color, int system_color) {
  return color == CLR_DEFAULT ? GetSysColor(system_color) : color;
}

// How many of `length` pixels the position fills.
int FilledLength(const ProgressState& state, int length) {
  const int64_t span = static_cast<int64_t>(state.high) - state.low;
  if (span == 0 || length <= 0) return 0;
  const int64_t filled = (static_cast<int64_t>(state.position) - state.low) * length / span;
  return static_cast<int>(std::clamp<int64_t>(filled, 0, length));
}

// The filled part as blocks `block` pixels long with gaps between them; the last block
// is cut at the inner edge.
void FillBlocks(HDC dc, const RECT& inner, int filled, bool vertical, COLORREF color) {
  const int thickness = vertical ? inner.right - inner.left : inner.bottom - inner.top;
  const int block = std::max(1, thickness * 2 / 3);
  for (int start = 0; start < filled; start += block + kBlockGap) {
    const int end = std::min(start + block, vertical ? inner.bottom - inner.top : inner.right - inner.left);
    const RECT piece = vertical ? RECT{inner.left, inner.bottom - end, inner.right, inner.bottom - start}
                                : RECT{inner.left + start, inner.top, inner.left + end, inner.bottom};
    FillColor(dc, piece, color);
  }
}

void PaintProgress(HWND hwnd, const ProgressState& state, HDC dc) {
  RECT inner{};
  GetClientRect(hwnd, &inner);
  DrawEdge(dc, &inner, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  FillColor(dc, inner, ColorOr(state.background_color, COLOR_BTNFACE));
  const DWORD style = WindowStyle(hwnd);
  const bool vertical = (style & PBS_VERTICAL) != 0;
  const int filled = FilledLength(state, vertical ? inner.bottom - inner.top : inner.right - inner.left);
  if (filled <= 0) return;
  const COLORREF bar = ColorOr(state.bar_color, COLOR_HIGHLIGHT);
  if (!(style & PBS_SMOOTH)) {
    FillBlocks(dc, inner, filled, vertical, bar);
    return;
  }
  RECT part = inner;
  if (vertical) {
    part.top = inner.bottom - filled;
  } else {
    part.right = inner.left + filled;
  }
  FillColor(dc, part, bar);
}

// Sets the position and repaints; answers the previous position.
LRESULT MoveTo(HWND hwnd, ProgressState& state, int position) {
  const int previous = state.position;
  state.position = position;
  if (position != previous) InvalidateRect(hwnd, nullptr, FALSE);
  return previous;
}

// Sets the range, keeps the position inside it and repaints; answers the previous range
// as two 16-bit words.
LRESULT SetRange(HWND hwnd, ProgressState& state, int low, int high) {
  const LRESULT previous = PackedRange(state.low, state.high);
  state.low = low;
  state.high = high;
  state.position = ClampToRange(state, state.position);
  InvalidateRect(hwnd, nullptr, FALSE);
  return previous;
}

LRESULT GetRange(const ProgressState& state, WPARAM want_low, LPARAM range) {
  if (range) *reinterpret_cast<PBRANGE*>(range) = PBRANGE{state.low, state.high};
  return want_low ? state.low : state.high;
}

LRESULT SetColor(HWND hwnd, COLORREF& color, LPARAM value) {
  const COLORREF previous = color;
  color = static_cast<COLORREF>(value);
  InvalidateRect(hwnd, nullptr, FALSE);
  return static_cast<LRESULT>(previous);
}

LRESULT HandleProgress(HWND hwnd, ProgressState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintClient(hwnd, [&](HDC dc) { PaintProgress(hwnd, state, dc); });
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case PBM_SETRANGE:
      return SetRange(hwnd, state, LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32:
      return SetRange(hwnd, state, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
      return GetRange(state, wParam, lParam);
    case PBM_SETPOS:
      return MoveTo(hwnd, state, ClampToRange(state, static_cast<int>(wParam)));
    case PBM_DELTAPOS:
      return MoveTo(hwnd, state, ClampToRange(state, int64_t{state.position} + static_cast<int>(wParam)));
    case PBM_GETPOS:
      return state.position;
    case PBM_SETSTEP:
      return std::exchange(state.step, static_cast<int>(wParam));
    case PBM_GETSTEP:
      return state.step;
    case PBM_STEPIT:
      return MoveTo(hwnd, state, WrapIntoRange(state, int64_t{state.position} + state.step));
    case PBM_SETBARCOLOR:
      return SetColor(hwnd, state.bar_color, lParam);
    case PBM_SETBKCOLOR:
      return SetColor(hwnd, state.background_color, lParam);
    case PBM_GETBARCOLOR:
      return static_cast<LRESULT>(state.bar_color);
    case PBM_GETBKCOLOR:
      return static_cast<LRESULT>(state.background_color);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterProgressClass() {
  return RegisterControlClass(PROGRESS_CLASSW, CS_HREDRAW | CS_VREDRAW,
                              &ControlWindowProc<ProgressState, &HandleProgress>);
}

}  // namespace kp::ui
