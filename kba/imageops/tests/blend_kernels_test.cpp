// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/blend_kernels.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"
#include "tests/support/pixman_blend.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

using Pixel8 = std::array<uint8_t, 3>;
using Pixel16 = std::array<uint16_t, 3>;

// One call of a kernel; alphas below 0 are absent.
template <typename T, typename A>
std::array<T, 3> Blend(KimBlendKernel kernel, std::array<T, 3> s, std::array<T, 3> b, int sa, int ba = -1,
                       int* da = nullptr, KimAlphaWeight weight = KimAlphaWeightAtop) {
  std::array<T, 3> d{};
  const A source_alpha = static_cast<A>(sa);
  const A backdrop_alpha = static_cast<A>(ba);
  A destination_alpha = 0;
  kernel(s.data(), b.data(), d.data(), &source_alpha, ba < 0 ? nullptr : &backdrop_alpha,
         da ? &destination_alpha : nullptr, 3, weight);
  if (da) *da = destination_alpha;
  return d;
}

TEST(BlendKernels, WorkedExamples) {
  EXPECT_EQ(KimBlendChannel(17, 0, 0, 255), 1);      // screen of two zeros
  EXPECT_EQ(KimBlendChannel(27, 255, 255, 255), 2);  // exclusion of two full scales
  EXPECT_EQ(KimBlendChannel(18, 255, 9, 255), 255);  // colour dodge at full scale
  EXPECT_EQ(KimBlendChannel(18, 255, 0, 255), 0);
  EXPECT_EQ(KimBlendChannel(18, 65535, 0, 65535), 0);
  EXPECT_EQ(KimBlendChannel(23, 0, 200, 255), 0);    // vivid light at the ends
  EXPECT_EQ(KimBlendChannel(23, 255, 3, 255), 255);
  EXPECT_EQ(KimBlendChannel(23, 65535, 3, 65535), 65535);
  EXPECT_EQ(KimBlendChannel(23, 10, 0, 255), 0);     // a large quotient clamps to 0

  // Over: an opaque source exactly, a transparent one leaves the backdrop exactly.
  const Pixel8 s = {10, 200, 77}, b = {250, 3, 128};
  EXPECT_EQ((Blend<uint8_t, uint8_t>(KimBlendNormal8, s, b, 255, -1, nullptr, KimAlphaWeightOver)), s);
  EXPECT_EQ((Blend<uint8_t, uint8_t>(KimBlendNormal8, s, b, 0, -1, nullptr, KimAlphaWeightOver)), b);
  // Plus with both alphas full: the mean, alpha clamped to full scale.
  int alpha = 0;
  EXPECT_EQ((Blend<uint8_t, uint8_t>(KimBlendNormal8, s, b, 255, 255, &alpha, KimAlphaWeightPlus)),
            (Pixel8{130, 101, 102}));
  EXPECT_EQ(alpha, 255);
  // Fast over with 8-bit alpha 128 on an opaque backdrop: source x 128/255 + backdrop x 127/255.
  const Pixel16 s16 = {51400, 0, 30000}, b16 = {0, 60000, 30000};
  EXPECT_EQ((Blend<uint16_t, uint8_t>(KimBlendNormalFast16A8, s16, b16, 128)), (Pixel16{25801, 29882, 30000}));

  // A blend mode with source alpha 0 keeps the backdrop and its alpha.
  const auto multiply = KimBlendModeKernel(13, KimBlendFormat::k24A8);
  EXPECT_EQ((Blend<uint8_t, uint8_t>(multiply, s, b, 0, 90, &alpha)), b);
  EXPECT_EQ(alpha, 90);
  // A transparent backdrop: both weights 0; the separable modes write 0, the others the
  // backdrop; the finishing pass then shows the source with its alpha.
  EXPECT_EQ((Blend<uint8_t, uint8_t>(multiply, s, b, 200, 0, &alpha)), (Pixel8{0, 0, 0}));
  EXPECT_EQ(alpha, 0);
  EXPECT_EQ((Blend<uint8_t, uint8_t>(KimBlendModeKernel(29, KimBlendFormat::k24A8), s, b, 200, 0, &alpha)), b);
  Pixel8 d = {0, 0, 0};
  uint8_t source_alpha = 200, destination_alpha = 0;
  KimBlendFinish8(s.data(), b.data(), d.data(), &source_alpha, nullptr, &destination_alpha, 3, KimAlphaWeightPlus);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(d[c], s[c], 1) << c;  // up to truncation
  EXPECT_NEAR(destination_alpha, 200, 1);
}

