// SPDX-License-Identifier: GPL-3.0-or-later
// The exported transfers between device contexts and the single-pixel functions.
#include "platform/gdi/blit.h"

#include <cstring>

#include "platform/gdi/src/blit.h"
#include "platform/gdi/src/metafile_recorder.h"
#include "platform/gdi/src/rop3.h"

using kp::gdi::AxisMap;
using kp::gdi::BlitSource;
using kp::gdi::DeviceContext;
using kp::gdi::Extent;
using kp::gdi::Surface;
using kp::gdi::WithDC;

namespace {

// The source side of a transfer between DCs: its pixels in surface coordinates. A source
// on the destination's own bitmap is copied first, so overlapping rectangles read the
// pixels as they were before the transfer, unless the transfer may move them in place.
class DcSource {
 public:
  // Members initialise in declaration order, so `both_` holds the two bitmaps before `surface_`
  // reads the source's pixels. The body then chooses between three cases: a view of another
  // bitmap, a view of the shared bitmap for an in-place move, or a private copy.
  DcSource(const DeviceContext& source, const DeviceContext& dest, int x, int y, bool may_move_in_place = false)
      : both_(source.Bitmap()->Lock(), dest.Bitmap()->Lock()), surface_(source.Pixels()), origin_(source.ToSurface(POINT{x, y})), bk_(source.State().bk_color) {
    if (source.Bitmap() != dest.Bitmap()) return;
    // Below 8 bits several pixels share a byte, so those depths take the copy even when the caller
    // allows a move in place.
    in_place_ = may_move_in_place && surface_.bit_count >= 8;
    if (in_place_) return;
    // The stride may be negative, so its magnitude gives the bytes of a row.
    const size_t row_bytes = static_cast<size_t>(surface_.stride < 0 ? -surface_.stride : surface_.stride);
    copy_.resize(row_bytes * static_cast<size_t>(surface_.height));
    // Rows are copied one by one through `Row`, which puts them in the copy in index order
    // whatever the sign of the stride. With a stride of -12 and 3 rows the copy has 36 bytes, row
    // 2 begins at byte 24 and the new stride is 12.
    for (LONG row = 0; row < surface_.height; ++row) {
      std::memcpy(copy_.data() + row_bytes * static_cast<size_t>(row), surface_.Row(row), row_bytes);
    }
    // From here `surface_` points into `copy_`, while its size, depth and masks stay those of the
    // source. Surfaces handed out are therefore usable only while this object lives.
    surface_.bits = copy_.data();
    surface_.stride = static_cast<ptrdiff_t>(row_bytes);
  }

  const Surface& Pixels() const { return surface_; }
  BlitSource Source() const { return BlitSource{surface_, bk_, in_place_}; }
  // Only the origin went through the source DC's mapping; the size is passed on as given, sign
  // included.
  Extent X(int size) const { return Extent{origin_.x, size}; }
  Extent Y(int size) const { return Extent{origin_.y, size}; }

