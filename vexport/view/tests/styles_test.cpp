// SPDX-License-Identifier: GPL-3.0-or-later
// Fill and pen style accessors: the leading words the two styles share, ordered gradient stops,
// the colour at a position, and lightness changes checked against Python's colorsys.
#include "vexport/view/styles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/test_support.h"

namespace {

constexpr COLORREF kNoAnswer = 0xFFFFFFFF;

using vexport::view::CColor;
using vexport::view::CFillStyle;
using vexport::view::CPenStyle;
using vexport::view::CStyleWords;

TEST(Styles, LeadingWordsServeBothStyles) {
  CPenStyle pen;
  CFillStyle fill;
  EXPECT_EQ(pen.GetType(), 99);  // a new pen draws no line
  EXPECT_EQ(pen.GetParamA(), 0);
  EXPECT_EQ(pen.GetParamC(), 0);
  EXPECT_EQ(pen.GetParamB(), 0);
  pen.SetParamA(35);   // width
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
  fill.SetExtra(2, 1);
  fill.SetExtra(7, 500);
  fill.SetExtra(8, 700);
  fill.SetExtra(9, 1);
  EXPECT_EQ(fill.GetTiling(), 1);
  EXPECT_EQ(fill.GetTileWidth(), 500);
  EXPECT_EQ(fill.GetTileHeight(), 700);
  EXPECT_EQ(fill.GetKeepProportions(), 1);
}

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
  late.AddColorStop(CColor(RGB(100, 200, 50)), 101, 1);
  EXPECT_EQ(late.GetColorAt(25, 0), RGB(50, 100, 25));
}

// Python's colorsys, the independent check of the lightness change of a coloured value.
COLORREF ColorsysLightness(COLORREF rgb, int percent) {
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {"-c",
       "import colorsys as c,sys\n"
       "r,g,b,p=(int(v) for v in sys.argv[1:5])\n"
       "h,l,s=c.rgb_to_hls(r/255,g/255,b/255)\n"
       "L=int(l*100+0.5); L=L+int(p*(L if p<0 else 100-L)/100.0)\n"
       "x=c.hls_to_rgb(int(h*360+0.5)/360,L/100,int(s*100+0.5)/100)\n"
       "print(*[int(v*255) for v in x])\n",
       std::to_string(GetRValue(rgb)), std::to_string(GetGValue(rgb)), std::to_string(GetBValue(rgb)),
       std::to_string(percent)});
  std::istringstream in(run.out);
  int r = -1, g = -1, b = -1;
  if (run.exit_code != 0 || !(in >> r >> g >> b)) return kNoAnswer;
  return RGB(r, g, b);
}

TEST(Styles, LightnessMovesByAShareOfTheRemainingRange) {
  struct Grey {
    BYTE grey;
    int percent;
    BYTE expected;
  };
  // d = grey*100/255; d' = d + percent of the room; d'*255/100.
  const Grey greys[] = {{128, 50, 191}, {128, -50, 63}, {0, 100, 255}, {255, -100, 0}};
  for (const Grey& g : greys) {
    CColor colour(RGB(g.grey, g.grey, g.grey));
    colour.AdjustLightness(g.percent);
    EXPECT_EQ(colour.GetRGB(1), RGB(g.expected, g.expected, g.expected)) << int(g.grey) << " " << g.percent;
  }
  const COLORREF colours[] = {RGB(200, 40, 40), RGB(10, 120, 220), RGB(90, 200, 30), RGB(200, 190, 40)};
  for (COLORREF rgb : colours) {
    for (int percent : {-60, -20, 30, 70}) {
      const COLORREF expected = ColorsysLightness(rgb, percent);
      ASSERT_NE(expected, kNoAnswer) << "python3 colorsys did not answer";
      CColor colour(rgb);
      colour.AdjustLightness(percent);
      const COLORREF got = colour.GetRGB(1);
      // Within one step of a channel: the hue ramp is computed in another order.
      EXPECT_NEAR(GetRValue(got), GetRValue(expected), 1) << rgb << " " << percent;
      EXPECT_NEAR(GetGValue(got), GetGValue(expected), 1) << rgb << " " << percent;
      EXPECT_NEAR(GetBValue(got), GetBValue(expected), 1) << rgb << " " << percent;
    }
  }
}

TEST(Styles, LightnessReachesStopsOfGradientFillsOnly) {
  for (int32_t type : {CFillStyle::kSolid, CFillStyle::kLinear, CFillStyle::kContour, CFillStyle::kBitmap}) {
    CFillStyle fill;
    fill.SetType(type);
    const CColor grey(RGB(128, 128, 128));
    fill.SetColor(&grey);
    fill.AddColorStop(grey, 0, 1);
    fill.AdjustLightness(50);
    const bool gradient = type >= CFillStyle::kLinear && type <= CFillStyle::kContour;
    EXPECT_EQ(fill.GetColor().GetRGB(1), RGB(191, 191, 191));
    EXPECT_EQ(fill.GetColorStops()[0].color.GetRGB(1), gradient ? RGB(191, 191, 191) : RGB(128, 128, 128)) << type;
  }
  CPenStyle pen;
  pen.SetColor(CColor(RGB(128, 128, 128)));
  pen.AdjustLightness(-50);
  EXPECT_EQ(pen.GetColor().GetRGB(1), RGB(63, 63, 63));
}

}  // namespace
