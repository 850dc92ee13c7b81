// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/transparent_blit_dispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kba/imageops/kim/blend_kernels.h"
#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

// Checks the fast transparent blit against three references: ImageMagick, the blend kernel called
// directly, and values worked out by hand. Source, backdrop and alpha are computed from pixel
// positions, so each run sees the same input. The blit answers 1 when it has handled the request,
// even if clipping left nothing to draw, and 0 when it declines and leaves the destination as it
// was. As it writes into the destination, the tests copy the backdrop first wherever they need it
// again.
HIMAGE Picture(int width, int height, int seed) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Each channel is a ramp with its own slope, wrapped at 256, so swapped channels or shifted
      // rows show up. With seed 1, x = 10, y = 2 and c = 1 give 10 * 4 + 2 * 6 + 40 = 92.
      for (int c = 0; c < 3; ++c) Row(image, y)[3 * x + c] = static_cast<BYTE>((x * (3 + c) + y * (5 + seed) + seed * 40) & 255);
    }
  }
  return image;
}

// An 8-bit alpha rising from 0 in the first column to 255 in the last, equal in every row. At
// width 64, column 32 holds 32 * 255 / 63 = 129, rounded down. The max keeps a picture one pixel
// wide from dividing by zero.
HIMAGE Alpha(int width, int height) {
  const HIMAGE alpha = KIMCreateImage(width, height, 8);
  KimInitAlphaPalette(alpha);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) Row(alpha, y)[x] = static_cast<BYTE>((x * 255) / std::max(1, width - 1));
  }
  return alpha;
}

// The right and bottom edges are inclusive: a 64 by 48 picture gives {0, 0, 63, 47}.
RECT Whole(HIMAGE image) { return RECT{0, 0, KIMWidth(image) - 1, KIMHeight(image) - 1}; }

// Over and blend modes of a picture with a gradient alpha on an opaque backdrop agree with
// ImageMagick's composite of the same picture (its alpha from the same gradient) within two levels.
TEST(TransparentBltFast, ModesAgreeWithImageMagick) {
  const auto dir = kelvo::test::MakeTempDir("blit");
  const KimImageRef source(Picture(64, 48, 1));
  const KimImageRef alpha(Alpha(64, 48));
  const KimImageRef backdrop(Picture(64, 48, 2));
  WritePicture(source.Get(), dir / "source.ppm");
  WritePicture(alpha.Get(), dir / "alpha.pgm");
  WritePicture(backdrop.Get(), dir / "backdrop.ppm");
  RunTool({"convert", (dir / "source.ppm").string(), (dir / "alpha.pgm").string(), "-alpha", "off", "-compose",
           "CopyOpacity", "-composite", (dir / "source.png").string()});
  // Pairs the mode number of the blit with the name of the matching ImageMagick operator.
  for (const auto& [mode, name] : {std::pair{0, "Over"}, {13, "Multiply"}, {16, "Lighten"}, {17, "Screen"},
                                   {12, "Darken"}, {26, "Difference"}}) {
    // Each mode needs a fresh copy of the backdrop, since the blit overwrites its destination.
    const KimImageRef destination(KIMCreateImageFrom(backdrop.Get(), 0));
    ASSERT_EQ(KimTransparentBlt2Fast(source.Get(), destination.Get(), alpha.Get(), 0, 0, Whole(source.Get()),
                                     Whole(source.Get()), mode),
              1)
        << name;
    // ImageMagick takes the first picture as the backdrop and the second as the one laid over it;
    // the order matters for Over.
    RunTool({"convert", (dir / "backdrop.ppm").string(), (dir / "source.png").string(), "-compose", name,
             "-composite", "-alpha", "off", "-depth", "8", (dir / "out.ppm").string()});
    const KimImageRef theirs(ReadPicture(dir / "out.ppm"));
    EXPECT_LE(imageops_test::Compare(destination.Get(), theirs.Get(), 0).largest, 2) << name;
  }
}

