// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/text_draw.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/gdi/src/glyph_cache.h"
#include "platform/gdi/src/raster_span.h"
#include "platform/gdi/src/surface.h"
#include "platform/gdi/text.h"

namespace kp::gdi {
namespace {

// The surface box drawing may touch: the clip bounds, cut to `clip` (logical) when given.
RECT DrawBox(const DeviceContext& dc, const RECT* clip) {
  RECT box = ClipBox(dc);
  if (!clip) return box;
  const RECT limit = dc.ToSurface(*clip);
  box = {std::max(box.left, limit.left), std::max(box.top, limit.top), std::min(box.right, limit.right),
         std::min(box.bottom, limit.bottom)};
  return box;
}

// Calls `run(x0, x1)` for the parts of row `y` between x0 and x1 that may be drawn.
template <class Run>
void ForEachDrawRun(const DeviceContext& dc, const RECT& box, LONG y, int64_t x0, int64_t x1, Run&& run) {
  if (y < box.top || y >= box.bottom) return;
  const LONG left = ClampCoordinate(std::max<int64_t>(x0, box.left));
  const LONG right = ClampCoordinate(std::min<int64_t>(x1, box.right));
  if (left < right) ForEachClipRun(dc.Clip(), y, left, right, run);
}

void FillSurfaceBox(const DeviceContext& dc, const RECT& area, const RECT& box, uint32_t rgb) {
  const Surface surface = dc.Pixels();
  const uint32_t native = NativeOf(surface, rgb);
  std::vector<uint32_t> row;
  for (LONG y = std::max(area.top, box.top); y < std::min(area.bottom, box.bottom); ++y) {
    ForEachDrawRun(dc, box, y, area.left, area.right, [&](LONG left, LONG right) {
      row.assign(static_cast<size_t>(right - left), native);
      WriteNative(surface, left, y, right - left, row.data());
    });
  }
}

uint8_t Mix(uint32_t ink, uint32_t paper, unsigned shift, unsigned coverage) {
  const unsigned a = (ink >> shift) & 0xFF;
  const unsigned b = (paper >> shift) & 0xFF;
  return static_cast<uint8_t>((a * coverage + b * (255 - coverage) + 127) / 255);
}

uint32_t Blend(uint32_t ink, uint32_t paper, unsigned coverage) {
  if (coverage == 255) return ink;
  return (uint32_t{Mix(ink, paper, 16, coverage)} << 16) | (uint32_t{Mix(ink, paper, 8, coverage)} << 8) |
         Mix(ink, paper, 0, coverage);
}

// Blends `coverage` (one value per pixel from column x on) into row y.
void BlendRow(const DeviceContext& dc, const RECT& box, int64_t y, int64_t x, LONG width, const uint8_t* coverage,
              uint32_t rgb) {
  if (y < box.top || y >= box.bottom) return;
  const Surface surface = dc.Pixels();
  std::vector<uint32_t> row;
  ForEachDrawRun(dc, box, static_cast<LONG>(y), x, x + width, [&](LONG left, LONG right) {
    const LONG count = right - left;
    row.resize(static_cast<size_t>(count));
    ReadNative(surface, left, static_cast<LONG>(y), count, row.data());
    NativeToRgb(surface, row.data(), row.data(), count);
    for (LONG i = 0; i < count; ++i) row[i] = Blend(rgb, row[i], coverage[left - x + i]);
    RgbToNative(surface, row.data(), row.data(), count);
    WriteNative(surface, left, static_cast<LONG>(y), count, row.data());
  });
}

// Blends a glyph mask whose top left pixel lies at surface (x, y).
void BlendMask(const DeviceContext& dc, const RECT& box, const GlyphMask& mask, int64_t x, int64_t y, uint32_t rgb) {
  for (LONG my = 0; my < mask.height; ++my) {
    const uint8_t* coverage = mask.coverage.data() + static_cast<size_t>(my) * static_cast<size_t>(mask.width);
    BlendRow(dc, box, y + my, x, mask.width, coverage, rgb);
  }
}

// Draws a glyph too large to keep as a mask: only its runs inside the box are rendered.
void BlendLargeGlyph(const DeviceContext& dc, const RECT& box, const ResolvedFont& font, const ShapedGlyph& glyph,
                     int64_t origin_x, int64_t origin_y, uint32_t rgb) {
  // The box relative to the glyph origin, y up.
  const RECT clip{ClampCoordinate(box.left - origin_x), ClampCoordinate(origin_y - box.bottom),
                  ClampCoordinate(box.right - origin_x), ClampCoordinate(origin_y - box.top)};
  std::vector<uint8_t> coverage;
  RenderGlyphRuns(font, *glyph.face, glyph.glyph, clip, [&](LONG x, LONG y, LONG length, uint8_t value) {
    coverage.assign(static_cast<size_t>(length), font.mono ? (value >= 128 ? 255 : 0) : value);
    BlendRow(dc, box, origin_y - 1 - y, origin_x + x, length, coverage.data(), rgb);
  });
}

RECT Bar(POINT origin, LONG width, LONG top, LONG height) {
  return {origin.x, origin.y + top, origin.x + width, origin.y + top + height};
}

void DrawLines(const DeviceContext& dc, const ResolvedFont& font, const RECT& box, POINT baseline, LONG width,
               uint32_t rgb) {
  if (font.underline) FillSurfaceBox(dc, Bar(baseline, width, font.underline_offset, font.underline_thickness), box, rgb);
  if (font.strike_out) {
    FillSurfaceBox(dc, Bar(baseline, width, -font.strike_offset, font.strike_thickness), box, rgb);
  }
}

// Moves the glyphs of each cluster to where the caller's advances put it.
void ApplyAdvances(ShapedText& shaped, const INT* dx, size_t step) {
  std::vector<size_t> starts;
  for (const ShapedGlyph& glyph : shaped.glyphs) starts.push_back(glyph.cluster);
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  std::map<size_t, LONG> cluster_width;
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : shaped.advances.size();
    int64_t sum = 0;
    for (size_t c = starts[i]; c < end; ++c) sum += dx[c * step];
    cluster_width[starts[i]] = ClampCoordinate(sum);
  }
  int64_t pen = 0;
  size_t previous = SIZE_MAX;
  LONG shift = 0;
  for (ShapedGlyph& glyph : shaped.glyphs) {
    if (glyph.cluster != previous) {
      shift = ClampCoordinate(pen - glyph.x);
      pen += cluster_width[glyph.cluster];
      previous = glyph.cluster;
    }
    glyph.x += shift;
  }
  int64_t width = 0;
  for (size_t c = 0; c < shaped.advances.size(); ++c) {
    shaped.advances[c] = dx[c * step];
    width += dx[c * step];
  }
  shaped.width = ClampCoordinate(width);
}

// The left end of the text cell and the top of the cell for the DC's text alignment.
POINT CellOrigin(const DcState& state, const TEXTMETRICW& metrics, POINT reference, LONG width) {
  const UINT horizontal = state.text_align & TA_CENTER;
  int64_t left = reference.x;
  if (horizontal == TA_RIGHT) left -= width;
  if (horizontal == TA_CENTER) left -= width / 2;
  const UINT vertical = state.text_align & TA_BASELINE;
  int64_t top = reference.y;
  if (vertical == TA_BASELINE) top -= metrics.tmAscent;
  if (vertical == TA_BOTTOM) top -= metrics.tmHeight;
  return {ClampCoordinate(left), ClampCoordinate(top)};
}

}  // namespace