 private:
  // Declared first so that it is also destroyed last: the hold covers the whole life of
  // `surface_`.
  kp::gdi::SurfacePairHold both_;  // the destination's pixels are taken after the source's
  Surface surface_;
  std::vector<BYTE> copy_;
  POINT origin_;
  COLORREF bk_;
  bool in_place_ = false;
};

// Shared path of BitBlt and StretchBlt. It maps the destination rectangle to the surface, resolves
// the source only if the raster operation reads one, and leaves the pixel work to `Transfer`.
BOOL StretchBetween(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
                    int source_width, int source_height, DWORD rop, bool stretch) {
  return WithDC(dest, FALSE, [&](DeviceContext& dc) -> BOOL {
    if (kp::gdi::RefusesDrawing(dc)) return FALSE;
    const auto [at, size] = dc.ToSurfaceExtent(POINT{x, y}, width, height);
    // The parameters are overwritten with surface extents, so the later comparison with the source
    // size sees the mapped destination size.
    width = size.cx;
    height = size.cy;
    const int mode = stretch ? dc.State().stretch_mode : COLORONCOLOR;
    // An operation such as BLACKNESS reads no source, so `source` is not looked up and may be
    // null.
    if (!kp::gdi::Rop3UsesSource(kp::gdi::Rop3Index(rop))) {
      return kp::gdi::Transfer(dc, {at.x, width}, {at.y, height}, nullptr, {}, {}, rop, mode) ? TRUE : FALSE;
    }
    const auto src_dc = kp::gdi::LookupDC(source);
    if (!src_dc) return FALSE;
    // Only a plain copy at equal size, without mirroring, may move in place. Scaling 100 pixels to
    // 200 on one bitmap, for example, could read pixels that were already overwritten, so it needs
    // the copy.
    const bool unscaled_copy = rop == SRCCOPY && width >= 0 && height >= 0 && width == source_width &&
                               height == source_height;
    // Has to outlive the `Transfer` call, because `blit_source` may refer to the copy it owns.
    const DcSource src(*src_dc, dc, source_x, source_y, unscaled_copy);
    const BlitSource blit_source = src.Source();
    const bool done = kp::gdi::Transfer(dc, {at.x, width}, {at.y, height}, &blit_source, src.X(source_width),
                                        src.Y(source_height), rop, mode);
    return done ? TRUE : FALSE;
  });
}

// Sets the error and yields false in one expression, so that callers returning BOOL can write
// `return Fail()`.
bool Fail() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// A transfer's rectangles with positive extents, in surface coordinates.
struct Rects {
  Extent dest_x;
  Extent dest_y;
  Extent source_x;
  Extent source_y;
};

// The end is exclusive and summed in 64 bits, so a large start plus size can't wrap. For a limit
// of 100, start 90 with size 10 passes and start 91 fails.
bool Inside(Extent extent, LONG limit) {
  return extent.start >= 0 && int64_t{extent.start} + extent.size <= limit;
}

// Extents that only touch don't overlap: 0..10 and 10..15 fail the second test, since 10 < 10 is
// false.
bool Overlap(Extent a, Extent b) {
  return a.start < int64_t{b.start} + b.size && b.start < int64_t{a.start} + a.size;
}

// One channel of a product of two 8-bit values, rounded to nearest: x * y / 255.
constexpr uint32_t Scale(uint32_t x, uint32_t y) { return (x * y + 127) / 255; }

// Index 0 is blue and 3 is alpha for a 0xAARRGGBB value.
uint32_t Channel(uint32_t pixel, unsigned index) { return (pixel >> (8 * index)) & 0xFF; }

// Blends one 0xAARRGGBB source pixel over a destination pixel. A clear premultiplied pixel
// leaves the destination, an opaque one replaces it.
uint32_t Blend(uint32_t source, uint32_t dest, uint32_t constant, bool per_pixel) {
  if (per_pixel && source == 0) return dest;
  // The source value is returned whole, so its alpha byte also replaces the destination's.
  if (constant == 255 && (!per_pixel || source >> 24 == 255)) return source;
  uint32_t out = 0;
  if (!per_pixel) {
    for (unsigned c = 0; c < 4; ++c) {
      // Both products are summed before the one rounding division, so the result can't exceed 255.
      // Source 200 over 100 with constant 128 gives (25600 + 12700 + 127) / 255 = 150.
      out |= ((Channel(source, c) * constant + Channel(dest, c) * (255 - constant) + 127) / 255) << (8 * c);
    }
    return out;
  }
  // Source colours are taken as already multiplied by their alpha, so they are scaled by the
  // constant alone. For alpha 128, red 128 and constant 128, both scale to 64; over a red of 200
  // the result is 64 + Scale(200, 191) = 64 + 150 = 214.
  const uint32_t alpha = Scale(Channel(source, 3), constant);
  for (unsigned c = 0; c < 4; ++c) {
    const uint32_t value = Scale(Channel(source, c), constant) + Scale(Channel(dest, c), 255 - alpha);
    // A colour larger than its alpha can push the sum past 255, which without the limit would
    // carry into the next channel.
    out |= std::min<uint32_t>(value, 255) << (8 * c);
  }
  return out;
}

// Pixels as 0xAARRGGBB: the values themselves at 32 bits with the default layout, the
// colours with zero alpha otherwise.
bool KeepsAlpha(const Surface& surface) {
  return surface.bit_count == 32 && surface.masks == std::array<DWORD, 3>{0xFF0000, 0xFF00, 0xFF};
}

void ToArgb(const Surface& surface, uint32_t* row, LONG count) {
  // Converts in place: `row` is both input and output.
  if (!KeepsAlpha(surface)) kp::gdi::NativeToRgb(surface, row, row, count);
}

void FromArgb(const Surface& surface, uint32_t* row, LONG count) {
  if (!KeepsAlpha(surface)) kp::gdi::RgbToNative(surface, row, row, count);
}

// The source rectangle must lie wholly inside its bitmap. On a shared bitmap the rectangles must
// be apart on at least one axis, even though `DcSource` has copied the pixels.
bool AlphaArgumentsValid(const Surface& source, const Rects& rects, bool same_bitmap, const BLENDFUNCTION& blend) {
  const bool inside = Inside(rects.source_x, source.width) && Inside(rects.source_y, source.height);
  if (blend.BlendOp != AC_SRC_OVER || !inside) return false;
  if ((blend.AlphaFormat & AC_SRC_ALPHA) && source.bit_count != 32) return false;
  return !(same_bitmap && Overlap(rects.dest_x, rects.source_x) && Overlap(rects.dest_y, rects.source_y));
}

// The arguments of a transfer between DCs with positive extents.
struct TransferArgs {
  // Both points are in their own DC's coordinates until `WithPositiveSource` maps them; the
  // extents are used unmapped.
  POINT at;
  int width;
  int height;
  POINT source_at;
  int source_width;
  int source_height;
};

// Runs `body(dc, source_dc, source_pixels, rects)` with the rectangles of a transfer in
// surface coordinates; FALSE for a handle that names no DC, and (ERROR_INVALID_PARAMETER)
// for a negative extent.
template <class Body>
BOOL WithPositiveSource(HDC dest, HDC source, const TransferArgs& t, Body&& body) {
  return WithDC(dest, FALSE, [&](DeviceContext& dc) -> BOOL {
    if (kp::gdi::RefusesDrawing(dc)) return FALSE;
    const auto src_dc = kp::gdi::LookupDC(source);
    if (!src_dc) return FALSE;
    // Zero extents pass; only negative ones are refused, before any pixels are copied.
    if (t.width < 0 || t.height < 0 || t.source_width < 0 || t.source_height < 0) return Fail();
    // No move in place is allowed here, so a source on the destination's bitmap is always read
    // from a copy. `body` must not keep the pixels, which may go away with `src`.
    const DcSource src(*src_dc, dc, t.source_at.x, t.source_at.y);
    const POINT d = dc.ToSurface(t.at);
    const Rects rects{{d.x, t.width}, {d.y, t.height}, src.X(t.source_width), src.Y(t.source_height)};
    return body(dc, *src_dc, src.Pixels(), rects);
  });
}

// For every run that the clip leaves, samples the source by nearest pixel and lets
// `combine(dest_surface, source_values, dest_values, count)` change the destination's
// values before they are written.
template <class Combine>
void CombineNearest(const DeviceContext& dc, const Rects& rects, const Surface& source, Combine&& combine) {
  const Surface target = dc.Pixels();
  const RECT bounds = dc.Clip().Bounds();
  // The axis maps are limited to the clip's bounds, and their begin and end then cut the clip down
  // to the destination pixels to visit.
  const AxisMap xs(rects.dest_x, rects.source_x, source.width, false, {bounds.left, bounds.right});
  const AxisMap ys(rects.dest_y, rects.source_y, source.height, false, {bounds.top, bounds.bottom});
  const kp::gdi::Region area = dc.Clip().Intersected(RECT{xs.Begin(), ys.Begin(), xs.End(), ys.End()});
  // Declared outside the callback so that the runs reuse the same storage.
  std::vector<uint32_t> line;
  std::vector<uint32_t> values;
  std::vector<uint32_t> row;
  kp::gdi::ForEachRun(area, [&](LONG y, LONG x0, LONG x1) {
    const LONG count = x1 - x0;
    values.resize(static_cast<size_t>(count));
    row.resize(static_cast<size_t>(count));
    kp::gdi::SampleNearest(source, xs, ys.First(y), x0, x1, line, values.data());
    // The destination is read before `combine` because the whole run is written back: entries that
    // `combine` leaves alone keep their old pixels.
    kp::gdi::ReadNative(target, x0, y, count, row.data());
    combine(target, values.data(), row.data(), count);
    kp::gdi::WriteNative(target, x0, y, count, row.data());
  });
}

}  // namespace

