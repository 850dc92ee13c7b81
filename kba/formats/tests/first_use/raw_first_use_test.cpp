// SPDX-License-Identifier: GPL-3.0-or-later
// LibRaw loads with the first RAW file, not at the start: a program of its own, which links
// neither LibRaw nor anything that reads a RAW file before the test.
#include <gtest/gtest.h>

#include "kba/formats/raw_module.h"
#include "kba/formats/tests/raw_test_support.h"
#include "kba/formats/tests/synthetic_negative.h"
#include "kba/kim.h"
#include "kba/kim_image_ref.h"

namespace {

using namespace raw_test;  // NOLINT: test-local helpers
using kelvo::test::SharedObjectMapped;

class FirstUse : public RawTest {};

// The green sample of a pixel of a 24-bit picture, counted from the top row.
int GreenAt(HIMAGE image, int x, int y) {
  return KIMGetBits(image)[static_cast<int64_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image) + 3 * x + 1];
}

// A DNG of the library's writer, brighter to the right, develops through the module once it
// is asked for, and only then are the module and LibRaw mapped.
TEST_F(FirstUse, TheFirstRawFileLoadsLibRaw) {
  const fs::path file = kelvo::test::MakeTempDir("raw-first-use") / "ramp.dng";
  DngNegative negative = WholeMosaic(120, 80, "Ramp");
  for (size_t i = 0; i < negative.data.size(); ++i) negative.data[i] = static_cast<uint16_t>(300 + i % 120 * 20);
  const KimImageRef preview(KimCreateImageEx(60, 40, 24, 0, 1));
  negative.preview = preview.Get();
  ASSERT_TRUE(WriteNegativeFile(negative, file.wstring().c_str()));
  EXPECT_FALSE(SharedObjectMapped(KBA_RAW_MODULE));
  EXPECT_FALSE(SharedObjectMapped(KBA_TEST_LIBRAW_FILE));

  Loaded loaded;
  LoadFile(&KimLoadDNGFromStream, file, KIMLOAD_PIXELS, loaded);
  EXPECT_EQ(loaded.code, kKbaOk);
  const HIMAGE image = loaded.context.image;
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMWidth(image), 120);
  EXPECT_EQ(KIMHeight(image), 80);
  EXPECT_LT(GreenAt(image, 10, 40) + 40, GreenAt(image, 110, 40));
  EXPECT_TRUE(SharedObjectMapped(KBA_RAW_MODULE));
  EXPECT_TRUE(SharedObjectMapped(KBA_TEST_LIBRAW_FILE));
}

}  // namespace
