// SPDX-License-Identifier: GPL-3.0-or-later
// The paper saver's sizes as tables: which ready-made size a width and height name in either
// unit, and which prints with their spacing a sheet's printable area takes.
#include "klu/publish/publisher/paper_saver_sizes.h"

#include <gtest/gtest.h>

#include "klu/publish/publisher/publisher_settings.h"
#include "platform/win/format.h"

namespace {

constexpr int kMillimetres = 1000, kInches = 25400;

TEST(PaperSaverSizes, TheFieldsNameTheFirstReadyMadeSizeTheyEqualExactly) {
  const struct {
    float width, height;
    int factor;
    int entry;
  } cases[] = {{210, 297, kMillimetres, 0},       {210.5f, 297, kMillimetres, kOwnSizeEntry},
               {297, 210, kMillimetres, kOwnSizeEntry}, {101.6f, 152.4f, kMillimetres, 6},
               {215.9f, 355.6f, kMillimetres, 2}, {35, 45, kMillimetres, 9},
               {50, 50, kMillimetres, 8},
               {8.5f, 11, kInches, 1},            {4, 6, kInches, 6},
               {210, 297, kInches, kOwnSizeEntry}};
  for (const auto& c : cases) {
    EXPECT_EQ(MatchReadyMadeSize(c.width, c.height, c.factor), c.entry) << c.width << " x " << c.height;
  }
  EXPECT_STREQ(ReadyMadeSizes()[6].name, L"4 x 6 in (10 x 15 cm)");
}

TEST(PaperSaverSizes, AReadyMadeSizeInInchesIsItsMillimetresOver25Point4) {
  const ReadyMadeSize& size = ReadyMadeSizes()[6];
  EXPECT_EQ(kp::FormatW(L"%3.3f x %3.3f", ReadyMadeWidth(size, kInches), ReadyMadeHeight(size, kInches)),
            L"4.000 x 6.000");
  EXPECT_EQ(kp::FormatW(L"%3.3f", ReadyMadeHeight(ReadyMadeSizes()[5], kInches)), L"7.000");
  EXPECT_EQ(ReadyMadeWidth(ReadyMadeSizes()[1], kMillimetres), 215.9f);
}

TEST(PaperSaverSizes, APrintFitsWhenItsCellFitsThePrintableAreaUprightOrTurned) {
  // A 100 x 150 mm print with 5 mm spacing takes a cell of 110 x 160 mm.
  const auto sheet = [](int width, int height) {
    PageFormat format;
    format.formatWidth = width + 20000;
    format.formatHeight = height + 20000;
    return format;
  };
  const struct {
    const char* area;
    PageFormat sheet;
    bool fits;
  } cases[] = {{"100 x 200", sheet(100000, 200000), false}, {"170 x 120, turned", sheet(170000, 120000), true},
               {"110 x 160", sheet(110000, 160000), true},  {"160 x 110, turned", sheet(160000, 110000), true},
               {"109.999 x 200", sheet(109999, 200000), false}};
  for (const auto& c : cases) EXPECT_EQ(PrintFitsSheet(100, 150, 5, kMillimetres, c.sheet), c.fits) << c.area;
  // In inches: 4 x 6 in with 0.1 in spacing is a cell of 4.2 x 6.2 in.
  EXPECT_TRUE(PrintFitsSheet(4, 6, 0.1f, kInches, sheet(106680, 157480)));
  EXPECT_FALSE(PrintFitsSheet(4, 6, 0.1f, kInches, sheet(106679, 157480)));
}

}  // namespace
