// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "kba/imageops/transparency.h"
#include "kba/kim.h"
#include "kba/kim/maker_notes.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/metadata/image_records.h"
#include "kba/metadata/metadata_transfer.h"
#include "kba/metadata/special_data.h"

namespace {

using kim_test::Object;
using kim_test::PaletteEntry;
using kim_test::PixelBytes;

// An 8-bit image with a pattern, a changed palette, colour keys, a rotation angle and a
// transparency image.
HIMAGE MakeDecoratedImage() {
  // At 11 pixels of 8 bits a row holds 11 bytes of data and one of padding, so row size and width
  // differ.
  const HIMAGE image = KIMCreateImage(11, 5, 8);
  kim_test::FillPattern(image);
  // Changed after creation, so a copy that merely rebuilt a default palette would be noticed.
  KimColorTable(KIMGetBitmapInfoHeader(image))[3] = RGBQUAD{1, 2, 3, 0};
  const tagKimTransparentKey keys[2] = {{0, 0, 3, 0, 1, 0, 0}, {0, 0, 9, 0, 1, 0, 0}};
  KIMSetImageTransparent(image, keys, 2);
  Object(image).rotation_angle = 90;
  const HIMAGE mask = KIMCreateImage(11, 5, 1);
  kim_test::FillPattern(mask, 9);
  // The mask is linked to the image from here on, and callers of this helper delete only the
  // image.
  KIMSetImageTransparentEx(image, mask);
  return image;
}

// Gives the image one record of each kind of extended data.
void AddExtendedData(HIMAGE image) {
  tagKimImage& object = Object(image);
  // The order here is not that of tagKbaFormatInfo: compression comes first and the format id
  // fourth. The values differ from each other, so a mixed-up field would show in the checks.
  object.format = KimFormatSettings{7, 91.5, 2, 30, 0x800, 3};
  object.resolution_unit = 2;
  object.x_resolution = 300;
  object.y_resolution = 150;
  object.exif_data = new CExifData;
  // The object holds a plain pointer, so release() gives up the smart pointer's ownership to the
  // image.
  object.xmp_data = KimXMPData::Create(reinterpret_cast<const BYTE*>("<xmp/>"), 6).release();
  object.maker_notes = new KimMakerNoteList;
  // The size of 11 is the ten characters plus the terminating zero.
  object.maker_notes->Append(KimMakerNoteItem::Create(5, "maker note", 11));
  object.special_data = new KimSpecialDataSection{20, {{0xFFE6, {4, 5, 6}}}};
  object.color_space = 3;
  object.icc_profile = new BYTE[4]{9, 8, 7, 6};
  object.icc_profile_size = 4;
}

// The expected values are those written by AddExtendedData, so the source must have been filled by
// it. Pointers must differ between source and copy, because each image has to own its data and can
// then be deleted on its own.
void ExpectSameExtendedData(HIMAGE source, HIMAGE copy) {
  const tagKimImage& from = Object(source);
  const tagKimImage& to = Object(copy);
  EXPECT_EQ(to.format.compression, 7u);
  EXPECT_EQ(to.format.quality, 91.5);
  EXPECT_EQ(to.format.format_id, 30u);
  EXPECT_EQ(to.format.chroma_subsampling, 3u);
  EXPECT_EQ(to.resolution_unit, 2u);
  EXPECT_EQ(to.x_resolution, 300);
  EXPECT_EQ(to.y_resolution, 150);
  ASSERT_NE(to.exif_data, nullptr);
  EXPECT_NE(to.exif_data, from.exif_data);
  ASSERT_NE(to.xmp_data, nullptr);
  EXPECT_EQ(to.xmp_data->packet, from.xmp_data->packet);
  ASSERT_NE(to.maker_notes, nullptr);
  EXPECT_NE(to.maker_notes->Find(5), from.maker_notes->Find(5));
  EXPECT_EQ(to.maker_notes->Find(5)->value_size(), 11u);
  // AddExtendedData does not set this member itself, yet a copy must have it.
  EXPECT_NE(to.metadata_container, nullptr);
  ASSERT_NE(to.special_data, nullptr);
  EXPECT_NE(to.special_data, from.special_data);
  EXPECT_EQ(to.special_data->blocks.front().data, std::vector<BYTE>({4, 5, 6}));
  EXPECT_EQ(to.color_space, 3);
  ASSERT_EQ(to.icc_profile_size, 4);
  EXPECT_NE(to.icc_profile, from.icc_profile);
  EXPECT_EQ(std::memcmp(to.icc_profile, from.icc_profile, 4), 0);
}

void ExpectSamePixelsAndPalette(HIMAGE source, HIMAGE copy) {
  EXPECT_EQ(KIMWidth(copy), KIMWidth(source));
  EXPECT_EQ(KIMHeight(copy), KIMHeight(source));
  EXPECT_EQ(KIMbpp(copy), KIMbpp(source));
  EXPECT_EQ(PixelBytes(copy), PixelBytes(source));
  // The palette is compared over the number of colours the source header declares; if that is 0,
  // no bytes are compared.
  const DWORD colors = KIMGetBitmapInfoHeader(source)->biClrUsed;
  EXPECT_EQ(std::memcmp(&PaletteEntry(copy, 0), &PaletteEntry(source, 0), colors * sizeof(RGBQUAD)), 0);
}

TEST(ImageCopy, FullCopyCarriesPixelsPaletteKeysAndLinkedImages) {
  const HIMAGE image = MakeDecoratedImage();
  tagKimImage& source = Object(image);
  // The linked images have different sizes and depths, so a copy attached to the wrong member
  // would fail the comparison below.
  source.next_frame = KIMCreateImage(3, 3, 24);
  source.color_key_mask = KIMCreateImage(11, 5, 1);
  source.rotated_image = KIMCreateImage(5, 11, 8);
  const HIMAGE copy = KIMCreateImageFrom(image, 0);
  ASSERT_NE(copy, 0u);
  EXPECT_NE(copy, image);
  EXPECT_NE(KIMGetBitmap(copy), nullptr);
  ExpectSamePixelsAndPalette(image, copy);
  // The DIB section keeps a colour table of its own besides the one after the header, and the copy
  // must carry the changed entry 3 there too.
  EXPECT_EQ(std::memcmp(&kim_test::SectionColors(copy, 256)[3], &PaletteEntry(image, 3), sizeof(RGBQUAD)), 0);
  const tagKimImage& target = Object(copy);
  EXPECT_EQ(target.color_key_count, 2);
  EXPECT_EQ(target.color_keys[1].blue, 9);
  EXPECT_EQ(target.rotation_angle, 90);
  for (auto [from, to] : {std::pair{source.transparency_image, target.transparency_image},
                          std::pair{source.next_frame, target.next_frame},
                          std::pair{source.color_key_mask, target.color_key_mask},
                          std::pair{source.rotated_image, target.rotated_image}}) {
    ASSERT_NE(to, 0u);
    EXPECT_NE(to, from);
    ExpectSamePixelsAndPalette(from, to);
  }
  // The source mask is still held once, so the copy made its own mask instead of sharing this one.
  EXPECT_EQ(KimGetImageReferenceCount(source.transparency_image), 1);
  const LONG live = KimLiveImageCount();
  KIMDeleteImage(copy);
  // The five are the copy itself, its transparency image, next frame, colour key mask and rotated
  // image.
  EXPECT_EQ(KimLiveImageCount(), live - 5);
  KIMDeleteImage(image);
}

TEST(ImageCopy, FullCopyCarriesExtendedDataButNotTheColorSpaceHeader) {
  KimColorSpaceRecord record{};
  record.cs_type = LCS_sRGB;
  const HIMAGE image = KIMCreateImageFast(4, 4, 24, 1, &record);
  AddExtendedData(image);
  const HIMAGE copy = KIMCreateImageFrom(image, 0);
  ASSERT_NE(copy, 0u);
  ExpectSameExtendedData(image, copy);
  // Forty bytes is the plain BITMAPINFOHEADER. The colour space record given at creation is not
  // carried into the copy's header, while the color_space member of the object is.
  EXPECT_EQ(KIMGetBitmapInfoHeader(copy)->biSize, 40u);
  EXPECT_EQ(Object(copy).checksum, 0);
  KIMDeleteImage(copy);
  KIMDeleteImage(image);
}

TEST(ImageCopy, FullCopyKeepsPlainMemoryDepthsAndFiveSixFivePixels) {
  for (WORD depth : {WORD{16}, WORD{48}, KIM_DEPTH_RGB565}) {
    const HIMAGE image = KIMCreateImage(7, 3, depth);
    kim_test::FillPattern(image);
    const HIMAGE copy = KIMCreateImageFrom(image, 0);
    ASSERT_NE(copy, 0u) << depth;
    // The copy must use the same kind of storage as its source, so the test compares the two
    // instead of fixing which depths have a bitmap.
    EXPECT_EQ(KIMGetBitmap(copy) == nullptr, KIMGetBitmap(image) == nullptr) << depth;
    // Compression is compared as well, because two 16-bit layouts share a bit count and differ
    // only in how the header describes them.
    EXPECT_EQ(KIMGetBitmapInfoHeader(copy)->biCompression, KIMGetBitmapInfoHeader(image)->biCompression);
    EXPECT_EQ(PixelBytes(copy), PixelBytes(image));
    KIMDeleteImage(copy);
    KIMDeleteImage(image);
  }
}

TEST(ImageCopy, CopyIntoChosenStorageCarriesOnlyTheTransparencyImage) {
  const HIMAGE image = MakeDecoratedImage();
  AddExtendedData(image);
  Object(image).next_frame = KIMCreateImage(3, 3, 24);
  // The flag alone decides the storage: 1 gives plain memory without a bitmap handle and 0 gives a
  // DIB section, whatever the source uses.
  for (int plain : {1, 0}) {
    const HIMAGE copy = KimCreateImageFromEx(image, plain);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(KIMGetBitmap(copy) == nullptr, plain == 1);
    ExpectSamePixelsAndPalette(image, copy);
    ExpectSameExtendedData(image, copy);
    const HIMAGE mask = Object(copy).transparency_image;
    ASSERT_NE(mask, 0u);
    // The transparency image follows the storage chosen for the main image.
    EXPECT_EQ(KIMGetBitmap(mask) == nullptr, plain == 1);
    // Unlike KIMCreateImageFrom, this call leaves the frame chain behind, though colour keys and
    // rotation angle still come along.
    EXPECT_EQ(Object(copy).next_frame, 0u);
    EXPECT_EQ(Object(copy).color_key_count, 2);
    EXPECT_EQ(Object(copy).rotation_angle, 90);
    KIMDeleteImage(copy);
  }
  KIMDeleteImage(image);
}

TEST(ImageCopy, KimCreateImageFromKeepsTheKindOfStorage) {
  const HIMAGE dib = KIMCreateImage(5, 5, 24);
  const HIMAGE plain = KimCreateImageEx(5, 5, 24, 1, 1);
  const HIMAGE dib_copy = KimCreateImageFrom(dib);
  const HIMAGE plain_copy = KimCreateImageFrom(plain);
  EXPECT_NE(KIMGetBitmap(dib_copy), nullptr);
  EXPECT_EQ(KIMGetBitmap(plain_copy), nullptr);
  // Having no bitmap handle does not mean having no pixels: a plain memory image still answers its
  // bits.
  EXPECT_NE(KIMGetBits(plain_copy), nullptr);
  for (HIMAGE image : {dib, plain, dib_copy, plain_copy}) KIMDeleteImage(image);
}

TEST(ImageCopy, ImagesWithoutPixelsOrValidHandlesGiveNoCopy) {
  const HIMAGE empty = KIMCreateEmptyImage();
  // Counted after the empty image exists, so any half-built copy left behind by the failing calls
  // below would raise the number.
  const LONG live = KimLiveImageCount();
  EXPECT_EQ(KIMCreateImageFrom(empty, 0), 0u);
  EXPECT_EQ(KimCreateImageFromEx(empty, 1), 0u);
  EXPECT_EQ(KIMCreateImageFrom(0, 0), 0u);
  EXPECT_EQ(KimCreateImageFrom(0), 0u);
  EXPECT_EQ(KimImageDuplicate(0), 0u);
  EXPECT_EQ(KIMDuplicateDataImage(0), 0u);
  EXPECT_EQ(KimLiveImageCount(), live);
  KIMDeleteImage(empty);
}

TEST(ImageCopy, DataImageCarriesOnlyTheExtendedData) {
  const HIMAGE image = KIMCreateImage(4, 4, 24);
  AddExtendedData(image);
  const HIMAGE copy = KIMDuplicateDataImage(image);
  ASSERT_NE(copy, 0u);
  // The copy has neither header nor pixels, so code that takes such an image must expect null from
  // both calls.
  EXPECT_EQ(KIMGetBitmapInfoHeader(copy), nullptr);
  EXPECT_EQ(KIMGetBits(copy), nullptr);
  ExpectSameExtendedData(image, copy);
  KIMDeleteImage(copy);
  KIMDeleteImage(image);
}

TEST(ImageCopy, DuplicateCopiesEveryPage) {
  const HIMAGE image = KIMCreateImage(4, 4, 24);
  AddExtendedData(image);
  tagKimImage& object = Object(image);
  // The page array is set up by hand and goes with the image, so the test deletes only the main
  // image.
  object.pages = new HIMAGE[2]{KIMCreateImage(3, 3, 8), KIMCreateImage(2, 2, 48)};
  object.page_count = 2;
  // Different seeds give the pages different patterns, and their sizes and depths differ too, so
  // swapped pages would be caught.
  kim_test::FillPattern(object.pages[0], 3);
  kim_test::FillPattern(object.pages[1], 4);
  const HIMAGE copy = KimImageDuplicate(image);
  ASSERT_NE(copy, 0u);
  ExpectSameExtendedData(image, copy);
  ASSERT_EQ(Object(copy).page_count, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(Object(copy).pages[i], object.pages[i]);
    ExpectSamePixelsAndPalette(object.pages[i], Object(copy).pages[i]);
  }
  const LONG live = KimLiveImageCount();
  KIMDeleteImage(copy);
  // Three images go away: the duplicate and its own two pages.
  EXPECT_EQ(KimLiveImageCount(), live - 3);
  KIMDeleteImage(image);
}

TEST(ImageCopy, DuplicateFailsWholeWhenAPageCannotBeCopied) {
  const HIMAGE image = KIMCreateImage(4, 4, 24);
  tagKimImage& object = Object(image);
  // The second page is an empty image, which cannot be copied, so the failure comes after the
  // first page could already have been duplicated.
  object.pages = new HIMAGE[2]{KIMCreateImage(3, 3, 8), KIMCreateEmptyImage()};
  object.page_count = 2;
  const LONG live = KimLiveImageCount();
  EXPECT_EQ(KimImageDuplicate(image), 0u);
  // An unchanged count shows that the unfinished duplicate and any page already copied were
  // released again.
  EXPECT_EQ(KimLiveImageCount(), live);
  KIMDeleteImage(image);
}

TEST(ImageCopy, TransferOfOneImageOntoItselfIsRefused) {
  const HIMAGE image = KIMCreateImage(4, 4, 24);
  AddExtendedData(image);
  const CExifData* exif = Object(image).exif_data;
  EXPECT_EQ(KimTransferMetadata(image, image), 0);
  // The very same object must still be attached. Dropping the target's old data before copying
  // would destroy the source when both are one image, which is why the call has to refuse first.
  EXPECT_EQ(Object(image).exif_data, exif);
  KIMDeleteImage(image);
}

}  // namespace
