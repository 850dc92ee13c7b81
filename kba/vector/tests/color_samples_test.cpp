// SPDX-License-Identifier: GPL-3.0-or-later
// Colours taken from drawings and fills: the pixel under a point on a true-colour device and
// the weighted 3 x 3 average on a monochrome one (neighbours beyond the corner left out), and
// gradient stops recoloured as a mix of a solid and a gradient fill.
#include "kba/vector/geometry/color_samples.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kba/vector/objects/style_packs.h"
#include "tests/support/dib_canvas.h"
#include "platform/gdi/blit.h"

namespace {

TEST(ColorSamples, TrueColourReadsThePixelAndMonochromeAveragesItsNeighbours) {
  DibCanvas canvas(8, 8);
  SetPixel(canvas.dc(), 3, 3, RGB(10, 200, 30));
  SetPixel(canvas.dc(), 4, 3, RGB(255, 255, 255));
  EXPECT_EQ(SuckColorHard(canvas.dc(), POINT{3, 3}), RGB(10, 200, 30));
  EXPECT_EQ(SuckColorHard(canvas.dc(), POINT{-1, 3}), CLR_INVALID);

  HBITMAP mono = CreateBitmap(4, 4, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, mono);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(dc, x, y, RGB(0, 0, 0));
  SetPixel(dc, 1, 1, RGB(255, 255, 255));
  struct Case {
    POINT p;
    COLORREF want;
  };
  const Case cases[] = {
      {{1, 1}, RGB(63, 63, 63)},  // weight 4 of 16
      {{2, 1}, RGB(31, 31, 31)},  // weight 2 of 16
      {{0, 0}, RGB(28, 28, 28)},  // the corner: the white pixel is its diagonal, weight 1 of the 9 that remain
      {{3, 3}, RGB(0, 0, 0)},    {{-5, -5}, CLR_INVALID},
  };
  for (const Case& c : cases) EXPECT_EQ(SuckColorHard(dc, c.p), c.want) << c.p.x << "," << c.p.y;
  SelectObject(dc, previous);
  DeleteObject(mono);
  DeleteDC(dc);
}

// A fill record with 16-byte stops behind its fixed fields.
struct GradientRecord {
  std::vector<uint8_t> bytes;
  GradientRecord(int32_t kind, const std::vector<std::pair<uint32_t, float>>& stops) : bytes(40 + 16 * stops.size()) {
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    const int32_t count = static_cast<int32_t>(stops.size());
    const int64_t offset = 40;
    std::memcpy(&bytes[0], &size, 4);
    std::memcpy(&bytes[4], &kind, 4);
    std::memcpy(&bytes[12], &count, 4);
    std::memcpy(&bytes[16], &offset, 8);
    for (size_t i = 0; i < stops.size(); ++i) {
      std::memcpy(&bytes[40 + 16 * i + 4], &stops[i].first, 4);
      std::memcpy(&bytes[40 + 16 * i + 12], &stops[i].second, 4);
    }
  }
  const tagORVFILLSTYLEDATA_RT* Fill() const { return reinterpret_cast<const tagORVFILLSTYLEDATA_RT*>(bytes.data()); }
};

TEST(ColorSamples, StopsTakeTheMixOfTwoFillsAtTheirPositions) {
  tagORVFILLSTYLEDATA_RT solid{sizeof(tagORVFILLSTYLEDATA_RT), 1, 0, {0, RGB(200, 100, 0), 0}};
  const GradientRecord gradient(2, {{RGB(0, 0, 0), 0.0f}, {RGB(0, 0, 255), 1.0f}});
  GradientRecord stops(2, {{0, 0.0f}, {0, 0.5f}, {0, 1.0f}});
  BlendGradientStops(&solid, gradient.Fill(), stops.bytes.data() + 40, 3, 0.25f);
  const COLORREF want[] = {RGB(150, 75, 0), RGB(150, 75, 32), RGB(150, 75, 64)};
  for (int i = 0; i < 3; ++i) {
    uint32_t colour = 0;
    std::memcpy(&colour, &stops.bytes[40 + 16 * i + 4], 4);
    EXPECT_EQ(colour, want[i]) << i;
  }
}

}  // namespace
