// SPDX-License-Identifier: GPL-3.0-or-later
// What the elements do with their parameters, by invariants of their results: every effect
// changes the page, grey methods give grey, a tone curve maps levels, channel mixes and ranges
// come out as set, masks follow the geometry, shadows and canvases land where the layout says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kba/kim_transparency.h"
#include "klu/filters/effect_elements.h"
#include "klu/filters/tests/element_test_support.h"
#include "klu/filters/tone_colour_elements.h"
#include "tests/support/picture_files.h"

namespace {

using namespace element_test;

class ElementBehaviour : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    page_ = imageops_test::SmoothPicture(64, 48);
  }
  void TearDown() override {
    KIMDeleteImage(page_);
    StartedLibrary::TearDown();
  }
  HIMAGE Run(const wchar_t* uid, const std::vector<Setting>& settings, HIMAGE page = 0) {
    const auto element = Element(uid, settings);
    return element ? RunElement(*element, page ? page : page_) : 0;
  }
  HIMAGE page_ = 0;
};

struct EffectCase {
  const wchar_t* uid;
  std::vector<Setting> settings;
};

// Each effect with settings that do something runs through the page loop, keeps the page size
// unless it makes a frame (the puzzle draws over the picture), a canvas or a crop, and changes
// the pixels.
TEST_F(ElementBehaviour, EveryEffectChangesThePage) {
  const std::vector<EffectCase> cases = {
      {L"Color", {{L"Hue", 40}}},           {L"Color", {{L"Gamma", 150}, {L"Contrast", 30}, {L"Brightness", -20}}},
      {L"Exposure", {}},                     {L"Exposure", {{L"AutoEnhance", 0}, {L"ManualEnhancement", 50}}},
      {L"Enhancement", {}},                  {L"Enhancement", {{L"ComboIndex", 4}}},
      {L"Enhancement", {{L"ComboIndex", 7}}}, {L"ContrastMask", {{L"Strength", 80}, {L"Blur", 10}}},
      {L"ChromAberr", {{L"RCShift", 400}, {L"BYShift", -400}}},
      {L"Equalize", {}},                     {L"Temperature", {}},
      {L"Temperature", {{L"Mode", 2}, {L"Temperature", 3000}}}, {L"Sepia", {}},
      {L"Threshold", {}},                    {L"Unsharp", {{L"Treshold", 0}}},
      {L"Unsharp", {{L"Type", 0}}},          {L"Unsharp", {{L"Type", 2}, {L"Radius", 20.0f}}},
      {L"Unsharp", {{L"Type", 3}, {L"Radius", 20.0f}}}, {L"Unsharp", {{L"Type", 4}, {L"Strength", 100}}},
      {L"Noise", {{L"Despecle", 50}, {L"DespeckleType", 5}}}, {L"SoftFocus", {{L"Detail1", 2.0f}, {L"Detail2", 0.5f}}},
      {L"Vignetting", {}},                   {L"Blur", {}},
      {L"Blur", {{L"Type", 0}, {L"Blur", 50}}}, {L"Blur", {{L"Type", 3}, {L"Blur", 9}, {L"Angle", 30}}},
      {L"Emboss", {}},                       {L"Emboss", {{L"EmbossLightSource", 7}, {L"EmbossDesaturate", 1}}},
      {L"Edge", {}},                         {L"Explosion", {}},
      {L"Oilify", {}},                       {L"Oilify", {{L"OilifyIntensity", 0}}},
      {L"Pencil", {}},                       {L"Pixelize", {}},
      {L"Waves", {}},                        {L"Distort", {{L"DistortAmount", 30}}},
      {L"Deinterlace", {{L"Method", 1}}},    {L"FadeBorder", {}},
      {L"Rotate", {{L"Angle", 30.0f}}},      {L"SoftShadow", {}},
      {L"Border", {{L"CanvasL", 5.0f}}},     {L"Canvas", {}},
      {L"Envelope", {}},                     {L"Envelope", {{L"EnvelopeSelCategoryID", 101}}},
      {L"Envelope", {{L"EnvelopeSelCategoryID", 102}}}, {L"Envelope", {{L"EnvelopeSelCategoryID", 103}}},
      {L"QuickFix", {}},                     {L"Text", {}},
      {L"Overlay", {{L"PIRotation", 1}, {L"PITransparency", 50}}}, {L"Decolorize", {{L"MethodN", 5}}},
      {L"MixChannels", {{L"Method", 3}}},    {L"Gradient", {}},
  };
  for (const EffectCase& c : cases) {
    SCOPED_TRACE(std::string(c.uid, c.uid + std::wcslen(c.uid)));
    const Image result(Run(c.uid, c.settings));
    ASSERT_TRUE(result.Get());
    const bool sameSize = KIMWidth(result.Get()) == 64 && KIMHeight(result.Get()) == 48;
    const std::wstring uid = c.uid;
    const bool keepsSize = uid != L"Border" && uid != L"Canvas" && uid != L"SoftShadow" && uid != L"Rotate" &&
                           uid != L"Distort" &&
                           (uid != L"Envelope" || (!c.settings.empty() && std::get<int>(c.settings[0].value) == 101));
    if (keepsSize) EXPECT_TRUE(sameSize);
    else EXPECT_FALSE(sameSize);
    if (sameSize && KIMbpp(result.Get()) == 24) EXPECT_GT(LargestDifference(result.Get(), page_), 0);
  }
}