extern "C" KPLATFORM_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x,
                                     int source_y, DWORD rop) {
  // The destination size doubles as the source size, and the DC's stretch mode is ignored in
  // favour of COLORONCOLOR.
  return StretchBetween(dest, x, y, width, height, source, source_x, source_y, width, height, rop, false);
}

extern "C" KPLATFORM_API BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x,
                                         int source_y, int source_width, int source_height, DWORD rop) {
  return StretchBetween(dest, x, y, width, height, source, source_x, source_y, source_width, source_height, rop, true);
}

extern "C" KPLATFORM_API BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source,
                                             int source_x, int source_y, int source_width, int source_height,
                                             UINT transparent) {
  const TransferArgs transfer{POINT{x, y}, width, height, POINT{source_x, source_y}, source_width, source_height};
  return WithPositiveSource(dest, source, transfer, [&](DeviceContext& dc, const DeviceContext& src_dc,
                                                        const Surface& pixels, const Rects& rects) {
    const kp::gdi::ColorConverter converter(
        pixels, dc.Pixels(),
        kp::gdi::DeviceColors{src_dc.State().bk_color, dc.State().text_color, dc.State().bk_color});
    // COLORREF keeps red in the low byte, so 0x00FF8000 becomes the key 0x0080FF; the mask drops
    // the top byte.
    const uint32_t key = kp::gdi::ColorRefToRgb(transparent) & 0xFFFFFF;
    CombineNearest(dc, rects, pixels, [&](const Surface&, const uint32_t* values, uint32_t* row, LONG count) {
      for (LONG i = 0; i < count; ++i) {
        // The key is compared with the source pixel's own colour, before conversion to the
        // destination's format. A match leaves the destination value in `row`.
        if (kp::gdi::RgbOf(pixels, values[i]) != key) row[i] = converter.One(values[i]);
      }
    });
    return TRUE;
  });
}