// The row forms give the kernels' bytes (over, and every separable mode under the atop
// weighting), for every alpha and on every vector target this processor runs, also for a row
// whose end is not a whole vector.
TEST(BlendKernels, RowsGiveTheKernelsBytesOnEveryTarget) {
  const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
  ASSERT_GT(targets.size(), 1u);
  std::array<uint8_t, 256> alpha{};
  std::array<uint8_t, 3 * 256> source{}, backdrop{}, row{}, pixels{};
  for (int a = 0; a < 256; ++a) alpha[static_cast<size_t>(a)] = static_cast<uint8_t>(a);
  for (int mode = 0; mode <= kKimLastSeparableMode; mode = mode == 0 ? kKimFirstBlendMode : mode + 1) {
    const KimBlendKernel kernel = mode == 0 ? KimBlendNormal8 : KimBlendModeKernel(mode, KimBlendFormat::k24A8);
    const KimAlphaWeight weight = mode == 0 ? KimAlphaWeightOver : KimAlphaWeightAtop;
    for (int s = 0; s < 256; s += mode == 0 ? 7 : 15) {
      for (int b = 0; b < 256; b += mode == 0 ? 5 : 17) {
        for (int a = 0; a < 256; ++a) {
          for (int c = 0; c < 3; ++c) {
            source[static_cast<size_t>(3 * a + c)] = static_cast<uint8_t>(s + c);
            backdrop[static_cast<size_t>(3 * a + c)] = static_cast<uint8_t>(b + 2 * c);
          }
          kernel(&source[static_cast<size_t>(3 * a)], &backdrop[static_cast<size_t>(3 * a)],
                 &pixels[static_cast<size_t>(3 * a)], &alpha[static_cast<size_t>(a)], nullptr, nullptr, 3, weight);
        }
        for (const int64_t target : targets) {
          hwy::SetSupportedTargetsForTest(target);
          for (const int width : {256, 253}) {
            row.fill(7);
            KimBlendRow8(mode, source.data(), alpha.data(), backdrop.data(), row.data(), width);
            ASSERT_TRUE(std::equal(row.begin(), row.begin() + 3 * width, pixels.begin()))
                << hwy::TargetName(target) << ": mode " << mode << ", " << s << " over " << b << ", width " << width;
            ASSERT_EQ(row[3 * 255], width == 256 ? pixels[3 * 255] : 7) << "wrote beyond the row";
          }
        }
      }
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

// The over row takes each channel byte's weights from its own pixel: at widths about every
// vector's end (a lone pixel, one short of, at and one past 4, 8 and 16 pixels, several runs
// and a tail) and under transparent, opaque and varied alphas it gives the kernel's bytes on
// every target, and writes nothing beyond the row.
TEST(BlendKernels, OverRowTakesEachPixelsAlphaAtEveryWidth) {
  struct Case {
    const char* alphas;
    uint8_t (*alpha)(int pixel);
  };
  const Case cases[] = {
      {"transparent", [](int) -> uint8_t { return 0; }},
      {"opaque", [](int) -> uint8_t { return 255; }},
      {"varied", [](int pixel) { return static_cast<uint8_t>(1 + pixel * 37 % 254); }},
  };
  const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
  constexpr int kLongest = 50;
  for (const Case& c : cases) {
    std::array<uint8_t, kLongest> alpha{};
    std::array<uint8_t, 3 * kLongest> source{}, backdrop{}, expected{};
    for (int x = 0; x < kLongest; ++x) {
      alpha[static_cast<size_t>(x)] = c.alpha(x);
      for (int k = 3 * x; k < 3 * x + 3; ++k) {
        source[static_cast<size_t>(k)] = static_cast<uint8_t>(k * 29 + 3);
        backdrop[static_cast<size_t>(k)] = static_cast<uint8_t>(250 - k * 11);
      }
      KimBlendNormal8(&source[static_cast<size_t>(3 * x)], &backdrop[static_cast<size_t>(3 * x)],
                      &expected[static_cast<size_t>(3 * x)], &alpha[static_cast<size_t>(x)], nullptr, nullptr, 3,
                      KimAlphaWeightOver);
    }
    for (const int64_t target : targets) {
      hwy::SetSupportedTargetsForTest(target);
      for (const int width : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 49}) {
        std::array<uint8_t, 3 * kLongest> row{};
        row.fill(7);
        KimBlendRow8(0, source.data(), alpha.data(), backdrop.data(), row.data(), width);
        EXPECT_TRUE(std::equal(row.begin(), row.begin() + 3 * width, expected.begin()))
            << hwy::TargetName(target) << ", " << c.alphas << ", width " << width;
        EXPECT_TRUE(std::all_of(row.begin() + 3 * width, row.end(), [](uint8_t v) { return v == 7; }))
            << hwy::TargetName(target) << ", " << c.alphas << ", width " << width << ": wrote beyond the row";
      }
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

TEST(BlendKernels, NonSeparableModes) {
  const auto kernel = [](int mode) { return KimBlendModeKernel(mode, KimBlendFormat::k24A8); };
  // Saturation over a grey backdrop leaves it as it is.
  const Pixel8 grey = {90, 90, 90}, red = {0, 0, 255};
  EXPECT_EQ((Blend<uint8_t, uint8_t>(kernel(30), red, grey, 255)), grey);
  // Colour with a black source: a grey of the backdrop's luma.
  const Pixel8 backdrop = {20, 180, 60};
  const Pixel8 grey_of = Blend<uint8_t, uint8_t>(kernel(31), Pixel8{0, 0, 0}, backdrop, 255);
  EXPECT_EQ(grey_of[0], grey_of[1]);
  EXPECT_EQ(grey_of[1], grey_of[2]);
  EXPECT_NEAR(grey_of[0], 0.299 * 60 + 0.587 * 180 + 0.114 * 20, 1.0);
  // Luminosity keeps the backdrop's hue and saturation and takes the source's luma.
  const Pixel8 lum = Blend<uint8_t, uint8_t>(kernel(32), Pixel8{200, 200, 200}, backdrop, 255);
  double h1, s1, y1, h2, s2, y2;
  KimRGBToHSY(lum[2] / 255.0, lum[1] / 255.0, lum[0] / 255.0, h1, s1, y1);
  KimRGBToHSY(60 / 255.0, 180 / 255.0, 20 / 255.0, h2, s2, y2);
  EXPECT_NEAR(y1, 200 / 255.0, 0.01);
  EXPECT_NEAR(h1, h2, 0.02);
}

TEST(BlendKernels, HsyRoundTripsAndKeepsLumaWhenCut) {
  for (const auto& [r, g, b] : {std::array{0.2, 0.5, 0.1}, {0.9, 0.1, 0.4}, {0.3, 0.3, 0.8}, {0.6, 0.6, 0.6}}) {
    double h, s, y, r2, g2, b2;
    KimRGBToHSY(r, g, b, h, s, y);
    KimHSYToRGB(h, s, y, r2, g2, b2);
    EXPECT_NEAR(r2, r, 1e-9);
    EXPECT_NEAR(g2, g, 1e-9);
    EXPECT_NEAR(b2, b, 1e-9);
  }
  // Pure blue hue, full saturation, luma 0.5: blue at 1, the luma kept, the saturation lower.
  double r, g, b;
  KimHSYToRGB(4.0 / 6.0, 1.0, 0.5, r, g, b);
  EXPECT_DOUBLE_EQ(b, 1.0);
  EXPECT_NEAR(0.299 * r + 0.587 * g + 0.114 * b, 0.5, 1e-12);
  EXPECT_GT(r, 0.0);
  EXPECT_NEAR(r, g, 1e-12);
}

// Where our blend functions and ImageMagick's compose operators are defined alike.
struct Operator {
  const char* name;  // null: no such operator; the formula in double instead
  int tolerance;
  bool (*alike)(int s);
};

bool Everywhere(int) { return true; }
// Colour burn divides by s + 1 and 256 where the tool divides by s and 255; they meet from
// the middle up.
bool UpperHalf(int s) { return s >= 128; }
// At the ends our kernels give 0 for a black backdrop under a white source (and vivid light
// 0 for a black source); the tool gives full scale.
bool InsideTheEnds(int s) { return s > 0 && s < 255; }

const std::array<Operator, 17> kOperators = {{
    {"Darken", 0, Everywhere},       {"Multiply", 1, Everywhere},    {"ColorBurn", 2, UpperHalf},
    {"LinearBurn", 0, Everywhere},   {"Lighten", 0, Everywhere},     {"Screen", 2, Everywhere},
    {"ColorDodge", 1, InsideTheEnds}, {"LinearDodge", 0, Everywhere}, {"Overlay", 2, Everywhere},
    {nullptr, 3, Everywhere},        {"HardLight", 2, Everywhere},   {"VividLight", 2, InsideTheEnds},
    {"LinearLight", 2, Everywhere},  {"PinLight", 2, Everywhere},    {"Difference", 0, Everywhere},
    {"Exclusion", 3, Everywhere},    {nullptr, 2, Everywhere},
}};

// The documented soft light (b^2 (1 - 2s) + 2sb) or negation in double.
double Formula(int mode, double s, double b) { return mode == 21 ? b * b * (1 - 2 * s) + 2 * s * b : 1 - std::fabs(1 - s - b); }

// The separable modes on opaque pictures agree with ImageMagick's compose operators; exclusion
// divides by 128 where the tool multiplies by 2/255, which moves it by up to three levels.
TEST(BlendKernels, SeparableModesAgreeWithImageMagick) {
  const auto dir = kelvo::test::MakeTempDir("compose");
  const KimImageRef source(KIMCreateImage(256, 256, 24));
  const KimImageRef backdrop(KIMCreateImage(256, 256, 24));
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      for (int c = 0; c < 3; ++c) {
        Row(source.Get(), y)[3 * x + c] = static_cast<BYTE>(c == 1 ? 255 - x : x);
        Row(backdrop.Get(), y)[3 * x + c] = static_cast<BYTE>(c == 2 ? 255 - y : y);
      }
    }
  }
  WritePicture(source.Get(), dir / "source.ppm");
  WritePicture(backdrop.Get(), dir / "backdrop.ppm");
  for (int mode = 12; mode <= 28; ++mode) {
    const Operator& op = kOperators[static_cast<size_t>(mode - 12)];
    const KimBlendKernel kernel = KimBlendModeKernel(mode, KimBlendFormat::k24A8);
    const uint8_t opaque = 255;
    const KimImageRef ours(KIMCreateImage(256, 256, 24));
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        kernel(Row(source.Get(), y) + 3 * x, Row(backdrop.Get(), y) + 3 * x, Row(ours.Get(), y) + 3 * x, &opaque,
               nullptr, nullptr, 3, KimAlphaWeightAtop);
      }
    }
    if (op.name) {
      RunTool({"convert", (dir / "backdrop.ppm").string(), (dir / "source.ppm").string(), "-compose", op.name,
               "-composite", "-depth", "8", (dir / "out.ppm").string()});
    }
    const KimImageRef theirs(op.name ? ReadPicture(dir / "out.ppm") : 0);
    int worst = 0;
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        for (int c = 0; c < 3; ++c) {
          const int s = Sample(source.Get(), x, y, c);
          if (!op.alike(s)) continue;
          const double expected =
              op.name ? Sample(theirs.Get(), x, y, c) : 255 * Formula(mode, s / 255.0, Sample(backdrop.Get(), x, y, c) / 255.0);
          worst = std::max(worst, static_cast<int>(std::ceil(std::fabs(Sample(ours.Get(), x, y, c) - expected))));
        }
      }
    }
    EXPECT_LE(worst, op.tolerance) << "mode " << mode << " " << (op.name ? op.name : "formula");
  }
}