// Lightness 50 maps the output onto 0 ... 127 (-127.5 rounds to -128); saturation 0 gives each
// pixel the mean of its channels.
TEST_F(ElementBehaviour, ColourLightnessAndSaturation) {
  std::memset(imageops_test::Row(page_, 0), 255, 3);
  const Image dark(Run(L"Color", {{L"Lightness", 50}}));
  int top = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      for (int c = 0; c < 3; ++c) top = std::max(top, At(dark.Get(), x, y, c));
    }
  }
  EXPECT_EQ(top, 127);
  const Image grey(Run(L"Color", {{L"Saturation", 0}}));
  for (int y = 0; y < 48; y += 5) {
    for (int x = 0; x < 64; x += 5) {
      const int mean = (At(page_, x, y, 0) + At(page_, x, y, 1) + At(page_, x, y, 2)) / 3;
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(At(grey.Get(), x, y, c), mean, 1) << x << "," << y;
    }
  }
}

// Grey by the blue channel (the mixer's monochrome set), by equal normalised weights, and the
// gradient map's default black-to-white ramp over the luma.
TEST_F(ElementBehaviour, GreyMixesAndTheDefaultGradient) {
  const Image blue(Run(L"MixChannels", {{L"Method", 3}}));
  const Image equal(
      Run(L"Decolorize", {{L"MethodN", 9}, {L"GreenChannel", 100}, {L"BlueChannel", 100}, {L"Normalize", 1}}));
  const Image ramp(Run(L"Gradient", {})), luma(Run(L"Decolorize", {{L"MethodN", 0}}));
  for (int y = 0; y < 48; y += 3) {
    for (int x = 0; x < 64; x += 3) {
      const int mean = (At(page_, x, y, 0) + At(page_, x, y, 1) + At(page_, x, y, 2)) / 3;
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(At(blue.Get(), x, y, c), At(page_, x, y, 2));
        EXPECT_NEAR(At(equal.Get(), x, y, c), mean, 1);
        EXPECT_NEAR(At(ramp.Get(), x, y, c), At(luma.Get(), x, y, 0), 1);
      }
    }
  }
}

// Automatic levels per channel on a picture with a blue cast: each channel gets its own black
// and white points from the page's histogram, written back into the element, and the result
// spans the whole range in every channel.
TEST_F(ElementBehaviour, LevelsFromTheHistogramPerChannel) {
  const Image cast(KIMCreateImage(64, 48, 24));
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      BYTE* pixel = imageops_test::PixelAt(cast.Get(), x, y);
      pixel[0] = static_cast<BYTE>(120 + x);      // blue 120 ... 183
      pixel[1] = static_cast<BYTE>(40 + x + y);   // green 40 ... 150
      pixel[2] = static_cast<BYTE>(20 + y);       // red 20 ... 67
    }
  }
  const auto element = Element(L"Levels", {{L"AutoCorrection", 1}, {L"AutoMethod", 1}, {L"ClipShadows", 0.0f},
                                           {L"ClipHighlights", 0.0f}});
  const Image levelled(RunElement(*element, cast.Get()));
  EXPECT_EQ(element->Int(L"InputMinValueR"), 20);
  EXPECT_EQ(element->Int(L"InputMaxValueR"), 67);
  EXPECT_EQ(element->Int(L"InputMinValueG"), 40);
  EXPECT_EQ(element->Int(L"InputMaxValueG"), 150);
  EXPECT_EQ(element->Int(L"InputMinValueB"), 120);
  EXPECT_EQ(element->Int(L"InputMaxValueB"), 183);
  for (int c = 0; c < 3; ++c) {
    int low = 255, high = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        low = std::min(low, At(levelled.Get(), x, y, c));
        high = std::max(high, At(levelled.Get(), x, y, c));
      }
    }
    EXPECT_EQ(low, 0) << c;
    EXPECT_EQ(high, 255) << c;
  }
}

// A stored tone curve from white down to black on the master channel is the negative.
TEST_F(ElementBehaviour, CurvesApplyTheStoredPoints) {
  const auto element = Element(L"Curves", {{L"Linear", 1}});
  const int32_t points[] = {0, 255, 255, 0};
  element->SetBinary(L"RGB", points, sizeof points);
  const Image curved(RunElement(*element, page_)), negative(Run(L"Negative", {}));
  EXPECT_LE(LargestDifference(curved.Get(), negative.Get()), 1);
}