// Over a large area runs on several threads and gives the kernel's own pixels.
TEST(TransparentBltFast, LargeAreasGiveTheKernelsPixels) {
  const KimImageRef source(Picture(300, 280, 3));
  const KimImageRef alpha(Alpha(300, 280));
  const KimImageRef destination(Picture(300, 280, 4));
  // Copied before the blit, so both results start from the same backdrop.
  const KimImageRef expected(KIMCreateImageFrom(destination.Get(), 0));
  for (int y = 0; y < 280; ++y) {
    for (int x = 0; x < 300; ++x) {
      // Called for one pixel at a time, with the expected picture as both backdrop and result, so
      // each pixel is blended in place exactly once.
      KimBlendNormal8(Row(source.Get(), y) + 3 * x, Row(expected.Get(), y) + 3 * x, Row(expected.Get(), y) + 3 * x,
                      Row(alpha.Get(), y) + x, nullptr, nullptr, 3, KimAlphaWeightOver);
    }
  }
  ASSERT_EQ(KimTransparentBlt2Fast(source.Get(), destination.Get(), alpha.Get(), 0, 0, Whole(source.Get()),
                                   Whole(source.Get()), 0),
            1);
  // No tolerance here: splitting the area must not change a single byte. Rows of 300 * 3 = 900
  // bytes are a multiple of four, so there is no padding to disturb the comparison.
  EXPECT_EQ(std::memcmp(KIMGetBits(destination.Get()), KIMGetBits(expected.Get()), KIMSizeImage(expected.Get())), 0);
}

// A mask composites only where its bits are set; the rectangles may come reversed, and a
// destination rectangle reaching past the left edge moves the source rectangle with it.
TEST(TransparentBltFast, MasksAndClipping) {
  const KimImageRef source(Picture(16, 8, 5));
  const KimImageRef alpha(KIMCreateImage(16, 8, 8));
  // Alpha 255 everywhere, so the results depend on mode, mask and rectangles alone.
  std::memset(KIMGetBits(alpha.Get()), 255, KIMSizeImage(alpha.Get()));
  const KimImageRef destination(KIMCreateImage(16, 8, 24));
  const KimImageRef mask(KIMCreateImage(16, 8, 1));
  Row(mask.Get(), 2)[0] = 0x20;  // picture row 2, column 2
  const KimImageRef backdrop(KIMCreateImage(16, 8, 24));
  // Both rectangles given as {15, 7, 0, 0} stand for the whole picture. This form takes a backdrop
  // apart from the destination, where the shorter one blends into the destination itself.
  ASSERT_EQ(KimTransparentBltFast(source.Get(), backdrop.Get(), destination.Get(), alpha.Get(), 0, 0, mask.Get(),
                                  RECT{15, 7, 0, 0}, RECT{15, 7, 0, 0}, RECT{0, 0, 15, 7}, 13),
            1);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool set = x == 2 && y == 2;
      EXPECT_EQ(Sample(destination.Get(), x, y, 0), 0) << x << "," << y;  // multiply by a black backdrop
      if (set) {
        EXPECT_EQ(Sample(destination.Get(), x, y, 1), 0);
      }
    }
  }
  // Opaque over: the destination shows the source; left edge -3 skips the first three source columns.
  const KimImageRef target(KIMCreateImage(16, 8, 24));
  // Both rectangles are 13 columns wide. Clipping cuts destination columns -3 to -1 and with them
  // source columns 0 to 2, so columns 0 to 9 receive source columns 3 to 12.
  ASSERT_EQ(KimTransparentBlt2Fast(source.Get(), target.Get(), alpha.Get(), 0, 0, RECT{-3, 0, 9, 7},
                                   RECT{0, 0, 12, 7}, 0),
            1);
  for (int x = 0; x <= 9; ++x) EXPECT_EQ(Sample(target.Get(), x, 4, 2), Sample(source.Get(), x + 3, 4, 2)) << x;
  // Column 10 lies past the inclusive right edge 9 and keeps its initial 0.
  EXPECT_EQ(Sample(target.Get(), 10, 4, 2), 0);
}

