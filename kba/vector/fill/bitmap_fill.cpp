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
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"

namespace {

constexpr uint32_t kTileFlag = 0x1;
constexpr uint32_t kFlagsAt = 12, kTileWidthAt = 16, kTileHeightAt = 20;
constexpr int kDefaultInterpolation = -1;
// Tiles smaller than this many device units show nothing of the bitmap and cost one drawing
// each: a tile size that maps below it is raised to it, which bounds the tile grid by the area
// of the bounds over this square.
constexpr int kLeastTile = 4;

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
  for (int a = 0; a < columns; ++a)
    for (int i = 0; i < rows; ++i) {
      const LONG x = area.left + a * tw, y = area.top + i * th;
      Place(hdc, sink, image, RECT{x, y, x + tw, y + th}, rop);
    }
}