// The negative of an 8-bit grey page inverts its indices and keeps the grey ramp, which
// inverts the picture; a 16-bit grey page stays 16-bit.
TEST_F(ElementBehaviour, NegativeOfGreyPages) {
  const Image grey(imageops_test::RandomPicture(30, 20, 8, 2));
  const Image negative(Run(L"Negative", {}, grey.Get()));
  ASSERT_EQ(KIMbpp(negative.Get()), 8);
  const QIMAGE view = HIMAGE2QIMAGE(negative.Get());
  ASSERT_TRUE(view.palette);
  for (int i = 0; i < 256; i += 17) EXPECT_EQ(view.palette[i].rgbGreen, i);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) EXPECT_EQ(At(negative.Get(), x, y, 0), 255 - At(grey.Get(), x, y, 0));
  }
  const Image deep(KIMCreateImage(30, 20, 16));
  const Image deepNegative(Run(L"Negative", {}, deep.Get()));
  ASSERT_EQ(KIMbpp(deepNegative.Get()), 16);
  EXPECT_EQ(At(deepNegative.Get(), 3, 3, 0), 65535);
}

// Sepia warms every pixel: red at least green, green at least blue.
TEST_F(ElementBehaviour, SepiaIsWarm) {
  const Image page(imageops_test::RandomPicture(40, 30, 24, 3));
  const Image sepia(Run(L"Sepia", {{L"SepiaAge", 40}}, page.Get()));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      EXPECT_GE(At(sepia.Get(), x, y, 0), At(sepia.Get(), x, y, 1));
      EXPECT_GE(At(sepia.Get(), x, y, 1), At(sepia.Get(), x, y, 2));
    }
  }
}

// `EdgeWrap` off repeats the edge pixels: a white column on the left edge of a black page shows
// no edge at the right edge; with the switch on the right edge sees the left column beyond it.
TEST_F(ElementBehaviour, EdgeWrapTakesTheOppositeEdge) {
  const Image page(KIMCreateImage(20, 10, 24));
  for (int y = 0; y < 10; ++y) std::memset(imageops_test::Row(page.Get(), y), 255, 3);
  for (const int wrap : {0, 1}) {
    const Image edges(Run(L"Edge", {{L"EdgeWrap", wrap}}, page.Get()));
    EXPECT_EQ(At(edges.Get(), 19, 5, 1) > 0, wrap == 1) << wrap;
    EXPECT_GT(At(edges.Get(), 1, 5, 1), 0) << wrap;
  }
}

// The `Blur` of the contrast mask reaches the operation in a batch (the page loop's scale of 0
// stands for no scaling).
TEST_F(ElementBehaviour, ContrastMaskUsesItsBlur) {
  const Image sharp(Run(L"ContrastMask", {{L"Strength", 80}, {L"Blur", 0}}));
  const Image soft(Run(L"ContrastMask", {{L"Strength", 80}, {L"Blur", 30}}));
  EXPECT_GT(LargestDifference(sharp.Get(), soft.Get()), 0);
}

// The hue wheel of the fringe colour: 42.5 steps a sixth, read as degrees by 180 / 127.
TEST(ChromAberrHue, OfPickedColours) {
  struct Case {
    unsigned colour;
    int hue;
  } const cases[] = {{0x0000FF, 0}, {0x00FF00, 120}, {0xFF0000, 240}, {0x808080, 0}, {0x00FFFF, 60}, {0xFF00FF, 301}};
  for (const Case& c : cases) EXPECT_EQ(CFE_ChromAberr::PickedHue(c.colour), c.hue) << std::hex << c.colour;
}

TEST(SoftShadowLayout, AlongOneAxis) {
  struct Case {
    int shift, blur;
    CFE_SoftShadow::Layout layout;
  } const cases[] = {{20, 20, {30, 0, 40}}, {-20, 20, {10, 30, 30}}, {5, 20, {15, 5, 25}}, {0, 7, {3, 3, 6}}};
  for (const Case& c : cases) {
    const auto l = CFE_SoftShadow::LayoutAlong(c.shift, c.blur);
    EXPECT_EQ(l.shadow, c.layout.shadow) << c.shift;
    EXPECT_EQ(l.picture, c.layout.picture) << c.shift;
    EXPECT_EQ(l.growth, c.layout.growth) << c.shift;
  }
}

