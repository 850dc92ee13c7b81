// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/resize.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <string>

#include "kba/imageops/transparency.h"
#include "kba/kim/image_object.h"
#include "kba/kim_resample.h"
#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

HIMAGE Resized(HIMAGE source, int width, int height, int mode) {
  const HIMAGE result = KIMCreateImage(width, height, KIMbpp(source));
  if (KIMbpp(source) == 8) KimInitAlphaPalette(result);
  EXPECT_EQ(IPLResize(source, result, width, height, mode, 0), 1) << "mode " << mode;
  return result;
}

HIMAGE Textured(int width, int height, int bits) {
  const HIMAGE image = KIMCreateImage(width, height, bits);
  if (bits == 8) KimInitAlphaPalette(image);
  for (int y = 0; y < height; ++y) {
    for (int i = 0; i < width * bits / 8; ++i) Row(image, y)[i] = static_cast<BYTE>((i * 37 + y * 91) ^ (i * y));
  }
  return image;
}

// Interpolating reductions and enlargements agree with ImageMagick's filters of the same
// shape inside the picture (the tools treat the outermost pixels differently). The cubic's
// overshoot at hard edges is clamped between the two passes, and the tool runs its passes in
// another order there, so single pixels beside the logo's hard edges differ more.
TEST(IplResize, FiltersAgreeWithImageMagick) {
  KELVO_NEED_CORPORA();
  const auto dir = kelvo::test::MakeTempDir("magick");
  const KimImageRef source(CorpusPicture(dir));
  ASSERT_TRUE(source);
  WritePicture(source.Get(), dir / "in.ppm");
  struct Case {
    int mode;
    const char* filter;
    int width;
    int height;
    int largest;
  };
  for (const Case& c : {Case{1, "Triangle", 154, 97, 2}, Case{2, "Catrom", 154, 97, 24},
                        Case{1, "Triangle", 435, 300, 2}, Case{2, "Catrom", 435, 300, 24}}) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height) + "!";
    RunTool({"convert", (dir / "in.ppm").string(), "-filter", c.filter, "-resize", size, "-depth", "8",
             (dir / "out.ppm").string()});
    const KimImageRef theirs(ReadPicture(dir / "out.ppm"));
    const KimImageRef ours(Resized(source.Get(), c.width, c.height, c.mode));
    const auto d = Compare(ours.Get(), theirs.Get(), 3);
    EXPECT_LE(d.largest, c.largest) << c.filter << " " << size;
    EXPECT_LE(d.mean, 0.35) << c.filter << " " << size;
  }
}

// The same filters against libvips' resize, which reduces in its own steps and places the
// samples of enlargements a little differently.
TEST(IplResize, FiltersAgreeWithVips) {
  KELVO_NEED_CORPORA();
  const auto dir = kelvo::test::MakeTempDir("vips");
  const KimImageRef source(CorpusPicture(dir));
  ASSERT_TRUE(source);
  WritePicture(source.Get(), dir / "in.ppm");
  for (const auto& [mode, kernel] : {std::pair{1, "linear"}, {2, "cubic"}}) {
    for (const int width : {160, 448}) {
      const std::string scale = std::to_string(width / 256.0);
      RunTool({"vips", "resize", (dir / "in.ppm").string(), (dir / "out.ppm").string(), scale, "--kernel", kernel});
      const KimImageRef theirs(ReadPicture(dir / "out.ppm"));
      ASSERT_EQ(KIMWidth(theirs.Get()), width);
      const KimImageRef ours(Resized(source.Get(), width, width, mode));
      const auto d = Compare(ours.Get(), theirs.Get(), 3);
      EXPECT_LE(d.mean, 1.5) << kernel << " " << width;
    }
  }
}

// Supersampling by whole factors gives the block means that libvips' shrink gives.
TEST(IplResize, SupersamplingAgreesWithVipsShrink) {
  KELVO_NEED_CORPORA();
  const auto dir = kelvo::test::MakeTempDir("shrink");
  const KimImageRef source(CorpusPicture(dir));
  ASSERT_TRUE(source);
  WritePicture(source.Get(), dir / "in.ppm");
  for (const int factor : {2, 4, 8}) {
    RunTool({"vips", "shrink", (dir / "in.ppm").string(), (dir / "out.ppm").string(), std::to_string(factor),
             std::to_string(factor)});
    const KimImageRef theirs(ReadPicture(dir / "out.ppm"));
    const KimImageRef ours(Resized(source.Get(), 256 / factor, 256 / factor, 3));
    EXPECT_LE(Compare(ours.Get(), theirs.Get(), 0).largest, 1) << factor;
  }
}

