// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/transparent_blits.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "kba/imageops/ipl/ipl_image.h"
#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

// A picture whose every byte tells its place: column, row and channel.
HIMAGE Picture(int width, int height, int bits, int seed) {
  const HIMAGE image = KIMCreateImage(width, height, bits);
  if (bits == 8) KimInitAlphaPalette(image);
  const int bytes = bits / 8;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * bytes; ++x) Row(image, y)[x] = static_cast<BYTE>((x * 7 + y * 13 + seed * 50) & 255);
  }
  return image;
}

HIMAGE Filled(int width, int height, int bits, int value) {
  const HIMAGE image = KIMCreateImage(width, height, bits);
  if (bits == 8) KimInitAlphaPalette(image);
  std::memset(KIMGetBits(image), value, KIMSizeImage(image));
  return image;
}

std::string Bytes(HIMAGE image) {
  return std::string(reinterpret_cast<const char*>(KIMGetBits(image)), KIMSizeImage(image));
}

// Red, green and blue of a 24-bit pixel (x, y from the top).
std::array<int, 3> Rgb(HIMAGE image, int x, int y) {
  return {Sample(image, x, y, 0), Sample(image, x, y, 1), Sample(image, x, y, 2)};
}

}  // namespace

// Without a source alpha the general path copies the source (over an opaque source): a
// rectangle hanging over the left edge skips as many source columns, one wholly outside
// draws nothing, reversed edges are sorted, and a source rectangle beyond the source fails.
TEST(IPLTransparentBlt2, RectanglesAndClipping) {
  const KimImageRef source(Picture(20, 10, 24, 1));
  const KimImageRef destination(Filled(30, 12, 24, 0));
  const RECT whole{0, 0, 19, 9};
  ASSERT_EQ(IPLTransparentBlt2(source.Get(), destination.Get(), 0, 0, 0, RECT{-10, 1, 9, 10}, whole, 0), 1);
  EXPECT_EQ(Rgb(destination.Get(), 0, 1), Rgb(source.Get(), 10, 0));
  EXPECT_EQ(Rgb(destination.Get(), 9, 10), Rgb(source.Get(), 19, 9));
  EXPECT_EQ(Rgb(destination.Get(), 10, 1), (std::array<int, 3>{0, 0, 0}));

  const std::string before = Bytes(destination.Get());
  EXPECT_EQ(IPLTransparentBlt2(source.Get(), destination.Get(), 0, 0, 0, RECT{-40, 0, -21, 9}, whole, 0), 1);
  EXPECT_EQ(IPLTransparentBlt2(source.Get(), destination.Get(), 0, 0, 0, RECT{0, 0, 20, 9}, RECT{0, 0, 20, 9}, 0), 0);
  EXPECT_EQ(Bytes(destination.Get()), before);
  EXPECT_EQ(ownGetErrStatus(), 0);

  // Reversed edges behave as the sorted rectangle.
  const KimImageRef sorted(Filled(30, 12, 24, 0)), reversed(Filled(30, 12, 24, 0));
  ASSERT_EQ(IPLTransparentBlt2(source.Get(), sorted.Get(), 0, 0, 0, RECT{5, 1, 14, 6}, RECT{2, 3, 11, 8}, 3), 1);
  ASSERT_EQ(IPLTransparentBlt2(source.Get(), reversed.Get(), 0, 0, 0, RECT{14, 6, 5, 1}, RECT{11, 8, 2, 3}, 3), 1);
  EXPECT_EQ(Bytes(sorted.Get()), Bytes(reversed.Get()));
}

// Rectangles of different sizes composite the smaller width and height from each one's
// bottom-left corner.
TEST(IPLTransparentBlt2, SmallerRectangleFromTheBottomLeft) {
  const KimImageRef source(Picture(20, 10, 8, 1));
  const KimImageRef destination(Filled(20, 10, 8, 0));
  ASSERT_EQ(IPLTransparentBlt2(source.Get(), destination.Get(), 0, 0, 0, RECT{2, 2, 5, 5}, RECT{10, 1, 19, 8}, 0), 1);
  EXPECT_EQ(Sample(destination.Get(), 2, 5, 0), Sample(source.Get(), 10, 8, 0));
  EXPECT_EQ(Sample(destination.Get(), 5, 2, 0), Sample(source.Get(), 13, 5, 0));
  EXPECT_EQ(Sample(destination.Get(), 6, 5, 0), 0);
}

