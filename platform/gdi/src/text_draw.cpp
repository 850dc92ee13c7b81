// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/text_draw.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/gdi/src/coverage_rows.h"
#include "platform/gdi/src/glyph_cache.h"
#include "platform/gdi/src/metafile_recorder.h"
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

// A glyph's mask and the surface pixel of its top left corner.
struct PlacedMask {
  const GlyphMask* mask;
  int64_t x;
  int64_t y;
};

// The buffers of a thread's line drawing, kept from line to line so that drawing a caption
// allocates nothing once they have grown.
struct LineBuffers {
  std::vector<const ShapedGlyph*> drawn;
  std::vector<FaceGlyphIndex> wanted;
  std::vector<std::shared_ptr<const GlyphMask>> masks;
  std::vector<PlacedMask> placed;
  std::vector<CoverageSpan> spans;
};

LineBuffers& ThreadLineBuffers() {
  thread_local LineBuffers buffers;
  return buffers;
}

// Blends coverage masks in one colour into a DC's pixels, for the glyphs of one line.
class GlyphPainter {
 public:
  GlyphPainter(const DeviceContext& dc, const RECT& box, uint32_t rgb)
      : dc_(dc), surface_(dc.Pixels()), box_(box), rgb_(rgb), direct_(surface_.bit_count == 32 && kp::gdi::DefaultLayout(surface_)) {}

  // Blends `coverage` (one value per pixel from column x on) into row y.
  void Row(int64_t y, int64_t x, LONG width, const uint8_t* coverage) {
    if (y < box_.top || y >= box_.bottom) return;
    const auto row_y = static_cast<LONG>(y);
    ForEachDrawRun(dc_, box_, row_y, x, x + width, [&](LONG left, LONG right) {
      const uint8_t* values = coverage + (left - x);
      if (direct_) {
        BlendInPlace(reinterpret_cast<uint32_t*>(surface_.Row(row_y)) + left, right - left, values);
      } else {
        BlendThroughRow(left, row_y, right - left, values);
      }
    });
  }