// The mode rules: supersampling only when both directions shrink, the same size copies,
// unknown modes are linear, the filter resampler's modes are refused while it is absent.
TEST(IplResize, ModesFollowTheirRules) {
  const KimImageRef source(Textured(40, 30, 24));
  const auto same = [&](int mode_a, int mode_b, int w, int h) {
    const KimImageRef a(Resized(source.Get(), w, h, mode_a));
    const KimImageRef b(Resized(source.Get(), w, h, mode_b));
    return std::memcmp(KIMGetBits(a.Get()), KIMGetBits(b.Get()), KIMSizeImage(a.Get())) == 0;
  };
  EXPECT_TRUE(same(3, 0, 40, 30));
  const KimImageRef copy(Resized(source.Get(), 40, 30, 3));
  EXPECT_EQ(std::memcmp(KIMGetBits(copy.Get()), KIMGetBits(source.Get()), KIMSizeImage(source.Get())), 0);
  EXPECT_TRUE(same(3, 2, 80, 20));
  EXPECT_FALSE(same(3, 2, 20, 15));
  EXPECT_TRUE(same(7, 1, 23, 17));
  EXPECT_TRUE(same(-4, 1, 23, 17));
  // Modes from 10 reach the filters' resampler, whole picture into whole picture.
  const KimImageRef target(KIMCreateImage(20, 15, 24)), direct(KIMCreateImage(20, 15, 24));
  EXPECT_EQ(IPLResize(source.Get(), target.Get(), 20, 15, 12, 0), 1);
  ASSERT_EQ(J58ResizeImage(source.Get(), direct.Get(), 12, nullptr, nullptr), 1);
  EXPECT_EQ(std::memcmp(KIMGetBits(target.Get()), KIMGetBits(direct.Get()), KIMSizeImage(direct.Get())), 0);
  const KimImageRef grey(Textured(40, 30, 8));
  const KimImageRef wide(KIMCreateImage(20, 15, 32));
  EXPECT_EQ(IPLResize(grey.Get(), wide.Get(), 20, 15, 1, 0), 0);
}

// The eight-argument form scales by the whole pictures and writes only the bottom-left part.
TEST(IplResize, RegionsScaleByTheWholePictures) {
  const KimImageRef source(Textured(100, 60, 24));
  const KimImageRef whole(Resized(source.Get(), 200, 120, 1));
  const KimImageRef part(KIMCreateImage(200, 120, 24));
  std::memset(KIMGetBits(part.Get()), 0x5A, KIMSizeImage(part.Get()));
  ASSERT_EQ(IPLResize(source.Get(), part.Get(), 150, 100, 70, 60, 1, 0), 1);
  for (int row = 0; row < 120; ++row) {  // memory rows, bottom first
    const BYTE* a = KIMGetBits(whole.Get()) + row * KIMGetScanBytes(whole.Get());
    const BYTE* b = KIMGetBits(part.Get()) + row * KIMGetScanBytes(part.Get());
    for (int x = 0; x < 200; ++x) {
      for (int c = 0; c < 3; ++c) {
        if (row < 70 && x < 150) {
          ASSERT_EQ(b[3 * x + c], a[3 * x + c]) << x << "," << row;
        } else {
          ASSERT_EQ(b[3 * x + c], 0x5A) << x << "," << row;
        }
      }
    }
  }
}

TEST(IplResize, RefusesMismatchedPictures) {
  struct Case {
    int source_bits;
    int destination_bits;
    int width;
    int height;
  };
  for (const Case& c : {Case{1, 1, 5, 5}, Case{4, 4, 5, 5}, Case{32, 32, 5, 5}, Case{24, 8, 5, 5},
                        Case{24, 24, 0, 5}, Case{24, 24, 11, 5}, Case{24, 24, 5, -1}}) {
    const KimImageRef source(KIMCreateImage(10, 10, c.source_bits));
    const KimImageRef target(KIMCreateImage(10, 10, c.destination_bits));
    EXPECT_EQ(IPLResize(source.Get(), target.Get(), c.width, c.height, 1, 0), 0)
        << c.source_bits << " to " << c.destination_bits << ", " << c.width << "x" << c.height;
  }
  const KimImageRef image(KIMCreateImage(10, 10, 24));
  EXPECT_EQ(IPLResize(0, image.Get(), 5, 5, 1, 0), 0);
  EXPECT_EQ(IPLResize(image.Get(), 0, 5, 5, 1, 0), 0);
  EXPECT_EQ(IPLResizeAlpha(image.Get(), image.Get(), 5, 5, 1), 0);  // colour is not alpha
}

// 16- and 48-bit pictures resample their full samples; a flat picture stays flat.
TEST(IplResize, WidePicturesKeepTheirSamples) {
  for (const int bits : {16, 48}) {
    const KimImageRef source(KimCreateImageEx(30, 20, bits, 1, 1));
    auto* words = reinterpret_cast<uint16_t*>(KIMGetBits(source.Get()));
    for (int i = 0; i < KIMGetScanBytes(source.Get()) / 2 * 20; ++i) words[i] = 0xABCD;
    const KimImageRef target(KimCreateImageEx(13, 9, bits, 1, 1));
    ASSERT_EQ(IPLResize(source.Get(), target.Get(), 13, 9, 2, 0), 1) << bits;
    const auto* out = reinterpret_cast<const uint16_t*>(KIMGetBits(target.Get()));
    EXPECT_EQ(out[0], 0xABCD);
    EXPECT_EQ(out[(KIMGetScanBytes(target.Get()) / 2) * 8 + (bits / 16) * 13 - 1], 0xABCD);
  }
}

