// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/core/src/scrollbar_builtin.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/core/src/scrollbar_builtin_dc.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

// The shortest thumb drawn for a page-sized thumb.
constexpr int kMinThumb = 8;

// Both ends count, so 0 to 99 gives 100 positions. The sum is done in 64 bits because a range near
// the int limits would overflow int.
int64_t RangeSize(const ScrollBarData& data) { return int64_t{data.max} - data.min + 1; }

// The span may be at most 0x7FFFFFFF, so the distance between two positions still fits an int.
bool ValidRange(int min, int max) { return min <= max && int64_t{max} - min < 0x80000000LL; }

// Divides to the nearest integer with halves going up, for a numerator of zero or more: 5 / 2
// becomes (10 + 2) / 4 = 3. A zero denominator gives 0 instead of a division fault.
int64_t Round(int64_t numerator, int64_t denominator) {
  return denominator == 0 ? 0 : (2 * numerator + denominator) / (2 * denominator);
}

// `from` and `to` are distances from the bar's start along its length; across it, the bar's full
// thickness is kept.
RECT Span(const ScrollLayout& layout, int from, int to) {
  RECT r = layout.bar;
  if (layout.vertical) {
    r.top = layout.bar.top + from;
    r.bottom = layout.bar.top + to;
  } else {
    r.left = layout.bar.left + from;
    r.right = layout.bar.left + to;
  }
  return r;
}

// Inverted rectangles count as empty too.
bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// A filled triangle pointing along the bar, in the middle of the button.
void PaintArrowGlyph(HDC dc, const RECT& button, bool vertical, bool first, COLORREF color) {
  const int width = button.right - button.left;
  const int height = button.bottom - button.top;
  const int half = std::max(1, std::min(width, height) / 4);
  const int cx = button.left + width / 2;
  const int cy = button.top + height / 2;
  // The tip lies before the centre for the first arrow and after it for the last, and the base
  // lies equally far on the other side. A 16 by 16 button gives half = 4, so the tip is 3 pixels
  // from the centre and the base spans 8.
  const int tip = first ? -half / 2 - 1 : half / 2 + 1;
  std::array<POINT, 3> points{};
  if (vertical) {
    points = {{{cx, cy + tip}, {cx - half, cy - tip}, {cx + half, cy - tip}}};
  } else {
    points = {{{cx + tip, cy}, {cx - tip, cy - half}, {cx - tip, cy + half}}};
  }
  const OwnedObject<HBRUSH> brush(CreateSolidBrush(color));
  const OwnedObject<HPEN> pen(CreatePen(PS_SOLID, 1, color));
  // The selections are declared after the brush and pen, so they are destroyed first, while both
  // objects still exist.
  const Selection brush_selection(dc, brush.Get());
  const Selection pen_selection(dc, pen.Get());
  Polygon(dc, points.data(), static_cast<int>(points.size()));
}

void PaintButton(HDC dc, RECT rect, bool pressed) {
  FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &rect, pressed ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT | (pressed ? BF_FLAT : 0));
}

