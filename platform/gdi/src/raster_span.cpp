// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/raster_span.h"

#include <algorithm>

#include "platform/gdi/src/brush.h"
#include "platform/gdi/src/rop3.h"

namespace kp::gdi {

// Carries horizontal runs from shape rasterisers to the DC's pixels, through sinks that merge,
// clip or paint them. The painters work out in their constructors how their colour or brush
// combines with the surface, so each run costs little; they must be built after the DC's brush,
// modes and clip are set. Rectangles of one plain colour can skip the sinks and be filled
// directly, and a scope object swaps the DC's brush for a while.
void SpanUnion::Flush(SpanSink& out) const {
  for (const auto& [y, runs] : rows_) {
    // Sorting a copy leaves the collected rows as they were, so flushing again hands on the same
    // runs.
    auto sorted = runs;
    std::sort(sorted.begin(), sorted.end());
    auto run = sorted.begin();
    while (run != sorted.end()) {
      LONG x0 = run->first;
      LONG x1 = run->second;
      // Sorted by start, a run that overlaps or just touches the current one extends it: [2, 5),
      // [4, 9) and [9, 12) come out as the single run [2, 12). The max keeps the end when a later
      // run lies wholly inside.
      for (++run; run != sorted.end() && run->first <= x1; ++run) x1 = std::max(x1, run->second);
      if (x0 < x1) out.Span(y, x0, x1);
    }
  }
}

void SpanClipper::Span(LONG y, LONG x0, LONG x1) {
  if (y < box_.top || y >= box_.bottom) return;
  const LONG left = std::max(x0, box_.left);
  const LONG right = std::min(x1, box_.right);
  if (left < right) out_.Span(y, left, right);
}

BrushPainter::BrushPainter(const DeviceContext& dc, uint8_t rop_index)
    : BrushPainter(dc, Rop3UsesPattern(rop_index) ? dc.Brush() : nullptr, rop_index) {}

BrushPainter::BrushPainter(const DeviceContext& dc, std::shared_ptr<BrushBase> brush, uint8_t rop_index)
    : dc_(dc), surface_(dc.Pixels()), rop_(DWORD{rop_index} << 16) {
  // For a ROP that ignores the pattern the brush stays null, even if the caller passed one.
  if (Rop3UsesPattern(rop_index)) brush_ = std::move(brush);
  mix_ = UniformMix(dc, surface_, brush_.get(), rop_index);
  if (const auto& rects = dc.Clip().Rects(); rects.size() == 1) one_clip_rect_ = rects[0];
  // Past this point the background is TRANSPARENT and no single mix was found. The cast then
  // leaves lines_only_ null for any brush but a hatch, and Span paints those runs whole.
  if (mix_ || dc.State().bk_mode != TRANSPARENT) return;
  lines_only_ = std::dynamic_pointer_cast<const HatchBrush>(brush_);
  origin_ = BrushOrigin(dc);
}

void BrushPainter::Span(LONG y, LONG x0, LONG x1) {
  if (mix_ && one_clip_rect_) {
    // The clip is that rectangle alone: the run is cut to it without looking the clip up.
    const RECT& clip = *one_clip_rect_;
    const LONG left = std::max(x0, clip.left), right = std::min(x1, clip.right);
    if (y >= clip.top && y < clip.bottom && left < right) MixNative(surface_, left, y, right - left, *mix_);
    return;
  }
  if (mix_) {
    MixSpan(dc_, surface_, y, x0, x1, *mix_);
    return;
  }
  if (!lines_only_) {
    PatternSpan(dc_, surface_, brush_.get(), y, x0, x1, rop_);
    return;
  }
  // The run is split into stretches on the hatch lines: if only columns 3 and 4 of [0, 8) are on a
  // line, just [3, 5) is painted.
  LONG x = x0;
  while (x < x1) {
    while (x < x1 && !lines_only_->OnLine(origin_, x, y)) ++x;
    const LONG start = x;
    while (x < x1 && lines_only_->OnLine(origin_, x, y)) ++x;
    if (start < x) PatternSpan(dc_, surface_, brush_.get(), y, start, x, rop_);
  }
}

ColorPainter::ColorPainter(const DeviceContext& dc, uint32_t rgb)
    : dc_(dc),
      surface_(dc.Pixels()),
      mix_(MixOfConstant(surface_, Rop2ToRop3(dc.State().rop2), NativeOf(surface_, rgb))),
      one_clip_rect_(dc.Clip().Rects().size() == 1) {}

void ColorPainter::Span(LONG y, LONG x0, LONG x1) { MixSpan(dc_, surface_, y, x0, x1, mix_); }

RECT ClipBox(const DeviceContext& dc) { return dc.Clip().Bounds(); }

void RectSpans(const RECT& rect, const RECT& box, SpanSink& out) {
  SpanClipper clipper(box, out);
  // Rows are limited here so that a rectangle far taller than the box costs no extra steps; the
  // clipper cuts the columns.
  const LONG first = std::max(rect.top, box.top);
  const LONG end = std::min(rect.bottom, box.bottom);
  if (rect.left >= rect.right) return;
  for (LONG y = first; y < end; ++y) clipper.Span(y, rect.left, rect.right);
}

bool FillUniformRects(const DeviceContext& dc, std::span<const RECT> rects, uint8_t rop_index) {
  constexpr uint8_t kPatternCopy = 0xF0;
  const Surface surface = dc.Pixels();
  if (rop_index != kPatternCopy || !FillsNatively(surface)) return false;
  const auto brush = dc.Brush();
  if (!brush || brush->Hollow() || !brush->Uniform()) return false;
  uint32_t colour = 0;
  // One pixel is enough to learn the colour, because Uniform() was checked above.
  brush->PatternRow(dc.State(), POINT{}, 0, 0, 1, &colour);  // the same everywhere
  const uint32_t native = NativeOf(surface, colour);
  const std::vector<RECT>& clip = dc.Clip().Rects();
  for (const RECT& r : rects) {
    // The binary search needs the clip rectangles ordered from top to bottom. With bands [0, 10)
    // and [10, 20) and r.top = 10, the first band is skipped because its bottom is exclusive.
    auto it = std::partition_point(clip.begin(), clip.end(), [&](const RECT& c) { return c.bottom <= r.top; });
    for (; it != clip.end() && it->top < r.bottom; ++it) {
      const LONG left = std::max(r.left, it->left), right = std::min(r.right, it->right);
      if (left >= right) continue;
      for (LONG y = std::max(r.top, it->top); y < std::min(r.bottom, it->bottom); ++y) {
        FillNative(surface, left, y, right - left, native);
      }
    }
  }
  return true;
}

// The old selection is copied into saved_ before the body overwrites the slot. Nested scopes on
// one DC must end in reverse order, or the wrong brush comes back.
BrushScope::BrushScope(DeviceContext& dc, HGDIOBJ handle, std::shared_ptr<Object> brush)
    : dc_(dc), saved_(dc.State().selected[static_cast<size_t>(Slot::kBrush)]) {
  dc.State().selected[static_cast<size_t>(Slot::kBrush)] = SelectedObject{handle, std::move(brush)};
}

BrushScope::~BrushScope() { dc_.State().selected[static_cast<size_t>(Slot::kBrush)] = std::move(saved_); }

}  // namespace kp::gdi