// The defaults on a 100 x 100 picture: a 140 x 140 canvas, the picture at (0, 0), its shadow
// at (30, 30); a fully transparent shadow leaves the background colour.
TEST_F(ElementBehaviour, SoftShadowCanvas) {
  const Image page(imageops_test::RandomPicture(100, 100, 24, 8));
  const Image shadowed(Run(L"SoftShadow", {}, page.Get()));
  ASSERT_EQ(KIMWidth(shadowed.Get()), 140);
  ASSERT_EQ(KIMHeight(shadowed.Get()), 140);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(At(shadowed.Get(), 50, 50, c), At(page.Get(), 50, 50, c));
  EXPECT_LT(At(shadowed.Get(), 120, 120, 0), 200) << "the shadow";
  const Image faint(Run(L"SoftShadow", {{L"Transparency", 100}, {L"BackgroundColor", 0x00FF00}}, page.Get()));
  EXPECT_EQ(At(faint.Get(), 120, 120, 1), 255);
  EXPECT_EQ(At(faint.Get(), 120, 120, 0), 0);
}

// A relative canvas shrinks with a negative size and never below one pixel; percent borders are
// per cent of the width left and right and of the height top and bottom.
TEST_F(ElementBehaviour, CanvasAndBorderSizes) {
  const Image smaller(Run(L"Canvas", {{L"Relative", 1}, {L"Width", -10}, {L"Height", -100}}));
  EXPECT_EQ(KIMWidth(smaller.Get()), 54);
  EXPECT_EQ(KIMHeight(smaller.Get()), 1);
  const Image page(KIMCreateImage(1000, 500, 24));
  const Image framed(Run(L"Border",
                         {{L"PBUnits", 1},
                          {L"CanvasL", 10.0f},
                          {L"CanvasR", 10.0f},
                          {L"CanvasT", 10.0f},
                          {L"CanvasB", 10.0f}},
                         page.Get()));
  EXPECT_EQ(KIMWidth(framed.Get()), 1200);
  EXPECT_EQ(KIMHeight(framed.Get()), 600);
}

// The transparency mask follows the canvas (new area opaque), the crop and the border; a blur
// blurs it too.
TEST_F(ElementBehaviour, MasksFollowTheGeometry) {
  const Image alpha(KimCreateImageEx(64, 48, 8, 1, 1));
  KimInitAlphaPalette(alpha.Get());
  for (int y = 0; y < 48; ++y) std::memset(imageops_test::Row(alpha.Get(), y), y < 24 ? 0 : 255, 64);
  struct Case {
    const wchar_t* uid;
    std::vector<Setting> settings;
    int width, height;
    int x, y, opacity;  // a pixel of the resulting mask
  } const cases[] = {
      {L"Canvas", {{L"Width", 80}, {L"Height", 60}, {L"Anchor", 8}}, 80, 60, 70, 5, 255},
      {L"Canvas", {{L"Width", 80}, {L"Height", 60}, {L"Anchor", 8}}, 80, 60, 70, 20, 0},
      {L"Crop", {{L"Width", 20}, {L"Height", 20}, {L"Align", 4}}, 20, 20, 5, 5, 255},
      {L"Border", {{L"CanvasT", 4.0f}}, 64, 52, 10, 1, 255},
      {L"Blur", {{L"Blur", 5}}, 64, 48, 10, 24, -1},
  };
  for (const Case& c : cases) {
    const auto element = Element(c.uid, c.settings);
    HIMAGE mask = 0;
    const Image result(RunElement(*element, page_, alpha.Get(), &mask));
    const Image owned(mask);
    ASSERT_TRUE(result.Get()) << std::wstring(c.uid);
    ASSERT_TRUE(mask) << std::wstring(c.uid);
    EXPECT_EQ(KIMWidth(mask), c.width) << std::wstring(c.uid);
    EXPECT_EQ(KIMHeight(mask), c.height) << std::wstring(c.uid);
    const int opacity = At(mask, c.x, c.y, 0);
    if (c.opacity >= 0) EXPECT_EQ(opacity, c.opacity) << std::wstring(c.uid);
    else EXPECT_TRUE(opacity > 0 && opacity < 255) << std::wstring(c.uid) << " " << opacity;
  }
}

// A free rotation with its crop leaves none of the corner fill.
TEST_F(ElementBehaviour, RotationCropLeavesNoFill) {
  for (const int crop : {0, 1}) {
    const Image turned(Run(L"Rotate", {{L"Angle", 25.0f}, {L"Color", 0xFF00FF}, {L"AutoCrop", crop}}));
    int fill = 0;
    for (int y = 0; y < KIMHeight(turned.Get()); ++y) {
      for (int x = 0; x < KIMWidth(turned.Get()); ++x) {
        fill += At(turned.Get(), x, y, 0) == 255 && At(turned.Get(), x, y, 1) == 0 && At(turned.Get(), x, y, 2) == 255;
      }
    }
    EXPECT_EQ(fill > 0, crop == 0) << crop;
  }
}

}  // namespace
