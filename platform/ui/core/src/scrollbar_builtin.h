// SPDX-License-Identifier: GPL-3.0-or-later
// The data, layout and drawing of one scroll bar, shared by the built-in bars of windows
// and by the scroll bar control.
#pragma once

#include <optional>

#include "platform/ui/scroll.h"
#include "platform/win/types.h"

namespace kp::ui {

struct ScrollBarData {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int track_pos = 0;
  bool tracking = false;  // the thumb is being dragged: track_pos is live
  UINT disabled_arrows = ESB_ENABLE_BOTH;  // ESB_DISABLE_* bits
};

// A held arrow or page area repeats its request after the first delay, then at the rate.
constexpr UINT kScrollFirstRepeatDelayMs = 300;
constexpr UINT kScrollRepeatDelayMs = 50;

// The parts of a bar, in the order of SCROLLBARINFO::rgstate from index 1.
enum class ScrollPart { kNone = 0, kFirstArrow = 1, kPageBefore = 2, kThumb = 3, kPageAfter = 4, kLastArrow = 5 };

// The largest position: max - max(page - 1, 0), never below min.
int MaxScrollPos(const ScrollBarData& data);
// Whether there is anything to scroll: the page does not cover the whole range.
bool CanScroll(const ScrollBarData& data);
// Applies the fields that info.fMask names with the clamping rules and answers the position.
int ApplyScrollInfo(ScrollBarData& data, const SCROLLINFO& info);
// Fills the fields that info.fMask names.
void ReadScrollInfo(const ScrollBarData& data, SCROLLINFO& info);

// Where the parts of a bar lie, along the bar (0 at its top or left edge).
struct ScrollLayout {
  RECT bar{};         // in the coordinates the layout was made in
  bool vertical = true;
  int arrow = 0;      // the length of each arrow button
  int thumb_top = 0;  // thumb_top == thumb_bottom: no thumb
  int thumb_bottom = 0;

  int Length() const { return vertical ? bar.bottom - bar.top : bar.right - bar.left; }
  // The rectangle of a part (empty for kNone or a missing thumb).
  RECT PartRect(ScrollPart part) const;
  // The part under a point in the layout's coordinates; kNone outside the bar.
  ScrollPart HitTest(POINT point) const;
  // The position that puts the thumb's top at `thumb_top` along the bar.
  int PosFromThumb(const ScrollBarData& data, int thumb_top) const;
};

// The layout of a bar in `bar`. A disabled bar or one with nothing to scroll has no thumb.
ScrollLayout LayoutScrollBar(const RECT& bar, bool vertical, const ScrollBarData& data, bool enabled);

// Draws the bar in the classic look: arrow buttons, the track and the thumb; `pressed` is
// drawn pushed in.
void PaintScrollBar(HDC dc, const ScrollLayout& layout, const ScrollBarData& data, bool enabled, ScrollPart pressed);

// The request a press on a part sends (SB_LINEUP ...), or nothing for the thumb and kNone.
std::optional<int> ScrollRequestFor(ScrollPart part);

}  // namespace kp::ui
