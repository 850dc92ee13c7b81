// SPDX-License-Identifier: GPL-3.0-or-later
// A bitmap fill bound to a two-pixel image through a document's bitmap store on a real compound
// file: what the bitmap fill and the mask tests draw.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kba/kim.h"
#include "tests/support/test_support.h"
#include "vexport/model/tests/bitmap_store_fixture.h"

namespace vexport::view::test {

// A 24-bit image one row high: its left pixel `left`, its right pixel `right`.
inline HIMAGE TwoPixelImage(COLORREF left, COLORREF right) {
  const HIMAGE image = KIMCreateImage(2, 1, 24);
  BYTE* bits = KIMGetBits(image);
  const COLORREF pixels[2] = {left, right};
  for (int i = 0; i < 2; ++i) {
    bits[3 * i] = GetBValue(pixels[i]);
    bits[3 * i + 1] = GetGValue(pixels[i]);
    bits[3 * i + 2] = GetRValue(pixels[i]);
  }
  return image;
}

// A bitmap fill of a document whose store holds the two-pixel image.
struct StoredFill {
  vexport::test::StoredDocument document;
  CFillStyle fill;
  StoredFill(const std::string& name, COLORREF left, COLORREF right)
      : document((kelvo::test::MakeTempDir("bitmap_fill") / name).string()) {
    fill.SetParent(&document.doc);
    fill.SetType(CFillStyle::kBitmap);
    EXPECT_TRUE(fill.SetBitmap(TwoPixelImage(left, right)));
  }
};

}  // namespace vexport::view::test
