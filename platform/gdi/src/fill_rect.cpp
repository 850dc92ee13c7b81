// SPDX-License-Identifier: GPL-3.0-or-later
// Rectangles and regions painted with a given brush or inverted, PatBlt, and the dotted
// focus frame. These ignore the DC's mix mode: they copy the brush (or invert) by a fixed
// raster operation.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/gdi/draw.h"
#include "platform/gdi/src/brush.h"
#include "platform/gdi/src/metafile_recorder.h"
#include "platform/gdi/src/raster_span.h"
#include "platform/gdi/src/region.h"
#include "platform/gdi/src/rop3.h"

namespace kp::gdi {
namespace {

// The four one-pixel sides just inside `r`, without overlaps.
std::array<RECT, 4> FrameSides(const RECT& r) {
  // The top and bottom sides take the corners, and the left and right ones start a row in and end
  // a row early. For {0, 0, 4, 3} that gives rows 0 and 2 in full and one pixel each at columns 0
  // and 3 of row 1, ten pixels in all. Counting a corner twice would matter to a caller that
  // inverts, since a second inversion undoes the first.
  return {{{r.left, r.top, r.right, r.top + 1},
           {r.left, r.bottom - 1, r.right, r.bottom},
           {r.left, r.top + 1, r.left + 1, r.bottom - 1},
           {r.right - 1, r.top + 1, r.right, r.bottom - 1}}};
}

// Paints surface rectangles with the selected brush by the ROP3 code `rop`.
void PaintRectsWithSelected(const DeviceContext& dc, std::span<const RECT> rects, DWORD rop) {
  // A true answer ends the work here; the painter is built only otherwise, and then serves all the
  // rectangles.
  if (FillUniformRects(dc, rects, Rop3Index(rop))) return;
  BrushPainter painter(dc, Rop3Index(rop));
  const RECT box = ClipBox(dc);
  for (const RECT& r : rects) RectSpans(r, box, painter);
}

// Paints surface rectangles with the brush `handle` (a brush handle or a system colour
// index + 1) by `rop`.
bool PaintRects(DeviceContext& dc, HBRUSH handle, std::span<const RECT> rects, DWORD rop) {
  // The brush is looked up before the DC is touched, so a bad handle fails with nothing changed.
  // The scope has to live until the painting is done, because PaintRectsWithSelected is given no
  // brush and takes it from the DC.
  const auto brush = BrushFromHandle(handle);
  if (!brush) return false;
  BrushScope scope(dc, handle, brush);
  PaintRectsWithSelected(dc, rects, rop);
  return true;
}

// The region `handle` names, moved into the DC's surface coordinates.
std::optional<Region> SurfaceRegion(const DeviceContext& dc, HRGN handle) {
  // Mapping the point (0, 0) yields the shift from the DC's coordinates to the surface's. It is
  // applied as a plain offset, so the region moves but keeps its size and shape.
  auto region = RegionOf(handle);
  if (!region) return std::nullopt;
  const POINT offset = dc.ToSurface(POINT{0, 0});
  region->Offset(offset.x, offset.y);
  return region;
}

// The pixels of `region` less than `width` columns or `height` rows from its outside.
Region Border(const Region& region, LONG width, LONG height) {
  // Negative sizes become 0 and erode nothing. A shift by the full extent of the bounds already
  // leaves no overlap with the region, so larger sizes would only add rounds to the loops below.
  const RECT bounds = region.Bounds();
  width = std::clamp<LONG>(width, 0, bounds.right - bounds.left);
  height = std::clamp<LONG>(height, 0, bounds.bottom - bounds.top);
  Region core = region;
  // Each shift starts from the original region, not from the shrunken core, so the distances do
  // not add up. Rows and columns are tested separately: a pixel that meets the outside only
  // diagonally stays in the core.
  const auto erode = [&](LONG dx, LONG dy) {
    Region moved = region;
    moved.Offset(dx, dy);
    core = core.Combined(moved, RegionOp::kAnd);
  };
  // Every distance is needed, not just the largest. With width 3 and a one-pixel hole at column 5,
  // a shift by 3 alone would mark columns 2 and 8 but miss 3, 4, 6 and 7.
  for (LONG d = 1; d <= width; ++d) {
    erode(d, 0);
    erode(-d, 0);
  }
  for (LONG d = 1; d <= height; ++d) {
    erode(0, d);
    erode(0, -d);
  }
  // What the core lost is the border. A row covering columns 0 to 9 with width 2 keeps a core of 2
  // to 7, leaving 0, 1, 8 and 9.
  return region.Combined(core, RegionOp::kDiff);
}

bool DrawFocusFrame(const DeviceContext& dc, const RECT& logical) {
  if (EmptyRect(logical)) return true;
  const RECT r = dc.ToSurface(logical);
  const POINT origin = dc.SurfaceOrigin();
  const RECT box = ClipBox(dc);
  const Surface surface = dc.Pixels();
  for (const RECT& side : FrameSides(r)) {
    // Each side is cut to the clip box through the loop bounds, so a side wholly outside runs no
    // iterations.
    for (LONG y = std::max(side.top, box.top); y < std::min(side.bottom, box.bottom); ++y) {
      // Taking the origin off ties the dots to the DC rather than to the rectangle or the surface.
      // Drawing the same frame again therefore inverts the same pixels and removes it. Comparing
      // the remainder with 0 also holds for negative sums, where an odd one gives -1.
      for (LONG x = std::max(side.left, box.left); x < std::min(side.right, box.right); ++x) {
        // Every other pixel, counted in device coordinates.
        if (((x - origin.x) + (y - origin.y)) % 2 == 0) PatternSpan(dc, surface, y, x, x + 1, kDstInvert);
      }
    }
  }
  return true;
}

}  // namespace
}  // namespace kp::gdi