extern "C" KPLATFORM_API BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int source_x,
                                         int source_y, int source_width, int source_height, BLENDFUNCTION blend) {
  const TransferArgs transfer{POINT{x, y}, width, height, POINT{source_x, source_y}, source_width, source_height};
  return WithPositiveSource(dest, source, transfer, [&](DeviceContext& dc, const DeviceContext& src_dc,
                                                        const Surface& pixels, const Rects& rects) -> BOOL {
    // Checked before anything is drawn, so a refused call leaves the destination unchanged.
    if (!AlphaArgumentsValid(pixels, rects, src_dc.Bitmap() == dc.Bitmap(), blend)) return Fail();
    const bool per_pixel = blend.AlphaFormat & AC_SRC_ALPHA;
    std::vector<uint32_t> argb;
    CombineNearest(dc, rects, pixels, [&](const Surface& target, const uint32_t* values, uint32_t* row, LONG count) {
      // `values` is read-only, so the source run is converted in a scratch copy.
      argb.assign(values, values + count);
      ToArgb(pixels, argb.data(), count);
      ToArgb(target, row, count);
      for (LONG i = 0; i < count; ++i) row[i] = Blend(argb[i], row[i], blend.SourceConstantAlpha, per_pixel);
      // Blending works on 0xAARRGGBB values, so the run must return to the target's format before
      // `CombineNearest` writes it.
      FromArgb(target, row, count);
    });
    return TRUE;
  });
}

extern "C" KPLATFORM_API COLORREF GetPixel(HDC dc, int x, int y) {
  return WithDC(dc, CLR_INVALID, [&](DeviceContext& context) {
    const POINT at = context.ToSurface(POINT{x, y});
    // A point outside the clip answers CLR_INVALID, the same value as for a bad handle.
    if (!context.Clip().Contains(at.x, at.y)) return CLR_INVALID;
    const Surface surface = context.Pixels();
    uint32_t value = 0;
    kp::gdi::ReadNative(surface, at.x, at.y, 1, &value);
    return kp::gdi::RgbToColorRef(kp::gdi::RgbOf(surface, value));
  });
}

extern "C" KPLATFORM_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  return WithDC(dc, CLR_INVALID, [&](DeviceContext& context) {
    // A metafile has no pixels to answer with: the colour asked for stands for the one set.
    if (kp::gdi::MetafileRecorder* recorder = context.Recorder()) {
      // Recording is handled before the clip and the surface are consulted.
      return recorder->Pixel(context, POINT{x, y}, color) ? color : CLR_INVALID;
    }
    const POINT at = context.ToSurface(POINT{x, y});
    if (!context.Clip().Contains(at.x, at.y)) return CLR_INVALID;
    const Surface surface = context.Pixels();
    const uint32_t value = kp::gdi::NativeOf(surface, kp::gdi::ColorRefToRgb(color));
    kp::gdi::WriteNative(surface, at.x, at.y, 1, &value);
    // The answer is converted back from the stored value, so on a surface with fewer colours it
    // can differ from `color`.
    return kp::gdi::RgbToColorRef(kp::gdi::RgbOf(surface, value));
  });
}

extern "C" KPLATFORM_API BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) {
  return SetPixel(dc, x, y, color) == CLR_INVALID ? FALSE : TRUE;
}
