// SPDX-License-Identifier: GPL-3.0-or-later
// Fill and pen style accessors: the leading words the two styles share, ordered gradient stops,
// the colour at a position, and lightness changes reaching the styles' colours.
#include "vexport/view/styles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vexport::CColor;
using vexport::view::CFillStyle;
using vexport::view::CPenStyle;
using vexport::view::CStyleWords;

// The two styles read the same leading words under different meanings. Each value set is
// different, so a setter that wrote to the wrong word would show in GetParams.
TEST(Styles, LeadingWordsServeBothStyles) {
  CPenStyle pen;
  CFillStyle fill;
  EXPECT_EQ(pen.GetType(), 99);  // a new pen draws no line
  EXPECT_EQ(pen.GetParamA(), 0);
  EXPECT_EQ(pen.GetParamC(), 0);
  EXPECT_EQ(pen.GetParamB(), 0);
  pen.SetParamA(35);   // width
  // The qualified name is needed: the fill has a SetParamA of its own, which sets the angle and
  // hides this one.
  fill.CStyleWords::SetParamA(40);  // centre x through the same accessor
  EXPECT_EQ(pen.GetParamA(), 35);
  EXPECT_EQ(fill.GetParamA(), 40);
  fill.SetParamA(45);  // a fill's angle: the fourth word, a pen's end line end
  EXPECT_EQ(fill.CStyleWords::GetParamB(), 45);
  fill.SetParamB(12);  // bands
  fill.SetParamC(60);
  fill.SetType(CFillStyle::kRadial);
  int32_t type, x, y, angle, steps;
  fill.GetParams(&type, &x, &y, &angle, &steps);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 60);
  EXPECT_EQ(angle, 45);
  EXPECT_EQ(steps, 12);
  // Extras are set by index: 2 is the tiling, 7 and 8 the tile's width and height, 9 the keeping
  // of proportions.
  fill.SetExtra(2, 1);
  fill.SetExtra(7, 500);
  fill.SetExtra(8, 700);
  fill.SetExtra(9, 1);
  EXPECT_EQ(fill.GetTiling(), 1);
  EXPECT_EQ(fill.GetTileWidth(), 500);
  EXPECT_EQ(fill.GetTileHeight(), 700);
  EXPECT_EQ(fill.GetKeepProportions(), 1);
}

// Writes a space after each position, the last one too, so the expected texts end in a space.
std::string Positions(const CFillStyle& fill) {
  std::string out;
  for (uint32_t i = 0; i < fill.GetColorStopCount(); ++i)
    out += std::to_string(fill.GetColorStops()[i].position) + " ";
  return out;
}

TEST(Styles, StopsStayOrderedByPosition) {
  CFillStyle fill;
  fill.AddColorStop(CColor(RGB(1, 0, 0)), 50, 0);
  fill.AddColorStop(CColor(RGB(2, 0, 0)), 0, 0);
  fill.AddColorStop(CColor(RGB(3, 0, 0)), 100, 0);
  EXPECT_EQ(Positions(fill), "0 50 100 ");
  // With 1 as the last argument a second stop at 50 adds no entry; with 0, as below, it goes in
  // front of the one already there.
  fill.AddColorStop(CColor(RGB(4, 0, 0)), 50, 1);
  EXPECT_EQ(Positions(fill), "0 50 100 ");
  fill.AddColorStop(CColor(RGB(5, 0, 0)), 50, 0);
  EXPECT_EQ(Positions(fill), "0 50 50 100 ");
  EXPECT_EQ(fill.GetColorStops()[1].color.GetRGB(1), RGB(5, 0, 0));  // in front of the first 50
  fill.ClearColorStops();
  EXPECT_EQ(fill.GetColorStopCount(), 0u);
}

TEST(Styles, ColourAtAPositionBlendsBetweenStops) {
  CFillStyle fill;
  fill.AddColorStop(CColor(RGB(0, 0, 0)), 0, 1);
  fill.AddColorStop(CColor(RGB(255, 255, 255)), 50, 1);
  fill.AddColorStop(CColor(RGB(200, 0, 100)), 100, 1);
  struct Case {
    int32_t position, reverse;
    COLORREF colour;
  };
  // Halfway between white and (200, 0, 100), position 75 gives 227.5, 127.5 and 177.5, each cut to
  // a whole number. A position below 0 gives the last stop's colour, and reversing reads 25 as 75.
  const Case cases[] = {{25, 0, RGB(127, 127, 127)},  // truncated
                        {0, 0, RGB(0, 0, 0)},
                        {50, 0, RGB(255, 255, 255)},
                        {75, 0, RGB(227, 127, 177)},
                        {100, 0, RGB(200, 0, 100)},
                        {-5, 0, RGB(200, 0, 100)},
                        {25, 1, RGB(227, 127, 177)}};
  for (const Case& c : cases) EXPECT_EQ(fill.GetColorAt(c.position, c.reverse), c.colour) << c.position;
  for (int p = 0; p <= 100; ++p) EXPECT_EQ(fill.GetColorAt(p, 1), fill.GetColorAt(100 - p, 0)) << p;

  CFillStyle late;  // no stop below: black from 0
  late.AddColorStop(CColor(RGB(100, 200, 50)), 50, 1);
  // The position 25 is halfway from the black at 0 to the stop at 50, so each channel is halved. A
  // stop may also lie beyond 100.
  late.AddColorStop(CColor(RGB(100, 200, 50)), 101, 1);
  EXPECT_EQ(late.GetColorAt(25, 0), RGB(50, 100, 25));
}

TEST(Styles, LightnessReachesStopsOfGradientFillsOnly) {
  for (int32_t type : {CFillStyle::kSolid, CFillStyle::kLinear, CFillStyle::kContour, CFillStyle::kBitmap}) {
    CFillStyle fill;
    fill.SetType(type);
    const CColor grey(RGB(128, 128, 128));
    fill.SetColor(&grey);
    fill.AddColorStop(grey, 0, 1);
    fill.AdjustLightness(50);
    // Relies on the gradient types being numbered without a gap from kLinear to kContour, with
    // solid and bitmap fills outside that range.
    const bool gradient = type >= CFillStyle::kLinear && type <= CFillStyle::kContour;
    // The fill's own colour changes for each type tested, about halfway from 128 to white; the
    // stop follows only in a gradient.
    EXPECT_EQ(fill.GetColor().GetRGB(1), RGB(191, 191, 191));
    EXPECT_EQ(fill.GetColorStops()[0].color.GetRGB(1), gradient ? RGB(191, 191, 191) : RGB(128, 128, 128)) << type;
  }
  CPenStyle pen;
  pen.SetColor(CColor(RGB(128, 128, 128)));
  pen.AdjustLightness(-50);
  // A negative amount darkens: -50 takes 128 about halfway to black.
  EXPECT_EQ(pen.GetColor().GetRGB(1), RGB(63, 63, 63));
}

}  // namespace