// Sources of another depth are converted to a 24- or 48-bit destination's first; an 8-bit
// alpha image is widened for 48-bit pictures and the destination alpha receives the result.
TEST(IPLTransparentBlt2, ConvertsDepthsAndAlphas) {
  const KimImageRef grey(Picture(8, 6, 8, 2));
  const KimImageRef true_colour(Filled(8, 6, 24, 0));
  const RECT whole{0, 0, 7, 5};
  ASSERT_EQ(IPLTransparentBlt2(grey.Get(), true_colour.Get(), 0, 0, 0, whole, whole, 0), 1);
  EXPECT_EQ(Rgb(true_colour.Get(), 3, 4), (std::array<int, 3>{Sample(grey.Get(), 3, 4, 0), Sample(grey.Get(), 3, 4, 0),
                                                             Sample(grey.Get(), 3, 4, 0)}));
  // 24 bits onto 48 through an 8-bit alpha image that is half opaque, with a mask so that the
  // kernels decline and the general path composites.
  const KimImageRef colour(Picture(8, 6, 24, 3));
  const KimImageRef wide(Filled(8, 6, 48, 0));
  const KimImageRef alpha(Filled(8, 6, 8, 128)), wide_alpha(Filled(8, 6, 16, 0));
  const KimImageRef mask(Filled(8, 6, 1, 0xFF));
  ASSERT_EQ(IPLTransparentBlt2(colour.Get(), wide.Get(), alpha.Get(), wide_alpha.Get(), mask.Get(), whole, whole, 0), 1);
  const auto* samples = reinterpret_cast<const uint16_t*>(Row(wide.Get(), 2));
  const double a = 128 / 255.0, resulting = a + (1 - a) * 0;  // the destination alpha starts at 0
  EXPECT_NEAR(samples[3 * 4 + 1], Row(colour.Get(), 2)[3 * 4 + 1] * 257 * a / resulting, 1.0);
  const auto* alphas = reinterpret_cast<const uint16_t*>(Row(wide_alpha.Get(), 2));
  EXPECT_NEAR(alphas[4], 32896, 1);
  // An 8-bit mask fails; modes 6 to 11 are refused by the composite; 20 without the kernels.
  const KimImageRef byte_mask(Filled(8, 6, 8, 255));
  EXPECT_EQ(IPLTransparentBlt2(colour.Get(), true_colour.Get(), 0, 0, byte_mask.Get(), whole, whole, 0), 0);
  EXPECT_EQ(IPLTransparentBlt2(colour.Get(), true_colour.Get(), 0, 0, 0, whole, whole, 7), 0);
  EXPECT_EQ(IPLTransparentBlt2(grey.Get(), grey.Get(), 0, 0, 0, whole, whole, 20), 0);
  EXPECT_EQ(ownGetErrStatus(), 0);
}

// Without a source alpha the destination alpha stays; the three-picture form composites over
// the backdrop into a third picture; the soft shadow lays its colour through the shadow alpha.
TEST(IPLTransparentBlt3, BackdropAndShadow) {
  const KimImageRef source(Picture(6, 4, 24, 1)), backdrop(Picture(6, 4, 24, 2)), destination(Filled(6, 4, 24, 9));
  const KimImageRef destination_alpha(Filled(6, 4, 8, 77));
  const RECT whole{0, 0, 5, 3};
  const KimImageRef mask(Filled(6, 4, 1, 0));
  Row(mask.Get(), 1)[0] = 0x80;  // only pixel (0, 1)
  ASSERT_EQ(IPLTransparentBlt3(source.Get(), backdrop.Get(), destination.Get(), 0, 0, destination_alpha.Get(),
                               mask.Get(), whole, whole, whole, 0),
            1);
  EXPECT_EQ(Rgb(destination.Get(), 0, 1), Rgb(source.Get(), 0, 1));
  EXPECT_EQ(Rgb(destination.Get(), 1, 1), (std::array<int, 3>{9, 9, 9}));
  EXPECT_EQ(Sample(destination_alpha.Get(), 0, 1, 0), 77);

  const KimImageRef shadow(Filled(4, 3, 8, 255)), target(Filled(6, 4, 24, 0));
  Row(shadow.Get(), 0)[0] = 0;
  ASSERT_EQ(IPLSoftShadow(RGB(10, 20, 30), target.Get(), shadow.Get(), 0, 0, RECT{1, 1, 4, 3}), 1);
  EXPECT_EQ(Rgb(target.Get(), 2, 1), (std::array<int, 3>{10, 20, 30}));
  EXPECT_EQ(Rgb(target.Get(), 4, 3), (std::array<int, 3>{10, 20, 30}));
  EXPECT_EQ(Rgb(target.Get(), 1, 1), (std::array<int, 3>{0, 0, 0}));  // the shadow's transparent corner
  EXPECT_EQ(Rgb(target.Get(), 0, 1), (std::array<int, 3>{0, 0, 0}));
}

