// SPDX-License-Identifier: GPL-3.0-or-later
// libtiff loads with the first TIFF-structured file and LibRaw with the first RAW file, not at
// the start: a program of its own, which links neither. The DNG comes from the writer's helper
// program, so that writing it maps nothing here; the TIFF test comes first, as the DNG reader
// may go on to read the file's TIFF structure.
#include <gtest/gtest.h>

#include "kba/formats/raw_module.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/formats/tests/raw_test_support.h"
#include "kba/formats/tiff_codec.h"
#include "kba/kim.h"

namespace {

using namespace raw_test;  // NOLINT: test-local helpers
using kelvo::test::SharedObjectMapped;

class FirstUse : public RawTest {};

// The green sample of a pixel of a 24-bit picture, counted from the top row.
int GreenAt(HIMAGE image, int x, int y) {
  return KIMGetBits(image)[static_cast<int64_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image) + 3 * x + 1];
}

// A TIFF file of ImageMagick's decodes to its colour through libtiff, mapped only then.
TEST_F(FirstUse, TheFirstTiffFileLoadsLibtiff) {
  const fs::path folder = kelvo::test::MakeTempDir("tiff-first-use");
  const auto made = kelvo::test::RunProgram("/usr/bin/convert", {"-size", "40x30", "xc:rgb(10,200,30)", "-compress",
                                                                 "lzw", (folder / "a.tif").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_FALSE(SharedObjectMapped(KBA_TIFF_FILE));

  MemoryStream stream(kelvo::test::ReadFileBytes(folder / "a.tif"));
  tagKimLoadContext context{};
  context.flags = KIMLOAD_PIXELS;
  ASSERT_EQ(KimLoadTIFFFromStream(stream.stream(), &context, nullptr, nullptr), kKbaOk);
  const KimImageRef image(context.image);
  KimFreeLoadContextData(&context);
  ASSERT_TRUE(image);
  EXPECT_EQ(KIMWidth(image.Get()), 40);
  EXPECT_EQ(KIMHeight(image.Get()), 30);
  const BYTE* pixel = KIMGetBits(image.Get());
  EXPECT_EQ(pixel[0], 30);
  EXPECT_EQ(pixel[1], 200);
  EXPECT_EQ(pixel[2], 10);
  EXPECT_TRUE(SharedObjectMapped(KBA_TIFF_FILE));
}

// A DNG of the library's writer, brighter to the right, develops through the module once it
// is asked for, and only then are the module and LibRaw mapped.
TEST_F(FirstUse, TheFirstRawFileLoadsLibRaw) {
  const fs::path file = kelvo::test::MakeTempDir("raw-first-use") / "gradients.dng";
  const auto made = kelvo::test::RunProgram(std::string(KELVO_TEST_DIR) + "/kba_dng_maker", {file.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_FALSE(SharedObjectMapped(KBA_RAW_MODULE));
  EXPECT_FALSE(SharedObjectMapped(KBA_TEST_LIBRAW_FILE));

  Loaded loaded;
  LoadFile(&KimLoadDNGFromStream, file, KIMLOAD_PIXELS, loaded);
  EXPECT_EQ(loaded.code, kKbaOk);
  const HIMAGE image = loaded.context.image;
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMWidth(image), 600);
  EXPECT_EQ(KIMHeight(image), 400);
  EXPECT_LT(GreenAt(image, 50, 200) + 40, GreenAt(image, 550, 200));
  EXPECT_TRUE(SharedObjectMapped(KBA_RAW_MODULE));
  EXPECT_TRUE(SharedObjectMapped(KBA_TEST_LIBRAW_FILE));
}

}  // namespace
