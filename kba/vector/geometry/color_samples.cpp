// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/color_samples.h"

#include <cmath>
#include <cstring>

#include "kba/vector/fill/gradient_stops.h"
#include "kba/vector/objects/style_packs.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

constexpr int kTrueColourBits = 16;
// The stops arrive as raw bytes in the layout of tagBLENDCOLORSTOP, so a change to that struct
// must be repeated in these offsets.
constexpr size_t kStopSize = 16;
constexpr size_t kStopColourAt = 4;
constexpr size_t kStopPositionAt = 12;

uint32_t Channel(uint32_t colour, int shift) { return colour >> shift & 0xFF; }

// The colour of a fill at a position between 0 and 1.
uint32_t FillColourAt(const tagORVFILLSTYLEDATA_RT* fill, float position) {
  if (fill->kind == 1) return fill->color.value & 0xFFFFFF;
  GradientStopList stops;
  // The list is built and freed on every call, so recolouring n stops between two gradients builds
  // it 2n times.
  stops.InitFromFillData(fill);
  const uint32_t colour = stops.ColorAt(position, 0, nullptr);
  stops.Free();
  return colour;
}

}  // namespace

COLORREF SuckColorHard(HDC dc, const POINT& p) {
  if (GetDeviceCaps(dc, BITSPIXEL) >= kTrueColourBits) return GetPixel(dc, p.x, p.y);
  static constexpr int kWeights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
  uint32_t red = 0, green = 0, blue = 0, weight = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const COLORREF pixel = GetPixel(dc, p.x + dx, p.y + dy);
      // CLR_INVALID has all its bits set and would otherwise be summed as white.
      if (pixel == CLR_INVALID) continue;
      const uint32_t w = static_cast<uint32_t>(kWeights[dy + 1][dx + 1]);
      red += Channel(pixel, 0) * w;
      green += Channel(pixel, 8) * w;
      blue += Channel(pixel, 16) * w;
      weight += w;
    }
  }
  if (weight == 0) return CLR_INVALID;
  // Dividing by the weight actually gathered keeps the brightness at an edge: with only the
  // centre, two sides and one corner readable, it is 4 + 2 + 2 + 1 = 9 instead of 16.
  return red / weight | (green / weight) << 8 | (blue / weight) << 16;
}

void BlendGradientStops(const tagORVFILLSTYLEDATA_RT* a, const tagORVFILLSTYLEDATA_RT* b, void* stops, int count,
                        float ratio) {
  if (!a || !b || !stops) return;
  auto* bytes = static_cast<uint8_t*>(stops);
  for (int i = 0; i < count; ++i, bytes += kStopSize) {
    float position = 0;
    std::memcpy(&position, bytes + kStopPositionAt, sizeof position);
    const uint32_t c = FillColourAt(a, position), d = FillColourAt(b, position);
    uint32_t mixed = 0;
    for (const int shift : {0, 8, 16}) {
      // With ratio 0.25, channels 200 and 100 give 150 + 25 = 175. The ratio must stay within 0 to
      // 1, or a result outside 0 to 255 would spill into the neighbouring channels.
      const double value = Channel(c, shift) * (1.0 - ratio) + Channel(d, shift) * static_cast<double>(ratio);
      mixed |= static_cast<uint32_t>(std::lround(value)) << shift;
    }
    // Only the four colour bytes change; the position must survive, since both fills are sampled
    // at it.
    std::memcpy(bytes + kStopColourAt, &mixed, sizeof mixed);
  }
}