namespace {

// 16-bit samples as a PNM file of maximum 65535: three channels red, green, blue of a 48-bit
// picture, or the one channel of a 16-bit grey picture.
void WriteWidePicture(HIMAGE image, const std::filesystem::path& path) {
  const int channels = KIMbpp(image) == 48 ? 3 : 1;
  std::string bytes = (channels == 1 ? "P5\n" : "P6\n") + std::to_string(KIMWidth(image)) + " " +
                      std::to_string(KIMHeight(image)) + "\n65535\n";
  for (int y = 0; y < KIMHeight(image); ++y) {
    const auto* samples = reinterpret_cast<const uint16_t*>(Row(image, y));
    for (int x = 0; x < KIMWidth(image); ++x) {
      for (int c = 0; c < channels; ++c) {
        const uint16_t v = samples[x * channels + (channels == 3 ? 2 - c : 0)];
        bytes += static_cast<char>(v >> 8);
        bytes += static_cast<char>(v & 0xFF);
      }
    }
  }
  kelvo::test::WriteFileBytes(path, bytes);
}

// Sample c (0 red) of pixel (x, y) of a 16-bit-per-channel PPM file's pixel bytes.
int WideSample(const std::string& pixels, int width, int x, int y, int c) {
  const size_t at = (static_cast<size_t>(y) * width + x) * 6 + c * 2;
  return (static_cast<uint8_t>(pixels[at]) << 8) | static_cast<uint8_t>(pixels[at + 1]);
}

}  // namespace

// Over at 48 bits with an 8- or 16-bit alpha and no destination alpha weighs the backdrop by
// 1 - alpha, as ImageMagick's 16-bit composite does, within one level of 65535.
TEST(IPLTransparentBlt2, OverAt48BitsAgreesWithImageMagick) {
  const auto dir = kelvo::test::MakeTempDir("wide-over");
  constexpr int kWidth = 256, kHeight = 6;
  const KimImageRef source(RandomPicture(kWidth, kHeight, 48, 7));
  const KimImageRef backdrop(RandomPicture(kWidth, kHeight, 48, 8));
  WriteWidePicture(source.Get(), dir / "source.ppm");
  WriteWidePicture(backdrop.Get(), dir / "backdrop.ppm");
  for (const int alpha_bits : {8, 16}) {
    // Every 8-bit alpha along the rows; 16-bit ones spread over the whole range.
    const KimImageRef alpha(KIMCreateImage(kWidth, kHeight, alpha_bits));
    if (alpha_bits == 8) KimInitAlphaPalette(alpha.Get());
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (alpha_bits == 8) Row(alpha.Get(), y)[x] = static_cast<BYTE>(x);
        else reinterpret_cast<uint16_t*>(Row(alpha.Get(), y))[x] = static_cast<uint16_t>(x * 257 + y * 37);
      }
    }
    if (alpha_bits == 8) WritePicture(alpha.Get(), dir / "alpha.pgm");
    else WriteWidePicture(alpha.Get(), dir / "alpha.pgm");
    const KimImageRef destination(CopyPixels(backdrop.Get()));
    const RECT whole{0, 0, kWidth - 1, kHeight - 1};
    ASSERT_EQ(IPLTransparentBlt2(source.Get(), destination.Get(), alpha.Get(), 0, 0, whole, whole, 0), 1);

    RunTool({"convert", (dir / "source.ppm").string(), (dir / "alpha.pgm").string(), "-alpha", "off", "-compose",
             "CopyOpacity", "-composite", (dir / "source.png").string()});
    RunTool({"convert", (dir / "backdrop.ppm").string(), (dir / "source.png").string(), "-compose", "Over",
             "-composite", "-alpha", "off", "-depth", "16", (dir / "out.ppm").string()});
    const std::string out = kelvo::test::ReadFileBytes(dir / "out.ppm");
    const std::string pixels = out.substr(out.size() - static_cast<size_t>(kWidth) * kHeight * 6);
    int largest = 0;
    for (int y = 0; y < kHeight; ++y) {
      const auto* ours = reinterpret_cast<const uint16_t*>(Row(destination.Get(), y));
      for (int x = 0; x < kWidth; ++x) {
        for (int c = 0; c < 3; ++c) {
          largest = std::max(largest, std::abs(ours[3 * x + 2 - c] - WideSample(pixels, kWidth, x, y, c)));
        }
      }
    }
    EXPECT_LE(largest, 1) << alpha_bits << "-bit alpha";
  }
}
