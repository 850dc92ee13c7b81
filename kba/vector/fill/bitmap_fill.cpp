// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmap fills: the style's bitmap stretched over the bounds or repeated over them as tiles.
#include "kba/vector/fill/bitmap_fill.h"

#include <algorithm>
#include <cstdlib>

#include "kba/fill_renderers.h"
#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"
#include "kba/kim_transparency.h"
#include "kba/vector/fill/fill_bounds.h"
#include "kba/vector/objects/style_packs.h"
#include "kba/vector/pdf/export_sink.h"
#include "kba/vector/styles/style_records_layout.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

constexpr uint32_t kTileFlag = 0x1;
constexpr uint32_t kFlagsAt = 12, kTileWidthAt = 16, kTileHeightAt = 20;
constexpr int kDefaultInterpolation = -1;
// Tiles smaller than this many device units show nothing of the bitmap and cost one drawing
// each: a tile size that maps below it is raised to it, which bounds the tile grid by the area
// of the bounds over this square.
constexpr int kLeastTile = 4;
// Tiles of at most this many pixels are drawn on a device context through a pattern brush, one
// fill of the whole grid; larger ones one stretch each, which then costs less than the pattern's
// fill pixel by pixel.
constexpr int64_t kLargestPatternTile = 32 * 32;

}  // namespace

HIMAGE BitmapThroughTransform(HIMAGE bitmap, IOrvColorTransform* transform, KimImageRef& owned) {
  if (!transform || transform->IsActive() == 0) return bitmap;
  KimImageRef converted(KIMbpp(bitmap) == 24 ? 0 : KIMColorConvert(bitmap, 24, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 0,
                                                                   nullptr, nullptr));
  const HIMAGE source = converted.Get() ? converted.Get() : bitmap;
  owned.Reset(KIMCreateImage(KIMWidth(source), KIMHeight(source), 24));
  if (!owned.Get() || FAILED(transform->TransformImage(source, owned.Get()))) {
    owned.Reset(0);
    return 0;
  }
  if (KIMIsImageTransparent(bitmap)) {
    const HIMAGE mask = KIMGetImageTransparentImageEx(bitmap);
    KimImageRef kept(mask ? KimImageDuplicate(mask) : 0);
    if (kept && KIMSetImageTransparentEx(owned.Get(), kept.Get())) kept.Detach();
  }
  return owned.Get();
}

namespace {

// A tile length in device units: through the mapper when there is one, at least the least tile.
int TileLength(IOrvMapper* mapper, int32_t length, unsigned flags) {
  int mapped = 1;
  if (mapper) mapper->ConvertCoords(&length, &mapped, 1, flags);
  return std::max(kLeastTile, mapped);
}

void Place(HDC hdc, CExportBase* sink, HIMAGE image, RECT rect, DWORD rop) {
  if (hdc) {
    KIMStretchBlt(hdc, &rect, image, &rect, KIM_DRAW_WHOLE, rop, 0);
  } else {
    sink->PlaceImage(image, rect, kDefaultInterpolation);
  }
}

// A 32-bit DIB section of one tile, selected into a memory device context while it lives.
class TileBitmap {
 public:
  TileBitmap(int width, int height) : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc_ && bitmap_) previous_ = SelectObject(dc_, bitmap_);
  }
  ~TileBitmap() {
    if (previous_) SelectObject(dc_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  TileBitmap(const TileBitmap&) = delete;
  TileBitmap& operator=(const TileBitmap&) = delete;
  HDC dc() const { return previous_ ? dc_ : nullptr; }
  HBITMAP bitmap() const { return bitmap_; }

 private:
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// The tile grid from the bounds' top-left corner, past their right and bottom sides.
struct TileGrid {
  LONG left, top;
  int width, height, columns, rows;
};

// The image stretched once into a bitmap of the tile's size, which a pattern brush repeats over
// the grid from its corner: one drawing however many tiles there are. False, drawing nothing,
// for tiles above the pattern's size, where the device context scales (a device unit is not a
// pixel there), or when a step fails.
bool PaintByPattern(HDC hdc, HIMAGE image, const TileGrid& grid, DWORD rop) {
  POINT corners[2] = {{grid.left, grid.top}, {grid.left + grid.width, grid.top + grid.height}};
  if (static_cast<int64_t>(grid.width) * grid.height > kLargestPatternTile || !LPtoDP(hdc, corners, 2) ||
      corners[1].x - corners[0].x != grid.width || corners[1].y - corners[0].y != grid.height)
    return false;
  HBRUSH brush = nullptr;
  {
    const TileBitmap tile(grid.width, grid.height);
    if (!tile.dc()) return false;
    RECT whole{0, 0, grid.width, grid.height};
    KIMStretchBlt(tile.dc(), &whole, image, &whole, KIM_DRAW_WHOLE, SRCCOPY, 0);
    brush = CreatePatternBrush(tile.bitmap());  // the brush copies the pixels
  }
  if (!brush) return false;
  POINT previous_origin{};
  SetBrushOrgEx(hdc, corners[0].x, corners[0].y, &previous_origin);
  HGDIOBJ previous_brush = SelectObject(hdc, brush);
  PatBlt(hdc, grid.left, grid.top, grid.columns * grid.width, grid.rows * grid.height,
         rop == SRCINVERT ? PATINVERT : PATCOPY);
  SelectObject(hdc, previous_brush);
  SetBrushOrgEx(hdc, previous_origin.x, previous_origin.y, nullptr);
  DeleteObject(brush);
  return true;
}

void PaintTiles(HDC hdc, CExportBase* sink, HIMAGE image, const TileGrid& grid, DWORD rop) {
  if (hdc && grid.columns * grid.rows > 1 && PaintByPattern(hdc, image, grid, rop)) return;
  for (int a = 0; a < grid.columns; ++a)
    for (int i = 0; i < grid.rows; ++i) {
      const LONG x = grid.left + a * grid.width, y = grid.top + i * grid.height;
      Place(hdc, sink, image, RECT{x, y, x + grid.width, y + grid.height}, rop);
    }
}

}  // namespace

extern "C" KBA_API void BmpFill(IOrvMapper* mapper, HDC hdc, tagFMEGAPPLINE_RT*, MSPPOLY* polygons,
                                tagFillStylePack* pack, RECT* bounds, IOrvColorTransform* transform, int,
                                CExportBase* sink) {
  if (!pack || !pack->bitmap || !pack->pFillData || (!hdc && !sink)) return;
  const RECT area = FillBounds(bounds, polygons);
  KimImageRef copy;
  const HIMAGE image = BitmapThroughTransform(pack->bitmap, transform, copy);
  if (!image) return;
  const DWORD rop = hdc && GetROP2(hdc) == R2_XORPEN ? SRCINVERT : SRCCOPY;
  const void* fill = pack->pFillData;
  if (!(RecordGet<uint32_t>(fill, kFlagsAt) & kTileFlag) || (!sink && !mapper)) return Place(hdc, sink, image, area, rop);
  const int tw = TileLength(mapper, RecordGet<int32_t>(fill, kTileWidthAt), kMapLengths);
  const int th = TileLength(mapper, RecordGet<int32_t>(fill, kTileHeightAt), kMapLengths | kMapFirstIsY);
  const int columns = std::abs(area.right - area.left) / tw + 1, rows = std::abs(area.bottom - area.top) / th + 1;
  PaintTiles(hdc, sink, image, TileGrid{area.left, area.top, tw, th, columns, rows}, rop);
}
