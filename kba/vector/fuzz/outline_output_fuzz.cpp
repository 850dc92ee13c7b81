// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a packed poly-polyline through the checked entry and draws what it
// accepts with fill and pen on a small bitmap for each kind of device, through the real stroker,
// GDI pens and fill renderers, as GDI paths and as the PostScript clip text. The coordinates are taken into a device's range first, as a view's
// mapper hands them on. The drawn record must come back sorted closed first and the clip text
// stay within a bound of its points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kba/vector/geometry/outline_output.h"
#include "kba/vector/model/color_transform.h"
#include "kba/vector/objects/style_packs.h"
#include "kba/vector/pen/device_outline_renderer.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

constexpr int kSide = 64;

// Into -4096 .. 4095.
LONG DeviceRange(LONG v) { return static_cast<LONG>(static_cast<int64_t>(v) % 4096); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint64_t> words((size + 7) / 8 + 1);
  auto* block = reinterpret_cast<uint8_t*>(words.data());
  std::memcpy(block, data, size);
  if (!mpplMegaPackCheck(block, size)) return 0;
  uint8_t* cubic = mpplMegaPackReconvert(block);
  if (!cubic) return 0;
  const tagMEGAPPLINE_RT packed = mpplMegaPackRecord(cubic);
  int64_t points = 0;
  for (int32_t i = 0; i < packed.count; ++i) {
    tagMEGAPLINE_RT& line = packed.lines[i];
    points += line.count;
    for (int32_t k = 0; k < line.count; ++k)
      line.points[k] = {DeviceRange(line.points[k].x), DeviceRange(line.points[k].y)};
  }
  tagFMEGAPPLINE_RT* outline = MegaPPLineToFMegaPPLine(&packed);
  delete[] cubic;
  if (!outline) return 0;
  // A curve point at 32 characters at the most, a line's own text at 24 more.
  if (OutlineClipPostScript(outline).size() >
      32 * static_cast<size_t>(points) + 24 * static_cast<size_t>(outline->count) + 64)
    std::abort();

  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kSide, kSide);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  IOrvColorTransform* transform = nullptr;
  colCreateColorTransform(&transform);
  uint64_t fill_words[9] = {};
  auto* fill_bytes = reinterpret_cast<uint8_t*>(fill_words);
  const uint32_t fill_size = sizeof fill_words;
  const int32_t fill_kind = size % 9, steps = 200;
  std::memcpy(fill_bytes, &fill_size, 4);
  std::memcpy(fill_bytes + 4, &fill_kind, 4);
  std::memcpy(fill_bytes + 36, &steps, 4);
  tagFillStylePack fill;
  fill.pFillData = reinterpret_cast<tagORVFILLSTYLEDATA_RT*>(fill_bytes);
  tagORVPENSTYLEDATA pen_data;
  pen_data.nWidth = static_cast<int32_t>(size % 5);
  pen_data.nCap = static_cast<int32_t>(size % 4);
  tagPenStylePack pen;
  pen.data = &pen_data;
  DeviceOutlineRenderer renderer;
  const uint32_t modes[] = {0, 3, 4 | 0x100, 5 | 0x900};
  const uint32_t kinds[] = {0, 1, 2, 6};
  for (int i = 0; i < 4; ++i) {
    const tagDEVICETYPE device{modes[i], 0, kinds[(i + size) % 4], 0};
    DrawFMegaPPLine(nullptr, dc, outline, transform, &fill, &pen, nullptr, &device, renderer);
    for (int32_t l = 1; l < outline->count; ++l) {
      if (outline->lines[l].flags && !outline->lines[l - 1].flags) std::abort();
    }
  }
  FMegaPPLineToGdiPath(dc, outline, static_cast<int>(size % 2));
  FillPath(dc);
  transform->Release();
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  Delete(outline);
  return 0;
}
