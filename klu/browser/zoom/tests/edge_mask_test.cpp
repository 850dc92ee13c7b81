// SPDX-License-Identifier: GPL-3.0-or-later
// The inner edge of a selection mask: the mask less its 3 x 3 erosion, the erosion checked
// against ImageMagick's morphology on the same mask written to a file.
#include "klu/browser/zoom/edge_mask.h"

#include <gtest/gtest.h>

#include "kba/kim_image_ref.h"
#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;

// A 40 x 30 grey mask: a filled disc, a one-pixel line and a lone dot, all clear of the border.
HIMAGE SelectionMask() {
  const HIMAGE mask = KIMCreateImage(40, 30, 8);
  KimInitAlphaPalette(mask);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool disc = (x - 14) * (x - 14) + (y - 14) * (y - 14) <= 64;
      const bool line = x == 30 && y >= 4 && y <= 24;
      const bool dot = x == 35 && y == 26;
      *PixelAt(mask, x, y) = disc || line || dot ? 255 : 0;
    }
  }
  return mask;
}

TEST(MakeEdgeMask, KeepsOnlyTheInnerBorderOfTheMask) {
  const auto dir = kelvo::test::MakeTempDir("edge-mask");
  const KimImageRef mask(SelectionMask());
  WritePicture(mask.Get(), dir / "mask.pgm");
  RunTool({"convert", (dir / "mask.pgm").string(), "-morphology", "Erode", "Square:1", (dir / "eroded.pgm").string()});
  const KimImageRef eroded(ReadPicture(dir / "eroded.pgm"));
  ASSERT_TRUE(eroded.Get());

  const KimImageRef edge(CopyPixels(mask.Get()));
  KimInitAlphaPalette(edge.Get());
  ASSERT_EQ(klu::zoom::MakeEdgeMask(edge.Get()), 1);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      EXPECT_EQ(*PixelAt(edge.Get(), x, y), *PixelAt(mask.Get(), x, y) - *PixelAt(eroded.Get(), x, y))
          << x << ", " << y;
    }
  }
  EXPECT_EQ(*PixelAt(edge.Get(), 14, 14), 0);    // inside the disc
  EXPECT_EQ(*PixelAt(edge.Get(), 6, 14), 255);   // on its rim
  EXPECT_EQ(*PixelAt(edge.Get(), 30, 10), 255);  // a line is all edge
  EXPECT_EQ(*PixelAt(edge.Get(), 35, 26), 255);
}

TEST(MakeEdgeMask, RefusesAMissingMask) { EXPECT_EQ(klu::zoom::MakeEdgeMask(0), 0); }

}  // namespace
