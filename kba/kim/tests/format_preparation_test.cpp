// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "kba/imageops/transparency.h"
#include "kba/kim.h"
#include "kba/kim/extended_data.h"
#include "kba/kim/format_preparation.h"
#include "kba/kim/format_table.h"
#include "kba/kim/image_object.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_pages.h"
#include "kba/kim_prepare.h"
#include "kba/metadata/exif_data.h"

namespace {

using kim_test::FillPattern;

// Checks how an image is made ready for saving: the target format decides its depth, its pages and
// whether its mask survives, while the source image stays as it was. The settings here are zeroed
// apart from the format id, so the results follow from the format alone.
// KimConvertImageToProperDepth returns a new image, which the tests hold in a KimImageRef, or 0
// for an invalid one. Further tests cover resolution, which is stored in the caller's unit,
// answered in dots per inch and mirrored in the EXIF block.
tagKbaFormatInfo Settings(UINT format_id) {
  tagKbaFormatInfo settings{};
  settings.format_id = format_id;
  return settings;
}

// Creates a 16-bit grey image with a filled pattern; the caller takes the handle and has to hold
// it, as the tests do with KimImageRef.
HIMAGE Grey16(int width, int height) {
  const HIMAGE image = KimCreateImageEx(width, height, 16, 1, 1);
  FillPattern(image);
  return image;
}

// A page image with `pages` pages of the given depth.
HIMAGE Document(int pages, int bits) {
  const HIMAGE document = KIMCreateImage(6, 4, bits);
  FillPattern(document);
  // The document is itself page 1, so counting starts at 2. With three pages, the new ones go in
  // at positions 1 and 2.
  for (int index = 2; index <= pages; ++index) {
    const HIMAGE page = KIMCreateImage(6, 4, bits);
    // The page number varies the pattern, so that a comparison page by page also notices pages
    // that were swapped or repeated.
    FillPattern(page, static_cast<uint8_t>(index));
    KimAddPage(document, page, index - 1);
  }
  return document;
}

void AttachMask(HIMAGE image, int bits) {
  // The mask takes its size from the image, so callers choose only its depth.
  const HIMAGE mask = KIMCreateImage(KIMWidth(image), KIMHeight(image), bits);
  FillPattern(mask, 3);
  // ASSERT leaves only this helper on failure; the calling test is marked as failed but runs on.
  ASSERT_EQ(KIMSetImageTransparentEx(image, mask), 1);
}

TEST(FormatPreparation, PalettePagesBecomeOneTrueColourPageForJpegAndStayForTiff) {
  KimImageRef document(Document(3, 8));
  KimImageRef jpeg(KimConvertImageToProperDepth(document.Get(), Settings(kKimFormatJPEG)));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(KIMbpp(jpeg.Get()), 24);
  // JPEG holds one image, so the three pages shrink to one, and the palette pixels become 24-bit
  // colour.
  EXPECT_EQ(KimGetPageCount(jpeg.Get()), 1);

  KimImageRef tiff(KimConvertImageToProperDepth(document.Get(), Settings(kKimFormatTIFF)));
  ASSERT_TRUE(tiff);
  ASSERT_EQ(KimGetPageCount(tiff.Get()), 3);
  for (int page = 1; page <= 3; ++page) {
    // Pages are numbered from 1 here, unlike the positions given to KimAddPage.
    const HIMAGE converted = KimGetPage(tiff.Get(), page);
    EXPECT_EQ(KIMbpp(converted), 8);
    EXPECT_EQ(kim_test::PixelBytes(converted), kim_test::PixelBytes(KimGetPage(document.Get(), page)));
  }
}

TEST(FormatPreparation, SixteenBitGreyStaysForPngAndBecomesGreyPaletteForJpeg) {
  KimImageRef image(Grey16(5, 3));
  KimImageRef png(KimConvertImageToProperDepth(image.Get(), Settings(kKimFormatPNG)));
  ASSERT_TRUE(png);
  EXPECT_EQ(KIMbpp(png.Get()), 16);
  EXPECT_EQ(kim_test::PixelBytes(png.Get()), kim_test::PixelBytes(image.Get()));

  KimImageRef jpeg(KimConvertImageToProperDepth(image.Get(), Settings(kKimFormatJPEG)));
  ASSERT_TRUE(jpeg);
  // KIMbpp would give 8 for colour palettes and grey ones alike; the depth code tells them apart.
  EXPECT_EQ(KimSaveDepthCode(jpeg.Get()), kKimDepthGrey8);
}

TEST(FormatPreparation, DepthRulesFollowTheFormat) {
  struct Case {
    UINT format;
    int depth;
    int target;
  } const cases[] = {
      {kKimFormatGIF, 16, kKimDepthGrey8}, {kKimFormatGIF, 24, 8},   {kKimFormatGIF, 48, 8},
      {kKimFormatGIF, 4, 0},               {kKimFormatTIFF, 48, 0},  {kKimFormatPNG, 1, 0},
      {kKimFormatWPG, 16, kKimDepthGrey8}, {kKimFormatWPG, 8, 0},    {kKimFormatWPG, 32, 8},
      {kKimFormatJPEG, 1, 24},             {kKimFormatJPEG, 48, 24}, {kKimFormatJPEG, kKimDepthGrey8, 0},
      {kKimFormatJPEG, 32, 0},             {kKimFormatHDP, 8, 24},   {kKimFormatJXR, 16, 0},
      {kKimFormatBMP, 16, kKimDepthGrey8}, {kKimFormatBMP, 48, 24},  {kKimFormatBMP, 8, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KimSaveDepthTarget(c.format, c.depth), c.target) << c.format << " " << c.depth;
  }
}

TEST(FormatPreparation, TrueColourBecomesQuantisedPaletteImageForGif) {
  KimImageRef image(KIMCreateImage(8, 8, 24));
  FillPattern(image.Get());
  KimImageRef gif(KimConvertImageToProperDepth(image.Get(), Settings(kKimFormatGIF)));
  ASSERT_TRUE(gif);
  EXPECT_EQ(KIMbpp(gif.Get()), 8);
}

TEST(FormatPreparation, MasksAreKeptOnlyWhereTheFormatHoldsThem) {
  KimImageRef palette(KIMCreateImage(4, 4, 8));
  FillPattern(palette.Get());
  AttachMask(palette.Get(), 8);

  KimImageRef png(KimConvertImageToProperDepth(palette.Get(), Settings(kKimFormatPNG)));
  ASSERT_TRUE(png);
  // With a mask attached, the 8-bit palette image is raised to 24 bits for PNG.
  EXPECT_EQ(KIMbpp(png.Get()), 24);
  const HIMAGE png_mask = KIMGetImageTransparentImageEx(png.Get());
  ASSERT_NE(png_mask, 0u);
  // The result has a mask of its own with equal bytes; sharing the source's handle would tie the
  // two images together.
  EXPECT_NE(png_mask, KIMGetImageTransparentImageEx(palette.Get()));
  EXPECT_EQ(kim_test::PixelBytes(png_mask), kim_test::PixelBytes(KIMGetImageTransparentImageEx(palette.Get())));

  KimImageRef tiff(KimConvertImageToProperDepth(palette.Get(), Settings(kKimFormatTIFF)));
  ASSERT_TRUE(tiff);
  EXPECT_EQ(KIMGetImageTransparentImageEx(tiff.Get()), 0u);

  KimImageRef jpeg(KimConvertImageToProperDepth(palette.Get(), Settings(kKimFormatJPEG)));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(KIMGetImageTransparentImageEx(jpeg.Get()), 0u);
  EXPECT_NE(KIMGetImageTransparentImageEx(palette.Get()), 0u) << "the source keeps its mask";
}

TEST(FormatPreparation, SixteenBitImagesGetSixteenBitMasks) {
  KimImageRef image(Grey16(4, 2));
  AttachMask(image.Get(), 8);
  KimImageRef png(KimConvertImageToProperDepth(image.Get(), Settings(kKimFormatPNG)));
  ASSERT_TRUE(png);
  const HIMAGE mask = KIMGetImageTransparentImageEx(png.Get());
  ASSERT_EQ(KIMbpp(mask), 16);
  const BYTE* source = KIMGetBits(KIMGetImageTransparentImageEx(image.Get()));
  // An 8-bit mask value is widened by repeating its byte, which maps the full range exactly: 0x00
  // becomes 0x0000, 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF.
  EXPECT_EQ(KIMGetBits(mask)[0], source[0]);
  EXPECT_EQ(KIMGetBits(mask)[1], source[0]);
}

TEST(FormatPreparation, InvalidImageGivesNoResult) {
  EXPECT_EQ(KimConvertImageToProperDepth(0, Settings(kKimFormatJPEG)), 0u);
}

TEST(ImageResolution, SetRefusesUnknownUnitAndStoresNothing) {
  KimImageRef image(KIMCreateImage(2, 2, 24));
  // Units run from 0 to 3, so 4 is the first one refused.
  EXPECT_EQ(KimSetImageResolution(image.Get(), 100, 100, 4), 0);
  // Starting from -1 shows that the call really writes 0 for an image without a resolution, which
  // still counts as success.
  double x = -1, y = -1;
  EXPECT_EQ(KimGetImageResolution(image.Get(), x, y), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(KimSetImageResolution(0, 100, 100, 1), 0);
  EXPECT_EQ(KimGetImageResolution(0, x, y), 0);
}

TEST(ImageResolution, AnswersDotsPerInchForEveryUnit) {
  struct Case {
    UINT unit;
    double stored;
    double dpi;
  } const cases[] = {{0, 72, 72}, {1, 300, 300}, {2, 100, 254}, {3, 10000, 254}};
  KimImageRef image(KIMCreateImage(2, 2, 24));
  for (const Case& c : cases) {
    ASSERT_EQ(KimSetImageResolution(image.Get(), c.stored, c.stored / 2, c.unit), 1);
    EXPECT_EQ(kim_test::Object(image.Get()).resolution_unit, c.unit);
    // The object keeps the number and unit as given; conversion happens only when the resolution
    // is asked for.
    EXPECT_EQ(kim_test::Object(image.Get()).x_resolution, c.stored);
    double x = 0, y = 0;
    EXPECT_EQ(KimGetImageResolution(image.Get(), x, y), 1);
    EXPECT_NEAR(x, c.dpi, 1e-9) << c.unit;
    EXPECT_NEAR(y, c.dpi / 2, 1e-9) << c.unit;
  }
}

TEST(ExtendedData, ResolutionIsCopiedUnlessSkipped) {
  KimImageRef source(KIMCreateImage(2, 2, 24));
  KimImageRef target(KIMCreateImage(2, 2, 24));
  KimSetImageResolution(source.Get(), 50, 60, 2);
  // The third flag skips the resolution: with 1 the target keeps its 0, and with 0 in the next
  // call it receives 50, 60 and the unit.
  EXPECT_EQ(KimTransferExtendedData(source.Get(), target.Get(), 1, 1, 1, 1, 1), 1);
  EXPECT_EQ(kim_test::Object(target.Get()).x_resolution, 0);
  EXPECT_EQ(KimTransferExtendedData(source.Get(), target.Get(), 1, 1, 0, 1, 1), 1);
  EXPECT_EQ(kim_test::Object(target.Get()).x_resolution, 50);
  EXPECT_EQ(kim_test::Object(target.Get()).y_resolution, 60);
  EXPECT_EQ(kim_test::Object(target.Get()).resolution_unit, 2u);
  // An image cannot be its own target: both transfer functions answer 0 for it.
  EXPECT_EQ(KimTransferExtendedData(source.Get(), source.Get(), 1, 1, 1, 1, 1), 0);
  EXPECT_EQ(KimTransferResolution(source.Get(), source.Get()), 0);
  EXPECT_EQ(KimTransferResolution(0, target.Get()), 0);
}

TEST(CompressionText, UnknownCodeGivesTheGeneralText) {
  EXPECT_EQ(KbaGetCompressionTextId(99), 2069u);
  EXPECT_EQ(KbaGetCompressionTextId(1), KimCompressionTextId(1));
}

}  // namespace

// The image's EXIF block mirrors the resolution in dots per inch, and stands in for it when
// the image stores none.
TEST(ImageResolution, ExifBlockMirrorsTheResolutionAndStandsInWhenNoneIsStored) {
  KimImageRef image(KIMCreateImage(2, 2, 24));
  CExifData* exif = new CExifData;
  // The image holds the block from here on, and the test keeps only a plain pointer to look into
  // it, so the image must outlive these checks.
  KimImageLock(image.Get(), kKimLockWrite)->exif_data = exif;
  ASSERT_EQ(KimSetImageResolution(image.Get(), 100, 50, kKimResolutionCentimetre), 1);
  double x = 0, y = 0;
  EXPECT_EQ(KimEXIFGetResolution(exif, x, y), 1);
  EXPECT_DOUBLE_EQ(x, 254);
  EXPECT_DOUBLE_EQ(y, 127);
  // EXIF unit 2 is the inch: 100 and 50 per centimetre were written as 254 and 127 per inch, not
  // in the image's own unit.
  EXPECT_EQ(exif->FindMainTag(kExifTagResolutionUnit)->Number(), 2u);

  struct Case {
    double x;
    double y;
    uint16_t exif_unit;
    double dpi_x;
    double dpi_y;
  } const cases[] = {{300, 200, 2, 300, 200}, {100, 10, 3, 254, 25.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exif_unit);
    // Zero counts as no stored resolution, which is what makes the getter turn to the EXIF block.
    // This comes before the block is filled because setting an image's resolution can write to the
    // block too.
    ASSERT_EQ(KimSetImageResolution(image.Get(), 0, 0, kKimResolutionInch), 1);
    KimExifSetResolution(exif, c.x, c.y, 0);
    // Changes only the unit and leaves the numbers, so with EXIF unit 3, the centimetre, 100 and
    // 10 must be answered as 254 and 25.4.
    exif->FindMainTag(kExifTagResolutionUnit)->SetNumber(kExifTypeShort, c.exif_unit);
    ASSERT_EQ(KimGetImageResolution(image.Get(), x, y), 1);
    EXPECT_NEAR(x, c.dpi_x, 1e-6);
    EXPECT_NEAR(y, c.dpi_y, 1e-6);
  }
  EXPECT_EQ(KimEXIFGetResolution(nullptr, x, y), 0);
}
