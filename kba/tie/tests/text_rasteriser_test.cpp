// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/text_rasteriser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

LOGFONTW Font(LONG height, LONG weight = 400, BYTE underline = 0) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfUnderline = underline;
  wcscpy(font.lfFaceName, L"DejaVu Sans");
  return font;
}

TEXTMETRICW MetricsOf(const LOGFONTW& font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT handle = CreateFontIndirectW(&font);
  HGDIOBJ old = SelectObject(dc, handle);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  DeleteObject(handle);
  DeleteDC(dc);
  return metrics;
}

SIZE Measure(const wchar_t* text, const LOGFONTW& font, int quality = 1, int alignment = 0) {
  return RasterizeText(nullptr, nullptr, text, font, STIEColor(uint8_t{0}, uint8_t{255}), 1.0f, alignment, 1.0f,
                       quality, 1);
}

// An alpha of the text's measured size with the text drawn into it in full.
struct Drawn {
  SIZE size;
  std::vector<uint8_t> alpha;
  uint8_t At(int x, int y) const { return alpha[static_cast<size_t>(y) * size.cx + x]; }
  // The first and last inked column of the rows [top, bottom).
  std::pair<int, int> Ink(int top, int bottom) const {
    int first = size.cx, last = -1;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < size.cx; ++x) {
        if (At(x, y) < 128) continue;
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    return {first, last};
  }
};

Drawn Draw(const wchar_t* text, const LOGFONTW& font, int quality, int alignment = 0) {
  Drawn drawn{Measure(text, font, quality, alignment), {}};
  drawn.alpha.assign(static_cast<size_t>(drawn.size.cx) * drawn.size.cy, 0);
  STIEImageDataBufferEx alpha = TIEDescribeBuffer(drawn.alpha.data(), drawn.size.cx, drawn.size.cx, drawn.size.cy,
                                                  TIEImageBufferType_Gray8, POINT{0, 0});
  RasterizeText(nullptr, &alpha, text, font, STIEColor(uint8_t{0}, uint8_t{255}), 1.0f, alignment, 1.0f, quality, 1);
  return drawn;
}

TEST(TextRasteriser, SplitsLinesAtBreaks) {
  const LOGFONTW font = Font(-20);
  const TEXTMETRICW metrics = MetricsOf(font);
  const LONG one = Measure(L"A", font).cy, two = Measure(L"A\r\nB", font).cy;
  EXPECT_EQ(one, metrics.tmAscent + metrics.tmDescent);
  EXPECT_EQ(two - one, metrics.tmHeight + metrics.tmExternalLeading);
  EXPECT_EQ(Measure(L"A\r\n", font).cy, one);
  EXPECT_EQ(Measure(L"A\r\n\r\nB", font).cy - two, two - one);
  // Spaces only: no ink, nothing laid out.
  const SIZE spaces = Measure(L"   ", font);
  EXPECT_EQ(spaces.cx, 2);
  EXPECT_EQ(spaces.cy, metrics.tmHeight);
  EXPECT_EQ(Measure(L"", font).cx, 2);
}

// The second, shorter line is shifted by the difference of the widths: none, half, all.
TEST(TextRasteriser, AlignsLines) {
  const LOGFONTW font = Font(-30);
  const TEXTMETRICW metrics = MetricsOf(font);
  const int split = metrics.tmHeight + metrics.tmExternalLeading;
  for (const int alignment : {0, 1, 2}) {
    SCOPED_TRACE(alignment);
    const Drawn drawn = Draw(L"HHHHHH\r\nHH", font, 1, alignment);
    const auto [first_left, first_right] = drawn.Ink(0, split);
    const auto [second_left, second_right] = drawn.Ink(split, drawn.size.cy);
    ASSERT_GE(second_right, second_left);
    const int spare = (first_right - first_left) - (second_right - second_left);
    const int shift = second_left - first_left;
    EXPECT_NEAR(shift, alignment == 0 ? 0 : alignment == 1 ? spare / 2 : spare, 1.5);
  }
}

// Aliased glyphs cover whole pixels; grey and supersampled glyphs have edges in between, and
// the 1024-pixel metrics of the supersampled quality measure as the font itself does.
TEST(TextRasteriser, QualitiesDrawAliasedOrGrey) {
  const auto levels = [](const Drawn& d) {
    return std::count_if(d.alpha.begin(), d.alpha.end(), [](uint8_t v) { return v != 0 && v != 255; });
  };
  const Drawn aliased = Draw(L"Kelvo ag", Font(-24), 0);
  EXPECT_EQ(levels(aliased), 0);
  EXPECT_GT(std::count(aliased.alpha.begin(), aliased.alpha.end(), 255), 50);
  EXPECT_GT(levels(Draw(L"Kelvo ag", Font(-24), 1)), 20);
  const LOGFONTW large = Font(-80);
  const Drawn fine = Draw(L"Kelvo", large, 2);
  EXPECT_GT(levels(fine), 20);
  EXPECT_NEAR(fine.size.cx, Measure(L"Kelvo", large, 1).cx, 3);
  // Below 60 pixels the glyphs are drawn stretched and averaged back: as much ink as the grey
  // glyphs of the font itself.
  const auto ink = [](const Drawn& d) { return std::accumulate(d.alpha.begin(), d.alpha.end(), 0.0); };
  const Drawn small_grey = Draw(L"Kelvo ag", Font(-24), 1), small_fine = Draw(L"Kelvo ag", Font(-24), 2);
  EXPECT_GT(levels(small_fine), 20);
  EXPECT_NEAR(ink(small_fine) / ink(small_grey), 1.0, 0.15);
  EXPECT_NEAR(small_fine.size.cx, small_grey.size.cx, 3);
}

// A bold underline is 0.07 of the ascent thick, under the ink from the first non-space character.
TEST(TextRasteriser, UnderlinesTheInk) {
  const LOGFONTW font = Font(-40, 700, 1);
  const TEXTMETRICW metrics = MetricsOf(font);
  const Drawn drawn = Draw(L"   __", font, 1);
  const Drawn plain = Draw(L"   __", Font(-40, 700, 0), 1);
  const double d = metrics.tmAscent * 0.07;
  const int row = static_cast<int>(metrics.tmAscent + 1.5 * d);  // inside the bar
  const auto [ink_left, ink_right] = plain.Ink(0, plain.size.cy);
  int full = 0;
  for (int x = 0; x < drawn.size.cx; ++x) full += drawn.At(x, row) == 255;
  EXPECT_GE(full, ink_right - ink_left - 2);
  EXPECT_EQ(drawn.At(ink_left - 3, row), 0);  // nothing under the leading spaces
}

TEST(TextRasteriser, FindsTheHeightThatFills) {
  const LOGFONTW font = Font(-12);
  EXPECT_EQ(FindFontHeightForHeight(L"", font, 1.0f, 100), 0);
  const int height = FindFontHeightForHeight(L"Kelvo", font, 1.0f, 60);
  ASSERT_LT(height, 0);
  EXPECT_LE(MetricsOf(Font(height)).tmHeight, 60);
  EXPECT_GT(MetricsOf(Font(height - 1)).tmHeight, 60);
}

}  // namespace