using kelvo::test::AnyPixel;
using kelvo::test::GreyBackdrop;
using kelvo::test::GreySource;
using PdfOperator = kelvo::test::PdfOperator<int>;

// Colour burn divides by s + 1 and 256 where the PDF divides by s and 255: (255 - b)(255 - s)
// / (s (s + 1)) levels apart, below two from the middle up.
bool BurnUpperHalf(const uint8_t* s, const uint8_t*, int c) { return s[c] >= 128; }
// Our soft light mixes multiply and screen by the backdrop; the PDF's is the same polynomial
// for a source up to one half and takes a square root above it.
bool SoftLowerHalf(const uint8_t* s, const uint8_t*, int c) { return s[c] <= 128; }

// Multiply rounds to the nearest level and dodge down; screen, overlay, hard light and soft
// light divide by 256 or 128 where the PDF divides by 255 (up to one level) and round down;
// exclusion doubles that; the luma weights of the two definitions part by up to one level,
// and the result is rounded.
const PdfOperator kPdfOperators[] = {
    {12, PIXMAN_OP_DARKEN, 0, AnyPixel},           {13, PIXMAN_OP_MULTIPLY, 0.5, AnyPixel},
    {14, PIXMAN_OP_COLOR_BURN, 2, BurnUpperHalf},   {16, PIXMAN_OP_LIGHTEN, 0, AnyPixel},
    {17, PIXMAN_OP_SCREEN, 2, AnyPixel},           {18, PIXMAN_OP_COLOR_DODGE, 1, AnyPixel},
    {20, PIXMAN_OP_OVERLAY, 2, AnyPixel},          {21, PIXMAN_OP_SOFT_LIGHT, 2, SoftLowerHalf},
    {22, PIXMAN_OP_HARD_LIGHT, 2, AnyPixel},       {26, PIXMAN_OP_DIFFERENCE, 0, AnyPixel},
    {27, PIXMAN_OP_EXCLUSION, 3, AnyPixel},        {29, PIXMAN_OP_HSL_HUE, 0, GreyBackdrop},
    {30, PIXMAN_OP_HSL_SATURATION, 0, GreyBackdrop}, {31, PIXMAN_OP_HSL_COLOR, 1.5, GreySource},
    {32, PIXMAN_OP_HSL_LUMINOSITY, 1.5, GreyBackdrop},
};