void FillSolid(DeviceContext& dc, const RECT& rect, const RECT* clip, COLORREF color) {
  FillSurfaceBox(dc, dc.ToSurface(rect), DrawBox(dc, clip), ColorRefToRgb(color));
}

void DrawShapedLine(DeviceContext& dc, const ResolvedFont& font, const ShapedText& shaped, POINT cell,
                    const RECT* clip) {
  const DcState& state = dc.State();
  if (state.bk_mode == OPAQUE) {
    const RECT background{cell.x, cell.y, ClampCoordinate(int64_t{cell.x} + shaped.width),
                          ClampCoordinate(int64_t{cell.y} + font.metrics.tmHeight)};
    FillSolid(dc, background, clip, state.bk_color);
  }
  const RECT box = DrawBox(dc, clip);
  if (EmptyRect(box)) return;
  const uint32_t rgb = ColorRefToRgb(state.text_color);
  const POINT baseline = dc.ToSurface(POINT{cell.x, ClampCoordinate(int64_t{cell.y} + font.metrics.tmAscent)});
  for (const ShapedGlyph& glyph : shaped.glyphs) {
    const RECT bounds = GlyphBounds(font, *glyph.face);
    const int64_t origin_x = int64_t{baseline.x} + glyph.x;
    const int64_t origin_y = int64_t{baseline.y} - glyph.y_offset;
    const bool outside = origin_x + bounds.left >= box.right || origin_x + bounds.right <= box.left ||
                         origin_y - bounds.bottom >= box.bottom || origin_y - bounds.top <= box.top;
    if (outside) continue;
    if (!KeepsMasks(font)) {
      BlendLargeGlyph(dc, box, font, glyph, origin_x, origin_y, rgb);
      continue;
    }
    const auto mask = RenderGlyph(font, *glyph.face, glyph.glyph);
    const int64_t x = origin_x + mask->left;
    const int64_t y = origin_y - mask->top;
    if (x >= box.right || x + mask->width <= box.left || y >= box.bottom || y + mask->height <= box.top) continue;
    BlendMask(dc, box, *mask, x, y, rgb);
  }
  DrawLines(dc, font, box, baseline, shaped.width, rgb);
}

