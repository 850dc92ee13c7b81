// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/pen/gdi_pen.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kba/vector/model/color_transform.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/geometry/dash_pattern.h"
#include "platform/gdi/escape.h"

namespace {

// Stands in for the pen width as the dash unit when the width comes out as 0; it is converted by
// the mapper like any other length.
constexpr int32_t kHairlineLength = 254;
constexpr size_t kMostGdiRuns = 11;
// The largest count that fits the 16-bit length in front of each pass-through block.
constexpr size_t kMostPassThrough = 0xFFFF;

DWORD CapStyle(int32_t cap) {
  if (cap == 0) return PS_ENDCAP_FLAT;
  if (cap == 1) return PS_ENDCAP_SQUARE;
  // Every cap value other than 0 and 1 ends up round.
  return PS_ENDCAP_ROUND;
}

DWORD JoinStyle(int32_t join) {
  if (join == 0) return PS_JOIN_MITER;
  if (join == 2) return PS_JOIN_BEVEL;
  return PS_JOIN_ROUND;
}

}  // namespace

int32_t DeviceLength(IOrvMapper* mapper, int32_t length) {
  // Starting from the input means that without a mapper the length comes back unchanged.
  int32_t converted = length;
  if (mapper) mapper->ConvertCoords(&length, &converted, 1, kMapLengths);
  return converted;
}

GdiPenDescription DescribeGdiPen(const tagORVPENSTYLEDATA& data, IOrvColorTransform* transform, IOrvMapper* mapper) {
  GdiPenDescription pen;
  COLORREF colour = data.color.value;
  if (transform) transform->TransformColor(&data.color, &colour);
  pen.brush = {BS_SOLID, colour, 0};
  // A negative width is raised to 0, as the cast to DWORD would turn it into a huge one.
  const int32_t width = std::max<int32_t>(0, DeviceLength(mapper, data.nWidth));
  pen.width = static_cast<DWORD>(width);
  pen.style = PS_GEOMETRIC | CapStyle(data.nCap) | JoinStyle(data.nJoin);
  if (IsSolidDash(data.dwDash0, data.dwDash1)) return pen;
  // Runs are counted in pen widths, so a width of 0 would make them all vanish. With width 3, runs
  // of 4 and 2 become 12 and 6.
  const int32_t unit = width != 0 ? width : DeviceLength(mapper, kHairlineLength);
  // If even the hairline length maps to nothing, the pen stays solid.
  if (unit <= 0) return pen;
  int32_t runs[kMaxDashRuns];
  const size_t count = std::min<size_t>(kMostGdiRuns, CreatePatternArray(data.dwDash0, data.dwDash1, runs));
  for (size_t i = 0; i < count; ++i) pen.runs.push_back(static_cast<DWORD>(runs[i]) * static_cast<DWORD>(unit));
  pen.style |= PS_USERSTYLE;
  return pen;
}

HPEN tagPenStylePack::CreateGdiPen(IOrvColorTransform* transform, IOrvMapper* mapper) const {
  if (!data) return nullptr;
  const GdiPenDescription pen = DescribeGdiPen(*data, transform, mapper);
  // Wide dashes stay the stroker's: they are measured and capped by its own rules on every
  // output, whatever pen GDI could make.
  if (pen.width > 1 && !pen.runs.empty()) return nullptr;
  // A pen without PS_USERSTYLE must be given a count of 0 and a null array.
  return ExtCreatePen(pen.style, pen.width, &pen.brush, static_cast<DWORD>(pen.runs.size()),
                      pen.runs.empty() ? nullptr : pen.runs.data());
}

void PostScriptPassThrough(HDC dc, const char* text) {
  if (!text) return;
  size_t left = std::strlen(text);
  // The body runs at least once, so an empty string still sends one block with count 0. A text of
  // 70000 bytes goes out as 65535 and then 4465.
  do {
    const auto count = static_cast<uint16_t>(std::min(left, kMostPassThrough));
    // PASSTHROUGH data begins with its own byte count, followed by the text without a terminator.
    std::vector<char> data(sizeof count + count);
    std::memcpy(data.data(), &count, sizeof count);
    std::memcpy(data.data() + sizeof count, text, count);
    Escape(dc, PASSTHROUGH, static_cast<int>(data.size()), data.data(), nullptr);
    text += count;
    left -= count;
  } while (left > 0);
}
