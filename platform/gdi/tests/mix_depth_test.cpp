// SPDX-License-Identifier: GPL-3.0-or-later
// Pens and brushes combined with the pixels under them by every mix mode, on DIB sections of
// every depth: each result is worked out here bit by bit from the mode's truth table over the
// pen's value and the byte pattern the surface held, so that no pixel outside the drawing (or
// outside the clip, or in a row's padding) may change and none inside may come out otherwise.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/gdi/tests/dc_test_support.h"
#include "platform/gdi/tests/shape_test_canvas.h"

namespace {

using namespace kelvo::test;

constexpr LONG kWidth = 13, kHeight = 6;

struct Depth {
  WORD bits;
  COLORREF pen;     // a colour the surface holds exactly
  uint32_t native;  // the pen's value on the surface
  uint32_t white;   // what R2_WHITE writes: white without alpha or unused bits
};

const Depth kDepths[] = {
    {32, RGB(0x12, 0x34, 0x56), 0x123456, 0xFFFFFF}, {24, RGB(0x12, 0x34, 0x56), 0x123456, 0xFFFFFF},
    {16, RGB(0x08, 0x10, 0x18), 0x0443, 0x7FFF},     {8, RGB(0x5A, 0x5A, 0x5A), 0x5A, 0xFF},
    {4, RGB(0x66, 0x66, 0x66), 6, 0xF},               {1, kWhite, 1, 1},
};

// A top-down DIB section of the depth, its bytes (padding too) set to a fixed pattern; up to
// 8 bits its colour table is a grey ramp from black to white.
class DepthSurface {
 public:
  explicit DepthSurface(WORD bits) : bits_(bits), stride_((kWidth * bits + 31) / 32 * 4) {
    PackedDib info(InfoHeader(kWidth, -kHeight, bits));
    if (bits <= 8) {
      const unsigned count = 1u << bits;
      for (unsigned i = 0; i < count; ++i) {
        const auto grey = static_cast<BYTE>(i * 255 / (count - 1));
        info.Append(RGBQUAD{grey, grey, grey, 0});
      }
    }
    canvas_ = MakeCanvas(info);
    pixels_ = static_cast<BYTE*>(canvas_.bits);
    for (size_t k = 0; k < Size(); ++k) pixels_[k] = static_cast<BYTE>(k * 151 + 29);
  }

  HDC dc() const { return canvas_.dc.get(); }
  size_t Size() const { return static_cast<size_t>(stride_) * kHeight; }
  std::vector<BYTE> Bytes() const { return {pixels_, pixels_ + Size()}; }

  // The pixel at (x, y) in `bytes`, a copy of this surface's; the leftmost pixel of a byte in
  // its high bits, wider pixels least significant byte first.
  uint32_t Get(const std::vector<BYTE>& bytes, LONG x, LONG y) const {
    const BYTE* row = bytes.data() + y * stride_;
    if (bits_ < 8) return (row[x * bits_ / 8] >> Shift(x)) & Mask();
    uint32_t value = 0;
    for (int b = 0; b < bits_ / 8; ++b) value |= uint32_t{row[x * bits_ / 8 + b]} << (8 * b);
    return value;
  }
  void Set(std::vector<BYTE>& bytes, LONG x, LONG y, uint32_t value) const {
    BYTE* row = bytes.data() + y * stride_;
    if (bits_ < 8) {
      BYTE& byte = row[x * bits_ / 8];
      byte = static_cast<BYTE>((byte & ~(Mask() << Shift(x))) | ((value & Mask()) << Shift(x)));
      return;
    }
    for (int b = 0; b < bits_ / 8; ++b) row[x * bits_ / 8 + b] = static_cast<BYTE>(value >> (8 * b));
  }

 private:
  unsigned Shift(LONG x) const { return 8 - bits_ * (static_cast<unsigned>(x) % (8 / bits_) + 1); }
  uint32_t Mask() const { return bits_ >= 32 ? ~0u : (1u << bits_) - 1; }