// The modes pixman has, on opaque pixels, against pixman's operators computed in floating
// point, wherever the two definitions meet.
TEST(BlendKernels, PdfModesAgreeWithPixman) {
  const kelvo::test::BlendPictures pictures = kelvo::test::MakeBlendPictures();
  const size_t pixels = pictures.source.size() / 3;
  for (const PdfOperator& op : kPdfOperators) {
    const std::vector<double> theirs = kelvo::test::PixmanBlend(op.op, pictures);
    ASSERT_EQ(theirs.size(), 3 * pixels);
    const KimBlendKernel kernel = KimBlendModeKernel(op.mode, KimBlendFormat::k24A8);
    const uint8_t opaque = 255;
    double worst = 0;
    size_t compared = 0;
    for (size_t at = 0; at < 3 * pixels; at += 3) {
      uint8_t ours[3];
      kernel(&pictures.source[at], &pictures.backdrop[at], ours, &opaque, nullptr, nullptr, 3, KimAlphaWeightAtop);
      for (int c = 0; c < 3; ++c) {
        if (!op.alike(&pictures.source[at], &pictures.backdrop[at], c)) continue;
        worst = std::max(worst, std::fabs(ours[c] - theirs[at + c]));
        ++compared;
      }
    }
    EXPECT_GT(compared, pixels / 8) << "mode " << op.mode;
    EXPECT_LE(worst, op.tolerance + 1e-3) << "mode " << op.mode;
  }
}