void PaintArrow(HDC dc, const ScrollLayout& layout, ScrollPart part, bool enabled, bool pressed) {
  const RECT rect = layout.PartRect(part);
  if (IsEmpty(rect)) return;
  PaintButton(dc, rect, pressed);
  RECT glyph = rect;
  // The glyph moves one pixel right and down with a pressed button.
  if (pressed) OffsetRect(&glyph, 1, 1);
  PaintArrowGlyph(dc, glyph, layout.vertical, part == ScrollPart::kFirstArrow,
                  GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

void PaintTrack(HDC dc, const ScrollLayout& layout, ScrollPart part, bool pressed) {
  const RECT rect = layout.PartRect(part);
  if (!IsEmpty(rect)) FillRect(dc, &rect, GetSysColorBrush(pressed ? COLOR_3DDKSHADOW : COLOR_SCROLLBAR));
}

}  // namespace

// The last position that still shows a full page: 0 to 99 with a page of 10 ends at 90. Pages of 0
// and 1 both end at max, and the result never falls below min.
int MaxScrollPos(const ScrollBarData& data) {
  const int64_t last = int64_t{data.max} - std::max<int64_t>(int64_t{data.page} - 1, 0);
  return static_cast<int>(std::max<int64_t>(last, data.min));
}

// False when the page covers the whole range or the range has a single position.
bool CanScroll(const ScrollBarData& data) { return MaxScrollPos(data) > data.min; }

// Stores the fields named in the mask, then fits page and position to the result even if the mask
// left them out, so a smaller range pulls the old position in. An invalid range becomes 0 to 0.
// Returns the position actually kept: asking for 95 in 0 to 99 with a page of 10 gives 90.
int ApplyScrollInfo(ScrollBarData& data, const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    const bool valid = ValidRange(info.nMin, info.nMax);
    data.min = valid ? info.nMin : 0;
    data.max = valid ? info.nMax : 0;
  }
  if (info.fMask & SIF_PAGE) data.page = info.nPage;
  if (info.fMask & SIF_POS) data.pos = info.nPos;
  // The page is limited before the position, because MaxScrollPos depends on it.
  data.page = static_cast<UINT>(std::min<int64_t>(data.page, RangeSize(data)));
  data.pos = std::clamp(data.pos, data.min, MaxScrollPos(data));
  return data.pos;
}

void ReadScrollInfo(const ScrollBarData& data, SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    info.nMin = data.min;
    info.nMax = data.max;
  }
  if (info.fMask & SIF_PAGE) info.nPage = data.page;
  if (info.fMask & SIF_POS) info.nPos = data.pos;
  // Outside a drag the tracking position reads as the normal position.
  if (info.fMask & SIF_TRACKPOS) info.nTrackPos = data.tracking ? data.track_pos : data.pos;
}

// thumb_top < thumb_bottom is the sign that a thumb exists. Without one the whole track belongs to
// kPageBefore and kPageAfter is empty; HitTest divides the bar the same way.
RECT ScrollLayout::PartRect(ScrollPart part) const {
  const int length = Length();
  switch (part) {
    case ScrollPart::kFirstArrow: return Span(*this, 0, arrow);
    case ScrollPart::kLastArrow: return Span(*this, length - arrow, length);
    case ScrollPart::kThumb: return thumb_top < thumb_bottom ? Span(*this, thumb_top, thumb_bottom) : RECT{};
    case ScrollPart::kPageBefore:
      return thumb_top < thumb_bottom ? Span(*this, arrow, thumb_top) : Span(*this, arrow, length - arrow);
    case ScrollPart::kPageAfter:
      return thumb_top < thumb_bottom ? Span(*this, thumb_bottom, length - arrow) : RECT{};
    case ScrollPart::kNone: break;
  }
  return {};
}

// Far edges are exclusive. In a bar 134 long with arrows of 17, 0 to 16 is the first arrow and 117
// to 133 the last.
ScrollPart ScrollLayout::HitTest(POINT point) const {
  if (point.x < bar.left || point.x >= bar.right || point.y < bar.top || point.y >= bar.bottom) return ScrollPart::kNone;
  const int along = vertical ? point.y - bar.top : point.x - bar.left;
  if (along < arrow) return ScrollPart::kFirstArrow;
  if (along >= Length() - arrow) return ScrollPart::kLastArrow;
  if (thumb_top >= thumb_bottom) return ScrollPart::kPageBefore;
  if (along < thumb_top) return ScrollPart::kPageBefore;
  return along < thumb_bottom ? ScrollPart::kThumb : ScrollPart::kPageAfter;
}