// Declines write nothing; a destination rectangle wholly outside succeeds with nothing done.
TEST(TransparentBltFast, DeclinesWhatNoKernelCovers) {
  const KimImageRef source(Picture(8, 8, 1));
  const KimImageRef alpha(Alpha(8, 8));
  const KimImageRef wide_alpha(KimCreateImageEx(8, 8, 16, 1, 1));
  const KimImageRef small_alpha(Alpha(4, 4));
  const KimImageRef mask(KIMCreateImage(8, 8, 1));
  const KimImageRef wide(KimCreateImageEx(8, 8, 48, 1, 1));
  const KimImageRef destination(Picture(8, 8, 2));
  const auto before = imageops_test::Compare(destination.Get(), destination.Get(), 0);
  (void)before;
  const RECT all{0, 0, 7, 7};
  // The fields left out, the destination and its rectangle, are the same for all cases.
  struct Case {
    const char* name;
    HIMAGE source;
    HIMAGE alpha;
    HIMAGE mask;
    RECT source_rect;
    int mode;
  };
  // The mask case declines in mode 0, although the multiply above accepts a mask at 24 bits. The
  // last source rectangle has the right size, 8 by 8, but reaches column 8 of a picture that ends
  // at column 7: this is declined, whereas a destination rectangle past the edge is clipped.
  const Case cases[] = {
      {"no alpha", source.Get(), 0, 0, all, 0},
      {"over with a mask at 24 bits", source.Get(), alpha.Get(), mask.Get(), all, 0},
      {"16-bit alpha with 24 bits", source.Get(), wide_alpha.Get(), 0, all, 13},
      {"alpha of another size", source.Get(), small_alpha.Get(), 0, all, 13},
      {"mode without kernel", source.Get(), alpha.Get(), 0, all, 3},
      {"plus at 24 bits", source.Get(), alpha.Get(), 0, all, 5},
      {"48 bits over 24", wide.Get(), alpha.Get(), 0, all, 13},
      {"source rectangle outside", source.Get(), alpha.Get(), 0, RECT{1, 0, 8, 7}, 13},
  };
  // One copy serves the whole loop: the cases share the destination, so a write by any of them
  // would show in the comparison after it.
  const KimImageRef copy(KIMCreateImageFrom(destination.Get(), 0));
  for (const Case& c : cases) {
    EXPECT_EQ(KimTransparentBlt2Fast(c.source, destination.Get(), c.alpha, 0, c.mask, all, c.source_rect, c.mode), 0)
        << c.name;
  }
  EXPECT_EQ(std::memcmp(KIMGetBits(destination.Get()), KIMGetBits(copy.Get()), KIMSizeImage(copy.Get())), 0);
  // Columns 8 to 15 all lie past the last column, 7. Clipping leaves nothing, which counts as
  // success, and the comparison below confirms that no byte changed.
  EXPECT_EQ(KimTransparentBlt2Fast(source.Get(), destination.Get(), alpha.Get(), 0, 0, RECT{8, 0, 15, 7}, all, 13), 1);
  EXPECT_EQ(std::memcmp(KIMGetBits(destination.Get()), KIMGetBits(copy.Get()), KIMSizeImage(copy.Get())), 0);
  EXPECT_EQ(KimTransparentBlt2Fast(0, destination.Get(), alpha.Get(), 0, 0, all, all, 13), 0);
}

// A 24-bit source blended into 48-bit pictures is widened first.
TEST(TransparentBltFast, WidensATrueColourSourceForBlendModes) {
  const KimImageRef source(Picture(4, 4, 1));
  const KimImageRef alpha(KIMCreateImage(4, 4, 8));
  std::memset(KIMGetBits(alpha.Get()), 255, KIMSizeImage(alpha.Get()));
  const KimImageRef destination(KimCreateImageEx(4, 4, 48, 1, 1));
  // Makes the destination white: 4 pixels * 3 channels * 4 rows = 48 words. Rows of 24 bytes need
  // no padding, so one flat loop reaches every sample.
  for (int i = 0; i < 4 * 3 * 4; ++i) reinterpret_cast<uint16_t*>(KIMGetBits(destination.Get()))[i] = 65535;
  const RECT all{0, 0, 3, 3};
  ASSERT_EQ(KimTransparentBlt2Fast(source.Get(), destination.Get(), alpha.Get(), 0, 0, all, all, 13), 1);
  const auto* words = reinterpret_cast<const uint16_t*>(KIMGetBits(destination.Get()));
  // Widening by 257 maps the byte range exactly onto the word range: 255 * 257 = 65535, and a byte
  // of 100 becomes 25700.
  EXPECT_EQ(words[0], KIMGetBits(source.Get())[0] * 257);  // multiply by white keeps the source
}

}  // namespace