// The 48-bit kernels (8- and 16-bit alpha) against the compositing formulas in double, over
// a half-transparent source on an opaque backdrop, within two levels of 8-bit scale.
TEST(BlendKernels, WideKernelsFollowTheFormulasInDouble) {
  using Function = double (*)(double s, double b);
  const std::array<Function, 17> functions = {
      [](double s, double b) { return std::min(s, b); },
      [](double s, double b) { return s * b; },
      [](double s, double b) { return s == 0 ? (b == 1 ? 1.0 : 0.0) : 1 - std::min(1.0, (1 - b) / s); },
      [](double s, double b) { return std::max(0.0, s + b - 1); },
      [](double s, double b) { return std::max(s, b); },
      [](double s, double b) { return s + b - s * b; },
      [](double s, double b) { return s == 1 ? (b == 0 ? 0.0 : 1.0) : std::min(1.0, b / (1 - s)); },
      [](double s, double b) { return std::min(1.0, s + b); },
      [](double s, double b) { return b < 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b); },
      [](double s, double b) { return b * b * (1 - 2 * s) + 2 * s * b; },
      [](double s, double b) { return s < 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b); },
      [](double s, double b) {
        if (s <= 0.5) return s == 0 ? 0.0 : std::max(0.0, 1 - (1 - b) / (2 * s));
        return s == 1 ? 1.0 : std::min(1.0, b / (2 * (1 - s)));
      },
      [](double s, double b) { return std::clamp(b + 2 * s - 1, 0.0, 1.0); },
      [](double s, double b) { return s <= 0.5 ? std::min(b, 2 * s) : std::max(b, 2 * s - 1); },
      [](double s, double b) { return std::fabs(s - b); },
      [](double s, double b) { return s + b - 2 * s * b; },
      [](double s, double b) { return 1 - std::fabs(1 - s - b); },
  };
  for (const auto format : {KimBlendFormat::k48A8, KimBlendFormat::k48A16}) {
    const bool wide_alpha = format == KimBlendFormat::k48A16;
    for (int mode = 12; mode <= 28; ++mode) {
      const KimBlendKernel kernel = KimBlendModeKernel(mode, format);
      double worst = 0;
      for (uint32_t s = 0; s <= 65535; s += 1285) {
        // Colour burn meets the formula from the middle up (it divides by s + 1).
        if (mode == 14 && s < 32768) continue;
        for (uint32_t b = 0; b <= 65535; b += 1799) {
          const Pixel16 source = {static_cast<uint16_t>(s), 0, 0}, backdrop = {static_cast<uint16_t>(b), 0, 0};
          const int half = wide_alpha ? 32768 : 128;
          const double alpha = wide_alpha ? half / 65535.0 : half / 255.0;
          const Pixel16 out = wide_alpha ? Blend<uint16_t, uint16_t>(kernel, source, backdrop, half)
                                         : Blend<uint16_t, uint8_t>(kernel, source, backdrop, half);
          const double bs = b / 65535.0;
          const double expected = (functions[static_cast<size_t>(mode - 12)](s / 65535.0, bs) * alpha + bs * (1 - alpha));
          worst = std::max(worst, std::fabs(out[0] / 65535.0 - expected));
        }
      }
      EXPECT_LE(worst * 255, 2.0) << "mode " << mode << (wide_alpha ? " 16-bit alpha" : " 8-bit alpha");
    }
  }
}

}  // namespace