TEST(IplResizeRoi, ClipsTheRectangleAndZooms) {
  const KimImageRef source(Textured(40, 30, 8));
  const KimImageRef target(KIMCreateImage(10, 10, 8));
  // A rectangle reaching past the source is cut to columns 30..39 and rows 20..29.
  ASSERT_EQ(IPLResizeROI(source.Get(), target.Get(), RECT{30, 20, 55, 44}, 1, 0, 0.0f), 1);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) ASSERT_EQ(Sample(target.Get(), x, y, 0), Sample(source.Get(), 30 + x, 20 + y, 0));
  }
  // Scale 2 halves the rectangle whatever the destination's size: memory row r, column x of
  // the destination shows the rectangle's row 2r + 1, column 2x + 1 (nearest sample).
  const KimImageRef big(KIMCreateImage(16, 16, 8));
  ASSERT_EQ(IPLResizeROI(source.Get(), big.Get(), RECT{0, 10, 19, 29}, 0, 0, 2.0f), 1);
  for (int r = 0; r < 10; ++r) {
    const BYTE* out = KIMGetBits(big.Get()) + r * KIMGetScanBytes(big.Get());
    const BYTE* in = KIMGetBits(source.Get()) + (2 * r + 1) * KIMGetScanBytes(source.Get());
    for (int x = 0; x < 10; ++x) ASSERT_EQ(out[x], in[2 * x + 1]) << x << "," << r;
  }
  const KimImageRef other(KIMCreateImage(10, 10, 24));
  EXPECT_EQ(IPLResizeROI(source.Get(), other.Get(), RECT{0, 0, 9, 9}, 1, 0, 0.0f), 0);
  EXPECT_EQ(IPLResizeROI(source.Get(), target.Get(), RECT{50, 50, 60, 60}, 1, 0, 0.0f), 0);
}

// A red square on a transparent ground keeps pure red wherever any of it shows: the colours
// are premultiplied while they are resampled, so the transparent black gives no dark fringe.
TEST(IplResizeTransparent, LeavesNoDarkFringe) {
  const KimImageRef image(KIMCreateImage(64, 64, 24));
  const HIMAGE alpha = KIMCreateImage(64, 64, 8);
  KimInitAlphaPalette(alpha);
  for (int y = 16; y < 48; ++y) {
    for (int x = 16; x < 48; ++x) {
      Row(image.Get(), y)[3 * x + 2] = 255;
      Row(alpha, y)[x] = 255;
    }
  }
  ASSERT_EQ(KIMSetImageTransparentEx(image.Get(), alpha), 1);
  for (const int mode : {1, 2, 3}) {
    const KimImageRef result(IPLResizeTransparent(image.Get(), 27, 23, mode));
    ASSERT_TRUE(result) << mode;
    const HIMAGE result_alpha = KIMGetImageTransparentImageEx(result.Get());
    ASSERT_EQ(KIMbpp(result_alpha), 8);
    int seen = 0;
    for (int y = 0; y < 23; ++y) {
      for (int x = 0; x < 27; ++x) {
        if (Sample(result_alpha, x, y, 0) < 8) continue;
        ++seen;
        EXPECT_GE(Sample(result.Get(), x, y, 0), 250) << mode << " at " << x << "," << y;
        EXPECT_LE(Sample(result.Get(), x, y, 1), 4) << mode << " at " << x << "," << y;
      }
    }
    EXPECT_GT(seen, 50);
  }
}

TEST(IplResizeTransparent, OpaquePictureOfItsOwnSizeIsACopy) {
  const KimImageRef image(Textured(21, 13, 24));
  const KimImageRef copy(IPLResizeTransparent(image.Get(), 21, 13, 3));
  ASSERT_TRUE(copy);
  EXPECT_EQ(std::memcmp(KIMGetBits(copy.Get()), KIMGetBits(image.Get()), KIMSizeImage(image.Get())), 0);
  EXPECT_EQ(IPLResizeTransparent(image.Get(), 0, 5, 1), 0u);
  EXPECT_EQ(IPLResizeTransparent(0, 5, 5, 1), 0u);
}

// The exports leave the caller's floating-point state as they found it.
TEST(IplResize, RestoresTheCallersRounding) {
  const KimImageRef source(Textured(20, 20, 24));
  const KimImageRef target(KIMCreateImage(7, 7, 24));
  std::fesetround(FE_UPWARD);
  IPLResize(source.Get(), target.Get(), 7, 7, 2, 0);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  std::fesetround(FE_TONEAREST);
}

}  // namespace
