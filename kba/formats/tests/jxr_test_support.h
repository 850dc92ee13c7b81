// SPDX-License-Identifier: GPL-3.0-or-later
// What the JPEG XR and HD Photo tests share: an attached alpha image against ImageMagick's
// alpha channel of a file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "kba/formats/tests/reader_test_support.h"
#include "kba/kim_transparency.h"

inline void ExpectAlphaLikeImageMagick(HIMAGE image, const std::filesystem::path& file, int tolerance) {
  const HIMAGE alpha = KIMGetImageTransparentImageEx(image);
  ASSERT_NE(alpha, 0u);
  const std::vector<int> reference = DecodeWithImageMagick(file);
  const int width = KIMWidth(alpha);
  const int height = KIMHeight(alpha);
  ASSERT_EQ(reference.size(), static_cast<size_t>(4 * width * height));
  int reported = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int ours = PixelRgb16(alpha, x, y)[0];
      const int theirs = reference[static_cast<size_t>(4 * (y * width + x) + 3)];
      if (std::abs(ours - theirs) > tolerance && reported++ < 3) {
        ADD_FAILURE() << "alpha " << x << "," << y << ": " << ours << " vs " << theirs;
      }
    }
  }
}
