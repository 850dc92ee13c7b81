// SPDX-License-Identifier: GPL-3.0-or-later
// Resized copies of images: a plain stretch through the drawing code, or the resampling of
// the image operations.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "kba/imageops/ipl/resize.h"
#include "kba/kim/extended_data.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_drawing.h"
#include "kba/kim_fills.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

// Makes resized copies, leaving the source untouched. After the argument checks, Resized takes one
// of two ways: kind 0 copies the colour table and stretches through the drawing code, while other
// kinds go straight to the resampler. The caller gets a new image, or 0 on failure.
constexpr int kNearest = 0;
constexpr WORD kShrinkOnly = 3, kCubic = 2;
constexpr auto kFinishPause = std::chrono::milliseconds(500);

void Ticks(KimTickCallback tick, int count) {
  for (int i = 0; tick && i < count; ++i) tick();
}

// Draws the source over the whole target through a memory device context on its DIB section.
bool StretchInto(HIMAGE source, HIMAGE target, int width, int height) {
  HBITMAP section = KIMGetBitmap(target);
  if (!section) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  HGDIOBJ previous = SelectObject(dc, section);
  RECT whole{0, 0, width, height};
  const bool drawn = KIMStretchBlt(dc, &whole, source, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0) != 0;
  // The section is selected out before DeleteDC, on success and failure alike; the bitmap still
  // belongs to the target.
  SelectObject(dc, previous);
  DeleteDC(dc);
  return drawn;
}

void CopyColourTable(HIMAGE source, HIMAGE target) {
  BITMAPINFOHEADER* from = KIMGetBitmapInfoHeader(source);
  BITMAPINFOHEADER* to = KIMGetBitmapInfoHeader(target);
  if (!from || !to || from->biBitCount > 8) return;
  // A biClrUsed of 0 means a full table, 256 entries at 8 bits; the cap keeps the copy within the
  // target's own table.
  const int entries = std::min<int>(from->biClrUsed ? from->biClrUsed : 1 << from->biBitCount, 1 << to->biBitCount);
  std::memcpy(KimColorTable(to), KimColorTable(from), sizeof(RGBQUAD) * entries);
  KIMFillDIBColorTable(target);
}

HIMAGE Resized(HIMAGE source, int width, int height, WORD kind) {
  const int bits = KIMbpp(source);
  if (width == KIMWidth(source) && height == KIMHeight(source)) return KIMCreateImageFrom(source, 0);
  KimImageRef result(KIMCreateImageFast(width, height, static_cast<WORD>(bits), 1, nullptr));
  if (!result) return 0;
  if (kind != 0) {
    const bool grows = width > KIMWidth(source) || height > KIMHeight(source);
    // One growing side is enough to switch kind 3 to cubic: 400x300 to 500x200 uses mode 2
    // although the height shrinks.
    const int mode = kind == kShrinkOnly && grows ? kCubic : kind;
    if (!IPLResize(source, result.Get(), width, height, mode, 1)) return 0;
    return result.Detach();
  }
  // The colours must be in place before the stretch, because GDI matches what it draws to the
  // section's table.
  CopyColourTable(source, result.Get());
  // Images without a DIB section (16 and 48 bits) are stretched by nearest neighbour.
  const bool stretched = KIMGetBitmap(result.Get()) ? StretchInto(source, result.Get(), width, height)
                                                   : IPLResize(source, result.Get(), width, height, kNearest, 0) != 0;
  if (!stretched) return 0;
  KimTransferExtendedData(source, result.Get());
  return result.Detach();
}

}  // namespace

HIMAGE KIMNewSizeImageEx(HIMAGE source, int width, int height, WORD kind, KimTickCallback tick) {
  const int bits = KIMbpp(source);
  // Resampling is refused at 2 to 8 bits, so such images can only be stretched with kind 0.
  if (!source || width <= 1 || height <= 1 || bits == 0 || (kind != 0 && bits >= 2 && bits <= 8)) return 0;
  Ticks(tick, height / 2);
  HIMAGE result = Resized(source, width, height, kind);
  if (tick) {
    std::this_thread::sleep_for(kFinishPause);  // the progress shows its end before it closes
    // Both halves round down, so height 101 gives 50 + 50 ticks, even when the resize failed.
    Ticks(tick, height / 2);
  }
  return result;
}

HIMAGE KIMNewSizeImage(HIMAGE source, int width, int height, KimTickCallback tick) {
  return KIMNewSizeImageEx(source, width, height, 0, tick);
}
