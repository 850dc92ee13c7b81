// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/blend_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/pixman_blend.h"
#include "tests/support/test_support.h"

namespace {

// One row of `width` pixels of 8-bit colour: base and layer opaque unless told otherwise.
struct Row8 {
  std::vector<uint8_t> base, base_alpha, layer, layer_alpha, mask, out, out_alpha;
  std::vector<uint8_t> colour_scratch, alpha_scratch;
  STIEBlendRowJob job;

  // Rows of a whole tile hold 64 pixels; longer rows here take every pair of bytes in one go.
  explicit Row8(int width)
      : base(width * 3), base_alpha(width, 255), layer(width * 3), layer_alpha(width, 255), mask(width, 255),
        out(width * 3, 77), out_alpha(width, 77), colour_scratch(width * 3), alpha_scratch(2 * width) {
    job.base = {base.data(), width * 3};
    job.layer = {layer.data(), width * 3};
    job.output = {out.data(), width * 3};
    job.outputAlpha = {out_alpha.data(), width};
    job.pColorScratch = colour_scratch.data();
    job.pAlphaScratch = alpha_scratch.data();
    job.nAlphaRowBytes = width;
    job.bWriteOutputAlpha = 1;
    job.bMix = 1;
    job.nWidth = width;
    job.nRows = 1;
    job.nBaseAlphaCoverage = 1;
    job.nLayerAlphaCoverage = 1;
  }
  void UseBaseAlpha() {
    job.baseAlpha = {base_alpha.data(), static_cast<int32_t>(base_alpha.size())};
    job.nBaseAlphaCoverage = 2;
  }
  void UseLayerAlpha() {
    job.layerAlpha = {layer_alpha.data(), static_cast<int32_t>(layer_alpha.size())};
    job.nLayerAlphaCoverage = 2;
  }
};

std::string Ppm(const std::vector<uint8_t>& bgr, int width, int height) {
  std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (size_t i = 0; i < bgr.size(); i += 3) bytes += {static_cast<char>(bgr[i + 2]), static_cast<char>(bgr[i + 1]),
                                                      static_cast<char>(bgr[i])};
  return bytes;
}

// Every pair of base and layer bytes through one mode, as blue, green and red of one image.
TEST(BlendKernels, SeparableModesAgreeWithImageMagickWhereDefinedAlike) {
  const auto dir = kelvo::test::MakeTempDir("tie-compose");
  std::vector<uint8_t> base(256 * 256 * 3), layer(256 * 256 * 3);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      for (int c = 0; c < 3; ++c) {
        base[(y * 256 + x) * 3 + c] = static_cast<uint8_t>(c == 1 ? 255 - y : y);
        layer[(y * 256 + x) * 3 + c] = static_cast<uint8_t>(c == 2 ? 255 - x : x);
      }
    }
  }
  kelvo::test::WriteFileBytes(dir / "base.ppm", Ppm(base, 256, 256));
  kelvo::test::WriteFileBytes(dir / "layer.ppm", Ppm(layer, 256, 256));
  struct Case { ETIEImageBlendMode mode; const char* name; int tolerance; };
  for (const Case c : {Case{TIEBlend_Darken, "Darken", 0}, Case{TIEBlend_Multiply, "Multiply", 1},
                       Case{TIEBlend_LinearBurn, "LinearBurn", 1}, Case{TIEBlend_Lighten, "Lighten", 0},
                       Case{TIEBlend_Screen, "Screen", 1}, Case{TIEBlend_LinearDodge, "LinearDodge", 1},
                       Case{TIEBlend_Overlay, "Overlay", 1}, Case{TIEBlend_HardLight, "HardLight", 1},
                       Case{TIEBlend_Difference, "Difference", 1}, Case{TIEBlend_Exclusion, "Exclusion", 1}}) {
    const auto run = kelvo::test::RunProgram("/usr/bin/convert", {(dir / "base.ppm").string(), (dir / "layer.ppm").string(),
                                                                 "-compose", c.name, "-composite", "-depth", "8",
                                                                 (dir / "out.ppm").string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string theirs = kelvo::test::ReadFileBytes(dir / "out.ppm");
    const size_t header = theirs.size() - 256 * 256 * 3;
    int worst = 0;
    for (int y = 0; y < 256; ++y) {
      Row8 row(256);
      std::copy_n(base.begin() + y * 256 * 3, 256 * 3, row.base.begin());
      std::copy_n(layer.begin() + y * 256 * 3, 256 * 3, row.layer.begin());
      row.job.nBlendMode = c.mode;
      BlendOp_Rows8u(row.job);
      for (int i = 0; i < 256 * 3; ++i) {
        const int rgb = (i / 3) * 3 + 2 - i % 3;
        const int expected = static_cast<uint8_t>(theirs[header + y * 256 * 3 + rgb]);
        worst = std::max(worst, std::abs(row.out[i] - expected));
      }
    }
    EXPECT_LE(worst, c.tolerance) << c.name;
  }
}

// pixman's operators take the layer as their source and the base as their backdrop.
using kelvo::test::AnyPixel;
using kelvo::test::GreyBackdrop;
using kelvo::test::GreySource;
using PdfOperator = kelvo::test::PdfOperator<ETIEImageBlendMode>;

// Colour burn divides by the layer plus 1/255 where the PDF divides by the layer: (1 - b) /
// (l (l + 1/255)) levels apart, below two from three quarters up.
bool BurnTopQuarter(const uint8_t* layer, const uint8_t*, int c) { return layer[c] >= 192; }
// The engine's colour dodge of a white layer is white over every base, the PDF's keeps a black
// base black.
bool DodgeBesideBlackUnderWhite(const uint8_t* layer, const uint8_t* base, int c) {
  return layer[c] < 255 || base[c] > 0;
}
// The engine's soft light mixes multiply and screen by the base; the PDF's is the same
// polynomial for a layer up to one half and takes a square root above it.
bool SoftLowerHalf(const uint8_t* layer, const uint8_t*, int c) { return layer[c] <= 128; }

// The modes pixman has, on opaque pixels, against pixman's operators computed in floating
// point (the layer as pixman's source, the base as its destination), wherever the two
// definitions meet. The engine rounds each result to the nearest level; the luma weights of
// the two definitions part by up to one level.
TEST(BlendKernels, PdfModesAgreeWithPixman) {
  const PdfOperator operators[] = {
      {TIEBlend_Darken, PIXMAN_OP_DARKEN, 0.5, AnyPixel},
      {TIEBlend_Multiply, PIXMAN_OP_MULTIPLY, 0.5, AnyPixel},
      {TIEBlend_ColorBurn, PIXMAN_OP_COLOR_BURN, 2, BurnTopQuarter},
      {TIEBlend_Lighten, PIXMAN_OP_LIGHTEN, 0.5, AnyPixel},
      {TIEBlend_Screen, PIXMAN_OP_SCREEN, 0.5, AnyPixel},
      {TIEBlend_ColorDodge, PIXMAN_OP_COLOR_DODGE, 0.5, DodgeBesideBlackUnderWhite},
      {TIEBlend_Overlay, PIXMAN_OP_OVERLAY, 0.5, AnyPixel},
      {TIEBlend_SoftLight, PIXMAN_OP_SOFT_LIGHT, 0.5, SoftLowerHalf},
      {TIEBlend_HardLight, PIXMAN_OP_HARD_LIGHT, 0.5, AnyPixel},
      {TIEBlend_Difference, PIXMAN_OP_DIFFERENCE, 0.5, AnyPixel},
      {TIEBlend_Exclusion, PIXMAN_OP_EXCLUSION, 0.5, AnyPixel},
      {TIEBlend_Hue, PIXMAN_OP_HSL_HUE, 0.5, GreyBackdrop},
      {TIEBlend_Saturation, PIXMAN_OP_HSL_SATURATION, 0.5, GreyBackdrop},
      {TIEBlend_Color, PIXMAN_OP_HSL_COLOR, 1.5, GreySource},
      {TIEBlend_Luminosity, PIXMAN_OP_HSL_LUMINOSITY, 1.5, GreyBackdrop},
  };
  const kelvo::test::BlendPictures pictures = kelvo::test::MakeBlendPictures();
  constexpr int n = kelvo::test::BlendPictures::kSide;
  for (const PdfOperator& op : operators) {
    const std::vector<double> theirs = kelvo::test::PixmanBlend(op.op, pictures);
    ASSERT_EQ(theirs.size(), pictures.source.size());
    double worst = 0;
    size_t compared = 0;
    for (int y = 0; y < n; ++y) {
      Row8 row(n);
      const size_t first = static_cast<size_t>(y) * n * 3;
      std::copy_n(pictures.backdrop.begin() + first, n * 3, row.base.begin());
      std::copy_n(pictures.source.begin() + first, n * 3, row.layer.begin());
      row.job.nBlendMode = op.mode;
      BlendOp_Rows8u(row.job);
      for (int i = 0; i < n * 3; i += 3) {
        for (int c = 0; c < 3; ++c) {
          if (!op.alike(&row.layer[i], &row.base[i], c)) continue;
          worst = std::max(worst, std::fabs(row.out[i + c] - theirs[first + i + c]));
          ++compared;
        }
      }
    }
    EXPECT_GT(compared, pictures.source.size() / 24) << op.mode;
    EXPECT_LE(worst, op.tolerance + 1e-3) << op.mode;
  }
}

// The modes the tool defines otherwise, against the formulas written out in double.
TEST(BlendKernels, OtherSeparableModesFollowTheirFormulas) {
  struct Case { ETIEImageBlendMode mode; double (*formula)(double b, double l); };
  for (const Case c : {Case{TIEBlend_SoftLight, [](double b, double l) { return (1 - 2 * l) * b * b + 2 * l * b; }},
                       Case{TIEBlend_Negation, [](double b, double l) { return 1 - std::fabs(1 - l - b); }},
                       Case{TIEBlend_LinearLight,
                            [](double b, double l) { return std::clamp(b + 2 * l - 1, 0.0, 1.0); }},
                       Case{TIEBlend_PinLight,
                            [](double b, double l) { return l > 0.5 ? std::max(b, 2 * l - 1) : std::min(b, 2 * l); }},
                       Case{TIEBlend_ColorDodge,
                            [](double b, double l) { return l >= 1 ? 1.0 : std::min(1.0, b / (1 - l)); }}}) {
    int worst = 0;
    for (int b = 0; b < 256; ++b) {
      Row8 row(256);
      for (int l = 0; l < 256; ++l) {
        for (int ch = 0; ch < 3; ++ch) {
          row.base[l * 3 + ch] = static_cast<uint8_t>(b);
          row.layer[l * 3 + ch] = static_cast<uint8_t>(l);
        }
      }
      row.job.nBlendMode = c.mode;
      BlendOp_Rows8u(row.job);
      for (int l = 0; l < 256; ++l) {
        const double expected = 255 * c.formula(b / 255.0, l / 255.0);
        worst = std::max(worst, static_cast<int>(std::ceil(std::fabs(row.out[l * 3] - expected) - 0.5)));
      }
    }
    EXPECT_LE(worst, 1) << c.mode;
  }
}

TEST(BlendKernels, EndsOfTheBurnDodgeAndVividModes) {
  Row8 row(256);
  const auto run = [&](ETIEImageBlendMode mode, uint8_t layer) {
    for (int b = 0; b < 256; ++b) {
      std::fill_n(row.base.begin() + b * 3, 3, static_cast<uint8_t>(b));
      std::fill_n(row.layer.begin() + b * 3, 3, layer);
    }
    row.job.nBlendMode = mode;
    BlendOp_Rows8u(row.job);
  };
  run(TIEBlend_ColorBurn, 0);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(row.out[b * 3], b == 255 ? 255 : 0) << b;
  run(TIEBlend_ColorDodge, 255);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(row.out[b * 3], 255) << b;
  run(TIEBlend_VividLight, 0);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(row.out[b * 3 + 1], 0) << b;
  run(TIEBlend_VividLight, 255);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(row.out[b * 3 + 2], 255) << b;
  run(TIEBlend_Overlay, 255);
  EXPECT_EQ(row.out[127 * 3], 254);  // 2 · 127/255 · 1, below the middle
  EXPECT_EQ(row.out[128 * 3], 255);
}

TEST(BlendKernels, CoverageOpacityAndComposition) {
  Row8 row(2);
  row.layer = {10, 20, 30, 40, 50, 60};
  row.base = {200, 200, 200, 100, 100, 100};
  BlendOp_Rows8u(row.job);
  EXPECT_EQ(row.out, row.layer);
  EXPECT_EQ(row.out_alpha, (std::vector<uint8_t>{255, 255}));
  // 0.999 rounds to the byte 255: full opacity.
  row.job.fOpacity = 0.999f;
  BlendOp_Rows8u(row.job);
  EXPECT_EQ(row.out, row.layer);
  // A partial layer without its row counts as full.
  row.job.nLayerAlphaCoverage = 2;
  BlendOp_Rows8u(row.job);
  EXPECT_EQ(row.out, row.layer);
  // Transparent layer over a transparent base: black and transparent.
  row.UseBaseAlpha();
  row.base_alpha = {0, 0};
  row.UseLayerAlpha();
  row.layer_alpha = {0, 0};
  BlendOp_Rows8u(row.job);
  EXPECT_EQ(row.out, (std::vector<uint8_t>(6, 0)));
  EXPECT_EQ(row.out_alpha, (std::vector<uint8_t>{0, 0}));
  // Replace inside a full mask erases an opaque base under a transparent layer; over keeps it.
  row.base_alpha = {255, 255};
  row.job.mask1 = {row.mask.data(), 2};
  row.job.nCompositionMode = 1;
  BlendOp_Rows8u(row.job);
  EXPECT_EQ(row.out_alpha, (std::vector<uint8_t>{0, 0}));
  row.job.nCompositionMode = 0;
  BlendOp_Rows8u(row.job);
  EXPECT_EQ(row.out_alpha, (std::vector<uint8_t>{255, 255}));
  EXPECT_EQ(row.out, row.base);
  // Replace where the mask is 0 keeps the base.
  row.mask = {0, 0};
  row.layer_alpha = {255, 255};
  row.job.nCompositionMode = 1;
  BlendOp_Rows8u(row.job);
  EXPECT_EQ(row.out, row.base);
  EXPECT_EQ(row.out_alpha, (std::vector<uint8_t>{255, 255}));
  // Half opacity over an opaque base: the mean.
  row.mask = {255, 255};
  row.job.nCompositionMode = 0;
  row.job.fOpacity = 0.5f;
  row.base = {0, 0, 0, 0, 0, 0};
  row.layer = {255, 255, 255, 100, 100, 100};
  BlendOp_Rows8u(row.job);
  EXPECT_EQ(row.out, (std::vector<uint8_t>{128, 128, 128, 50, 50, 50}));
  // Without the mix flag only the alpha is written.
  row.out.assign(6, 9);
  row.job.bMix = 0;
  BlendOp_Rows8u(row.job);
  EXPECT_EQ(row.out, (std::vector<uint8_t>(6, 9)));
  EXPECT_EQ(row.out_alpha, (std::vector<uint8_t>{255, 255}));
}

TEST(BlendKernels, FloatRowsKeepTheSpareChannelAndCountReducedOpacity) {
  std::vector<float> base = {0.2f, 0.4f, 0.6f, 7.0f}, layer = {1.0f, 0.0f, 0.5f, 8.0f}, out(4, 9.0f);
  std::vector<float> out_alpha(1), colour(64 * 4), alpha(128);
  STIEBlendRowJob job;
  job.base = {base.data(), 16};
  job.layer = {layer.data(), 16};
  job.output = {out.data(), 16};
  job.outputAlpha = {out_alpha.data(), 4};
  job.pColorScratch = colour.data();
  job.pAlphaScratch = alpha.data();
  job.nAlphaRowBytes = 256;
  job.bWriteOutputAlpha = job.bMix = 1;
  job.nWidth = job.nRows = 1;
  job.nBaseAlphaCoverage = job.nLayerAlphaCoverage = 1;
  job.nBlendMode = TIEBlend_Multiply;
  job.fOpacity = 0.999f;
  BlendOp_Rows32f(job);
  // Opacity 0.999 is reduced in float: the base shows through by a thousandth.
  EXPECT_NEAR(out[0], 0.999f * 0.2f + 0.001f * 0.2f, 1e-6);
  EXPECT_NEAR(out[1], 0.001f * 0.4f, 1e-6);
  EXPECT_GT(out[1], 0.0f);
  EXPECT_NEAR(out[2], 0.999f * 0.3f + 0.001f * 0.6f, 1e-6);
  EXPECT_EQ(out[3], 9.0f);
  EXPECT_FLOAT_EQ(out_alpha[0], 1.0f);
}

TEST(BlendKernels, HueSaturationLuma) {
  struct Case { float r, g, b, hue; };
  for (const Case c : {Case{1, 0, 0, 0}, Case{0, 1, 0, 1.0f / 3}, Case{0, 0, 1, 2.0f / 3}, Case{1, 0, 0.2f, 1 - 0.2f / 6}}) {
    float h, s, y;
    BlendOp_RGBToHSY(c.r, c.g, c.b, h, s, y);
    EXPECT_NEAR(h, c.hue, 1e-6) << c.r << c.g << c.b;
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(y, 0.299f * c.r + 0.587f * c.g + 0.114f * c.b);
    float r, g, b;
    BlendOp_HSYToRGB(h, s, y, r, g, b);
    EXPECT_NEAR(r, c.r, 1e-5);
    EXPECT_NEAR(g, c.g, 1e-5);
    EXPECT_NEAR(b, c.b, 1e-5);
  }
  float r, g, b;
  BlendOp_HSYToRGB(0.7f, 0.0f, 0.25f, r, g, b);
  EXPECT_EQ(std::vector<float>({r, g, b}), std::vector<float>({0.25f, 0.25f, 0.25f}));
  // Pale colours round-trip too.
  float h, s, y;
  BlendOp_RGBToHSY(0.8f, 0.5f, 0.6f, h, s, y);
  BlendOp_HSYToRGB(h, s, y, r, g, b);
  EXPECT_NEAR(r, 0.8f, 1e-5);
  EXPECT_NEAR(g, 0.5f, 1e-5);
  EXPECT_NEAR(b, 0.6f, 1e-5);
}

TEST(BlendKernels, WholePixelModes) {
  const uint8_t grey[3] = {90, 90, 90}, saturated[3] = {30, 60, 200}, black[3] = {0, 0, 0}, white[3] = {255, 255, 255};
  uint8_t out[3];
  BlendOp_Saturation8u(out, grey, saturated);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>(grey, grey + 3));
  BlendOp_Color8u(out, saturated, black);
  const uint8_t luma = static_cast<uint8_t>(std::nearbyint(255 * (0.299f * 200 / 255 + 0.587f * 60 / 255 + 0.114f * 30 / 255)));
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>(3, luma));
  BlendOp_Luminosity8u(out, saturated, white);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>(3, 255));
  // Hue of the layer with the base's saturation and luma: the luma is kept.
  float result[3];
  const float base_f[3] = {0.2f, 0.6f, 0.3f}, layer_f[3] = {0.1f, 0.1f, 0.9f};
  BlendOp_Hue32f(result, base_f, layer_f);
  EXPECT_NEAR(0.299f * result[0] + 0.587f * result[1] + 0.114f * result[2], 0.299f * 0.2f + 0.587f * 0.6f + 0.114f * 0.3f,
              1e-5);
  EXPECT_GT(result[2], result[0]);
  EXPECT_GT(result[2], result[1]);
}

}  // namespace