  // Blends the masks in order. When the box and the clip hold every one of them whole, the
  // line's rows go one at a time, each with the pieces of all the masks that reach it: the
  // pixels are visited along their rows, as they lie in memory, and a pixel that two masks
  // cover still takes the first before the second.
  void Masks(const std::vector<PlacedMask>& placed, std::vector<CoverageSpan>& spans) {
    const bool whole = direct_ && std::all_of(placed.begin(), placed.end(), [&](const PlacedMask& p) {
                         return WhollyDrawn(p.x, p.y, p.mask->width, p.mask->height);
                       });
    if (!whole || placed.empty()) {
      for (const PlacedMask& p : placed) Mask(*p.mask, p.x, p.y);
      return;
    }
    int64_t top = INT64_MAX, bottom = INT64_MIN, left = INT64_MAX, right = INT64_MIN;
    for (const PlacedMask& p : placed) {
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y + p.mask->height);
      left = std::min(left, p.x);
      right = std::max(right, p.x + p.mask->width);
    }
    // Rows are asked for a few ahead of their blending, which then finds them in the cache.
    constexpr int64_t kRowsAhead = 4;
    const auto ask = [&](int64_t y) {
      if (y >= bottom) return;
      const auto* row = reinterpret_cast<const uint32_t*>(surface_.Row(static_cast<LONG>(y)));
      for (int64_t x = left; x < right; x += 16) __builtin_prefetch(row + x, 1);
      __builtin_prefetch(row + right - 1, 1);
    };
    for (int64_t y = top; y < top + kRowsAhead; ++y) ask(y);
    for (int64_t y = top; y < bottom; ++y) {
      ask(y + kRowsAhead);
      spans.clear();
      for (const PlacedMask& p : placed) {
        const GlyphMask& mask = *p.mask;
        if (y < p.y || y >= p.y + mask.height || mask.width == 0) continue;
        spans.push_back({static_cast<int>(p.x), mask.width,
                         mask.coverage.data() + static_cast<size_t>(y - p.y) * static_cast<size_t>(mask.width)});
      }
      BlendCoverageSpans(reinterpret_cast<uint32_t*>(surface_.Row(static_cast<LONG>(y))), spans.data(), spans.size(), rgb_);
    }
  }

  // Blends a glyph mask whose top left pixel lies at surface (x, y).
  void Mask(const GlyphMask& mask, int64_t x, int64_t y) {
    const auto width = static_cast<size_t>(mask.width);
    if (direct_ && WhollyDrawn(x, y, mask.width, mask.height)) {
      // The usual case: the whole mask may be drawn, so no row needs clipping.
      BlendCoverageRows(reinterpret_cast<uint32_t*>(surface_.Row(static_cast<LONG>(y))) + x, surface_.stride / 4,
                        mask.coverage.data(), mask.width, mask.height, rgb_);
      return;
    }
    for (LONG my = 0; my < mask.height; ++my) Row(y + my, x, mask.width, mask.coverage.data() + my * width);
  }

 private:
  // Whether the box and one rectangle of the clip region hold the whole area.
  bool WhollyDrawn(int64_t x, int64_t y, LONG width, LONG height) const {
    const auto inside = [&](const RECT& r) {
      return x >= r.left && y >= r.top && x + width <= r.right && y + height <= r.bottom;
    };
    if (!inside(box_)) return false;
    // Rectangles come in bands from the top; only those reaching below y can hold it.
    const auto& rects = dc_.Clip().Rects();
    auto it = std::partition_point(rects.begin(), rects.end(), [y](const RECT& r) { return r.bottom <= y; });
    for (; it != rects.end() && it->top <= y; ++it) {
      if (inside(*it)) return true;
    }
    return false;
  }

  // 32-bit pixels whose native value is the colour: blended where they lie. The pixels a
  // mask covers lose their alpha byte, as a write of the colour does.
  void BlendInPlace(uint32_t* pixels, LONG count, const uint8_t* coverage) const {
    BlendCoverageRows(pixels, 0, coverage, count, 1, rgb_);
  }

  void BlendThroughRow(LONG left, LONG y, LONG count, const uint8_t* coverage) {
    row_.resize(static_cast<size_t>(count));
    ReadNative(surface_, left, y, count, row_.data());
    NativeToRgb(surface_, row_.data(), row_.data(), count);
    BlendCoverageRows(row_.data(), 0, coverage, count, 1, rgb_);
    RgbToNative(surface_, row_.data(), row_.data(), count);
    WriteNative(surface_, left, y, count, row_.data());
  }

  const DeviceContext& dc_;
  const Surface surface_;
  const RECT box_;
  const uint32_t rgb_;
  const bool direct_;
  std::vector<uint32_t> row_;
};