using kp::gdi::DeviceContext;
using kp::gdi::DrawOnDC;

extern "C" KPLATFORM_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  const auto record = [&](DeviceContext& context, kp::gdi::MetafileRecorder& recorder) {
    if (!rect) return false;
    if (kp::gdi::EmptyRect(*rect)) return true;
    // The recorder gets the logical rectangle, while the drawing path below converts it to the
    // surface first. `fill` stays in scope to hold the brush while its raw pointer is in use.
    const auto fill = kp::gdi::BrushFromHandle(brush);
    return fill && recorder.Pattern(context, *rect, kp::gdi::kPatCopy, fill.get());
  };
  return kp::gdi::RecordOrDraw(dc, record, [&](DeviceContext& context) {
    if (!rect) return false;
    // An empty rectangle succeeds before the brush is looked at, here as in the recording path, so
    // the two answer alike.
    if (kp::gdi::EmptyRect(*rect)) return true;
    const RECT r = context.ToSurface(*rect);
    return kp::gdi::PaintRects(context, brush, std::span<const RECT>(&r, 1), kp::gdi::kPatCopy);
  });
}

extern "C" KPLATFORM_API int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  return DrawOnDC(dc, [&](DeviceContext& context) {
    if (!rect) return false;
    if (kp::gdi::EmptyRect(*rect)) return true;
    // The array of sides is a temporary that lives until PaintRects returns, long enough for the
    // span over it.
    return kp::gdi::PaintRects(context, brush, kp::gdi::FrameSides(context.ToSurface(*rect)), kp::gdi::kPatCopy);
  });
}

extern "C" KPLATFORM_API BOOL InvertRect(HDC dc, const RECT* rect) {
  return DrawOnDC(dc, [&](DeviceContext& context) {
    if (!rect) return false;
    if (kp::gdi::EmptyRect(*rect)) return true;
    const RECT r = context.ToSurface(*rect);
    kp::gdi::PaintRectsWithSelected(context, std::span<const RECT>(&r, 1), kp::gdi::kDstInvert);
    return true;
  });
}

extern "C" KPLATFORM_API BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  return DrawOnDC(dc, [&](DeviceContext& context) {
    const auto area = kp::gdi::SurfaceRegion(context, region);
    return area && kp::gdi::PaintRects(context, brush, area->Rects(), kp::gdi::kPatCopy);
  });
}

extern "C" KPLATFORM_API BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
  return DrawOnDC(dc, [&](DeviceContext& context) {
    const auto area = kp::gdi::SurfaceRegion(context, region);
    if (!area) return false;
    // The border is worked out after the move to the surface, so `width` and `height` count
    // surface pixels. If both are zero or less the border is empty and nothing is painted.
    const kp::gdi::Region border = kp::gdi::Border(*area, width, height);
    return kp::gdi::PaintRects(context, brush, border.Rects(), kp::gdi::kPatCopy);
  });
}

extern "C" KPLATFORM_API BOOL PaintRgn(HDC dc, HRGN region) {
  return DrawOnDC(dc, [&](DeviceContext& context) {
    const auto area = kp::gdi::SurfaceRegion(context, region);
    if (!area) return false;
    // Here the DC's mix mode does count. A ROP3 code carries its index in bits 16 to 23, hence the
    // shift: index 0xF0 becomes 0x00F00000.
    const DWORD rop = DWORD{kp::gdi::Rop2ToRop3(context.State().rop2)} << 16;
    kp::gdi::PaintRectsWithSelected(context, area->Rects(), rop);
    return true;
  });
}

extern "C" KPLATFORM_API BOOL InvertRgn(HDC dc, HRGN region) {
  return DrawOnDC(dc, [&](DeviceContext& context) {
    const auto area = kp::gdi::SurfaceRegion(context, region);
    if (!area) return false;
    kp::gdi::PaintRectsWithSelected(context, area->Rects(), kp::gdi::kDstInvert);
    return true;
  });
}

extern "C" KPLATFORM_API BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  // There is no source bitmap here, so an operation that reads one, such as SRCCOPY, is refused
  // before anything is recorded or drawn.
  if (kp::gdi::Rop3UsesSource(kp::gdi::Rop3Index(rop))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECT logical{x, y, kp::gdi::ShiftClamped(x, width), kp::gdi::ShiftClamped(y, height)};
  const auto record = [&](DeviceContext& context, kp::gdi::MetafileRecorder& recorder) {
    // No brush is passed, in contrast to FillRect: the operation goes with the brush selected in
    // the DC, as in the drawing path.
    return recorder.Pattern(context, logical, rop, nullptr);
  };
  return kp::gdi::RecordOrDraw(dc, record, [&](DeviceContext& context) {
    const RECT r = context.ToSurface(logical);  // corners ordered: negative sizes draw leftwards or upwards
    kp::gdi::PaintRectsWithSelected(context, std::span<const RECT>(&r, 1), rop);
    return true;
  });
}

extern "C" KPLATFORM_API BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  return DrawOnDC(dc, [&](DeviceContext& context) { return rect && kp::gdi::DrawFocusFrame(context, *rect); });
}