std::pair<LONG, LONG> CharacterColumns(const ShapedText& shaped, size_t index) {
  const auto glyph = std::find_if(shaped.glyphs.begin(), shaped.glyphs.end(),
                                  [&](const ShapedGlyph& g) { return g.cluster == index; });
  if (glyph == shaped.glyphs.end() || index >= shaped.advances.size()) return {0, 0};
  return {glyph->x, glyph->x + shaped.advances[index]};
}

bool ExtTextOut(DeviceContext& dc, POINT reference, UINT options, const RECT* rect, std::wstring_view text,
                const INT* dx) {
  const auto font = SelectedFont(dc);
  if (!font) return false;
  DcState& state = dc.State();
  const bool rtl = (options & ETO_RTLREADING) || (state.text_align & TA_RTLREADING);
  ShapedText shaped = (options & ETO_GLYPH_INDEX) ? LayOutGlyphs(*font, text) : ShapeText(*font, text, rtl);
  if (dx) ApplyAdvances(shaped, dx, (options & ETO_PDY) ? 2 : 1);
  const bool update = state.text_align & TA_UPDATECP;
  if (update) reference = state.current_position;
  const RECT* clip = (options & ETO_CLIPPED) && rect ? rect : nullptr;
  if ((options & ETO_OPAQUE) && rect) FillSolid(dc, *rect, nullptr, state.bk_color);
  const POINT cell = CellOrigin(state, font->metrics, reference, shaped.width);
  DrawShapedLine(dc, *font, shaped, cell, clip);
  if (update) {
    const UINT horizontal = state.text_align & TA_CENTER;
    if (horizontal == TA_LEFT) state.current_position.x = ClampCoordinate(int64_t{reference.x} + shaped.width);
    if (horizontal == TA_RIGHT) state.current_position.x = ClampCoordinate(int64_t{reference.x} - shaped.width);
  }
  return true;
}

}  // namespace kp::gdi