  WORD bits_;
  LONG stride_;
  DibCanvas canvas_;
  BYTE* pixels_ = nullptr;
};

// A horizontal line, a steep one, a diagonal and a shallow line; the steep line crosses the
// horizontal one at (6, 2).
void DrawLines(HDC dc) {
  const POINT points[] = {{0, 2}, {13, 2}, {5, 0}, {7, 6}, {9, 3}, {12, 6}, {0, 5}, {6, 3}};
  const DWORD counts[] = {2, 2, 2, 2};
  ASSERT_TRUE(PolyPolyline(dc, points, counts, 4));
}

struct Drawing {
  const char* name;
  bool brushed;  // PatBlt over the whole surface with a one-colour brush, else DrawLines
  RECT clip;
  RECT hole;  // left out of the clip; empty: the clip is one rectangle
  // "#" where a drawing changes a pixel, "2" where it changes it twice: the lines' pixels are the
  // nearest to each line, halves to the smaller coordinate, end points left out.
  Rows pixels;
};

// The hole leaves rows 1 to 4 two runs each.
const Drawing kDrawings[] = {
    {"pen, clip with a hole", false, {0, 0, kWidth, kHeight}, {4, 1, 8, 5},
     {".....#.......", ".............", "####....#####", ".........#...", "..##......#..", "##.....#...#."}},
    {"pen, one clip rectangle", false, {0, 1, 12, kHeight}, {},
     {".............", ".....#.......", "######2#####.", ".....##..#...", "..###.#...#..", "##.....#...#."}},
    {"brush, clip with a hole", true, {0, 0, kWidth, kHeight}, {4, 1, 8, 5},
     {"#############", "####....#####", "####....#####", "####....#####", "####....#####", "#############"}},
    {"brush, one clip rectangle", true, {0, 1, 12, kHeight}, {},
     {".............", "############.", "############.", "############.", "############.", "############."}},
};

void SelectClip(HDC dc, const Drawing& drawing) {
  OwnedGdiObject<HRGN> clip(CreateRectRgnIndirect(&drawing.clip));
  OwnedGdiObject<HRGN> hole(CreateRectRgnIndirect(&drawing.hole));
  CombineRgn(clip.get(), clip.get(), hole.get(), RGN_DIFF);
  SelectClipRgn(dc, clip.get());
}

// Mix mode `rop2` over one pixel: each bit by the mode's table over the pen bit and the
// destination bit (bit pen << 1 | dest of rop2 - 1); white is the surface's own white.
uint32_t Mixed(int rop2, const Depth& depth, uint32_t dest) {
  if (rop2 == R2_WHITE) return depth.white;
  const unsigned table = static_cast<unsigned>(rop2 - 1);
  uint32_t result = 0;
  for (unsigned bit = 0; bit < depth.bits; ++bit) {
    const unsigned p = (depth.native >> bit) & 1, d = (dest >> bit) & 1;
    result |= uint32_t{(table >> (p << 1 | d)) & 1} << bit;
  }
  return result;
}

std::vector<BYTE> Expected(const DepthSurface& surface, std::vector<BYTE> bytes, const Rows& where, int rop2,
                           const Depth& depth, int times) {
  for (LONG y = 0; y < kHeight; ++y) {
    for (LONG x = 0; x < kWidth; ++x) {
      const char mark = where[static_cast<size_t>(y)][static_cast<size_t>(x)];
      const int count = times * (mark == '#' ? 1 : mark == '2' ? 2 : 0);
      uint32_t value = surface.Get(bytes, x, y);
      for (int i = 0; i < count; ++i) value = Mixed(rop2, depth, value);
      surface.Set(bytes, x, y, value);
    }
  }
  return bytes;
}

// The ROP3 code that applies mix mode `rop2` with the brush as the pen.
DWORD PatternCode(int rop2) {
  DWORD index = 0;
  for (unsigned term = 0; term < 8; ++term) {
    const unsigned p = (term >> 2) & 1, d = term & 1;
    if ((static_cast<unsigned>(rop2 - 1) >> (p << 1 | d)) & 1) index |= 1u << term;
  }
  return index << 16;
}

}  // namespace