// Draws a glyph too large to keep as a mask: only its runs inside the box are rendered.
void BlendLargeGlyph(GlyphPainter& painter, const RECT& box, const ResolvedFont& font, const ShapedGlyph& glyph,
                     int64_t origin_x, int64_t origin_y) {
  // The box relative to the glyph origin, y up.
  const RECT clip{ClampCoordinate(box.left - origin_x), ClampCoordinate(origin_y - box.bottom),
                  ClampCoordinate(box.right - origin_x), ClampCoordinate(origin_y - box.top)};
  std::vector<uint8_t> coverage;
  RenderGlyphRuns(font, *glyph.face, glyph.glyph, clip, [&](LONG x, LONG y, LONG length, uint8_t value) {
    coverage.assign(static_cast<size_t>(length), font.mono ? (value >= 128 ? 255 : 0) : value);
    painter.Row(origin_y - 1 - y, origin_x + x, length, coverage.data());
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
  GlyphPainter painter(dc, box, rgb);
  // The glyphs that may reach the box.
  LineBuffers& buffers = ThreadLineBuffers();
  std::vector<const ShapedGlyph*>& drawn = buffers.drawn;
  std::vector<FaceGlyphIndex>& wanted = buffers.wanted;
  drawn.clear();
  wanted.clear();
  const FontFace* bounds_face = nullptr;
  RECT bounds{};
  for (const ShapedGlyph& glyph : shaped.glyphs) {
    if (glyph.face != bounds_face) {
      bounds_face = glyph.face;
      bounds = GlyphBounds(font, *glyph.face);
    }
    const int64_t origin_x = int64_t{baseline.x} + glyph.x;
    const int64_t origin_y = int64_t{baseline.y} - glyph.y_offset;
    const bool outside = origin_x + bounds.left >= box.right || origin_x + bounds.right <= box.left ||
                         origin_y - bounds.bottom >= box.bottom || origin_y - bounds.top <= box.top;
    if (outside) continue;
    drawn.push_back(&glyph);
    wanted.push_back({glyph.face, glyph.glyph});
  }
  const auto origin = [&](const ShapedGlyph& glyph) {
    return std::pair{int64_t{baseline.x} + glyph.x, int64_t{baseline.y} - glyph.y_offset};
  };
  if (!KeepsMasks(font)) {
    for (const ShapedGlyph* glyph : drawn) {
      const auto [origin_x, origin_y] = origin(*glyph);
      BlendLargeGlyph(painter, box, font, *glyph, origin_x, origin_y);
    }
  } else {
    // All masks first, so that the blending runs without taking a lock between glyphs.
    std::vector<std::shared_ptr<const GlyphMask>>& masks = buffers.masks;
    RenderGlyphs(font, wanted, masks);
    std::vector<PlacedMask>& placed = buffers.placed;
    placed.clear();
    for (size_t i = 0; i < drawn.size(); ++i) {
      const GlyphMask& mask = *masks[i];
      const auto [origin_x, origin_y] = origin(*drawn[i]);
      const int64_t x = origin_x + mask.left;
      const int64_t y = origin_y - mask.top;
      if (x >= box.right || x + mask.width <= box.left || y >= box.bottom || y + mask.height <= box.top) continue;
      placed.push_back({&mask, x, y});
    }
    painter.Masks(placed, buffers.spans);
    masks.clear();  // the masks are the cache's to let go
  }
  DrawLines(dc, font, box, baseline, shaped.width, rgb);
}

std::pair<LONG, LONG> CharacterColumns(const ShapedText& shaped, size_t index) {
  const auto glyph = std::find_if(shaped.glyphs.begin(), shaped.glyphs.end(),
                                  [&](const ShapedGlyph& g) { return g.cluster == index; });
  if (glyph == shaped.glyphs.end() || index >= shaped.advances.size()) return {0, 0};
  return {glyph->x, glyph->x + shaped.advances[index]};
}

namespace {

// The text recorded with each character's advance, the caller's or the font's.
bool RecordText(DeviceContext& dc, MetafileRecorder& recorder, const ResolvedFont& font, POINT reference, UINT options,
                const RECT* rect, std::wstring_view text, const INT* dx) {
  if (options & ETO_GLYPH_INDEX) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  TextRun run{reference, options & (ETO_OPAQUE | ETO_CLIPPED), std::nullopt, text, {}};
  if (rect) run.rect = *rect;
  for (size_t i = 0; i < text.size(); ++i) {
    run.advances.push_back(dx ? dx[(options & ETO_PDY) ? 2 * i : i] : CharacterAdvance(font, static_cast<char32_t>(text[i])));
  }
  return recorder.Text(dc, run);
}

}  // namespace

bool ExtTextOut(DeviceContext& dc, POINT reference, UINT options, const RECT* rect, std::wstring_view text,
                const INT* dx) {
  const auto font = SelectedFont(dc);
  if (!font) return false;
  if (MetafileRecorder* recorder = dc.Recorder()) return RecordText(dc, *recorder, *font, reference, options, rect, text, dx);
  DcState& state = dc.State();
  const bool rtl = (options & ETO_RTLREADING) || (state.text_align & TA_RTLREADING);
  std::shared_ptr<const ShapedText> kept = (options & ETO_GLYPH_INDEX) ? nullptr : ShapeText(*font, text, rtl);
  // Glyph indexes and the caller's advances change a shaped text of its own.
  std::optional<ShapedText> own;
  if (!kept) own = LayOutGlyphs(*font, text);
  if (dx) {
    if (!own) own = *kept;
    ApplyAdvances(*own, dx, (options & ETO_PDY) ? 2 : 1);
  }
  const ShapedText& shaped = own ? *own : *kept;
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