// Reverses the thumb placement of LayoutScrollBar. With length 134, arrows of 17 and a thumb of
// 10, the travel is 90; for 0 to 199 with a page of 20 the positions span 180, so a thumb top of
// 62 is offset 45 and gives position 90.
int ScrollLayout::PosFromThumb(const ScrollBarData& data, int top) const {
  const int travel = Length() - 2 * arrow - (thumb_bottom - thumb_top);
  if (travel <= 0) return data.min;
  const int offset = std::clamp(top - arrow, 0, travel);
  const int64_t span = int64_t{MaxScrollPos(data)} - data.min;
  return static_cast<int>(data.min + Round(int64_t{offset} * span, travel));
}

ScrollLayout LayoutScrollBar(const RECT& bar, bool vertical, const ScrollBarData& data, bool enabled) {
  ScrollLayout layout;
  layout.bar = bar;
  layout.vertical = vertical;
  const int length = layout.Length();
  const int arrow = GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
  // On a short bar the arrows shrink to half the length each: at length 20 they become 10 and
  // leave no track.
  layout.arrow = std::max(0, std::min(arrow, length / 2));
  const int track = length - 2 * layout.arrow;
  const bool disabled = !enabled || (data.disabled_arrows & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH;
  // Returning here leaves the layout with arrows but no thumb.
  if (disabled || !CanScroll(data)) return layout;
  int thumb = GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  // The thumb takes the page's share of the track, but at least kMinThumb: a page of 10 in 1000
  // positions on a track of 100 would give 1 and becomes 8. A page of 0 keeps the system's thumb
  // size.
  if (data.page > 0) thumb = static_cast<int>(std::max<int64_t>(kMinThumb, int64_t{track} * data.page / RangeSize(data)));
  // A thumb that fills the track could not move, so none is laid out.
  if (thumb >= track) return layout;
  const int shown = data.tracking ? data.track_pos : data.pos;
  const int64_t span = int64_t{MaxScrollPos(data)} - data.min;
  // span is above 0 here because CanScroll held. The clamp keeps the thumb on the track even if
  // track_pos lies outside the range, which ApplyScrollInfo does not limit.
  const int64_t offset = std::clamp<int64_t>(Round((int64_t{shown} - data.min) * (track - thumb), span), 0, track - thumb);
  layout.thumb_top = layout.arrow + static_cast<int>(offset);
  layout.thumb_bottom = layout.thumb_top + thumb;
  return layout;
}

void PaintScrollBar(HDC dc, const ScrollLayout& layout, const ScrollBarData& data, bool enabled, ScrollPart pressed) {
  // Each arrow can be disabled on its own; both turn grey when there is nothing to scroll.
  const bool first_enabled = enabled && CanScroll(data) && !(data.disabled_arrows & ESB_DISABLE_LTUP);
  const bool last_enabled = enabled && CanScroll(data) && !(data.disabled_arrows & ESB_DISABLE_RTDN);
  PaintArrow(dc, layout, ScrollPart::kFirstArrow, first_enabled, pressed == ScrollPart::kFirstArrow);
  PaintArrow(dc, layout, ScrollPart::kLastArrow, last_enabled, pressed == ScrollPart::kLastArrow);
  PaintTrack(dc, layout, ScrollPart::kPageBefore, pressed == ScrollPart::kPageBefore);
  PaintTrack(dc, layout, ScrollPart::kPageAfter, pressed == ScrollPart::kPageAfter);
  const RECT thumb = layout.PartRect(ScrollPart::kThumb);
  if (!IsEmpty(thumb)) PaintButton(dc, thumb, false);
}

// The thumb and kNone have no step request. The vertical codes also serve horizontal bars, since
// SB_LINELEFT and its relatives have the same values.
std::optional<int> ScrollRequestFor(ScrollPart part) {
  switch (part) {
    case ScrollPart::kFirstArrow: return SB_LINEUP;
    case ScrollPart::kLastArrow: return SB_LINEDOWN;
    case ScrollPart::kPageBefore: return SB_PAGEUP;
    case ScrollPart::kPageAfter: return SB_PAGEDOWN;
    default: return std::nullopt;
  }
}

}  // namespace kp::ui