// Lines with the pen by the DC's mix mode, and PatBlt with a one-colour brush by the same table.
TEST(MixModes, PensAndOneColourBrushesCombineEveryDepthBitByBitInsideTheClip) {
  for (const Depth& depth : kDepths) {
    for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2) {
      for (const Drawing& drawing : kDrawings) {
        DepthSurface surface(depth.bits);
        const std::vector<BYTE> before = surface.Bytes();
        SelectClip(surface.dc(), drawing);
        SetROP2(surface.dc(), rop2);
        Selected pen(surface.dc(), CreatePen(PS_SOLID, 0, depth.pen));
        Selected brush(surface.dc(), CreateSolidBrush(depth.pen));
        for (int times = 1; times <= 2; ++times) {
          if (drawing.brushed) {
            ASSERT_TRUE(PatBlt(surface.dc(), -1, -1, kWidth + 2, kHeight + 2, PatternCode(rop2)));
          } else {
            DrawLines(surface.dc());
          }
          EXPECT_EQ(surface.Bytes(), Expected(surface, before, drawing.pixels, rop2, depth, times))
              << depth.bits << " bits, mix mode " << rop2 << ", " << drawing.name << ", drawn " << times << " times";
        }
      }
    }
  }
}

TEST(MixModes, ExclusiveOrTwiceLeavesEveryDepthAsItWas) {
  for (const Depth& depth : kDepths) {
    DepthSurface surface(depth.bits);
    const std::vector<BYTE> before = surface.Bytes();
    SetROP2(surface.dc(), R2_XORPEN);
    Selected pen(surface.dc(), CreatePen(PS_SOLID, 0, depth.pen));
    Selected brush(surface.dc(), CreateSolidBrush(depth.pen));
    DrawLines(surface.dc());
    Rectangle(surface.dc(), 1, 1, 12, 5);
    EXPECT_NE(surface.Bytes(), before) << depth.bits << " bits";
    DrawLines(surface.dc());
    Rectangle(surface.dc(), 1, 1, 12, 5);
    EXPECT_EQ(surface.Bytes(), before) << depth.bits << " bits";
  }
}

// A hatch brush varies along a row, so it is made and combined piece by piece: on rows wider
// than any piece, copying it and xoring it in give what copying it one column at a time gives.
TEST(MixModes, HatchesOverLongRowsCombineAsColumnByColumn) {
  constexpr LONG kWide = 1500, kHigh = 3;
  constexpr COLORREF kLine = RGB(0x0F, 0xF0, 0x3C), kGap = RGB(0x80, 0x40, 0x20);
  Canvas columns(kWide, kHigh, kBlack), copied(kWide, kHigh, kBlack), inverted(kWide, kHigh, RGB(0x12, 0x34, 0x56));
  for (Canvas* canvas : {&columns, &copied, &inverted}) {
    SetBkColor(canvas->dc(), kGap);
    Selected hatch(canvas->dc(), CreateHatchBrush(HS_DIAGCROSS, kLine));
    if (canvas != &columns) {
      ASSERT_TRUE(PatBlt(canvas->dc(), 0, 0, kWide, kHigh, canvas == &copied ? PATCOPY : PATINVERT));
      continue;
    }
    for (LONG x = 0; x < kWide; ++x) ASSERT_TRUE(PatBlt(canvas->dc(), x, 0, 1, kHigh, PATCOPY));
  }
  ASSERT_GT(columns.Count(kLine), 0);
  ASSERT_GT(columns.Count(kGap), 0);
  ASSERT_EQ(columns.Count(kLine) + columns.Count(kGap), kWide * kHigh);
  for (LONG y = 0; y < kHigh; ++y) {
    for (LONG x = 0; x < kWide; ++x) {
      ASSERT_EQ(copied.Raw(x, y), columns.Raw(x, y)) << x << "," << y;
      ASSERT_EQ(inverted.Raw(x, y), columns.Raw(x, y) ^ 0x123456u) << x << "," << y;
    }
  }
}
