// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "kba/kim/format_data.h"
#include "kba/kim/image_object.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_formats.h"
#include "kba/kim_settings.h"
#include "tests/support/started_library.h"

namespace {

// Checks that format settings written to an image are read back through the public calls, and that
// old compression codes map to fixed values. The fixture makes a 4 x 4, 24-bit image once the
// library has started and deletes it before the library goes down, so each fixture test gets a
// fresh image. Most tests set a record, then get it into another and compare; one also looks into
// the image object, because the stored value can differ from what the calls take and give.
class FormatSettings : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    image_ = KIMCreateImage(4, 4, 24);
    ASSERT_NE(image_, 0u);
  }
  void TearDown() override {
    KIMDeleteImage(image_);
    StartedLibrary::TearDown();
  }
  HIMAGE image_ = 0;
};

}  // namespace

TEST_F(FormatSettings, NewImageReadsDefaultsWithFullChroma) {
  tagKbaFormatInfo info = {};
  ASSERT_EQ(KbaGetFormatInfo(image_, info), 1);
  EXPECT_EQ(info.format_id, 0u);
  EXPECT_EQ(info.quality, 80.0);
  EXPECT_EQ(info.mode, 4u);
  EXPECT_EQ(info.chroma_subsampling, 3u);
}

TEST_F(FormatSettings, RoundTripKeepsAllSixValuesAndLeavesReservedAlone) {
  const tagKbaFormatInfo stored = {kKimFormatJPEG, 16, 92.5, 7, 0x1C01, 2, 0xDEAD};
  ASSERT_EQ(KbaSetFormatInfo(image_, stored), 1);
  tagKbaFormatInfo read = {};
  // This differs from the 0xDEAD that was stored, so the check at the end shows that reading
  // neither copies nor clears the field.
  read.reserved = 0xBEEF;
  ASSERT_EQ(KbaGetFormatInfo(image_, read), 1);
  EXPECT_EQ(read.format_id, stored.format_id);
  EXPECT_EQ(read.compression, stored.compression);
  EXPECT_EQ(read.quality, stored.quality);
  EXPECT_EQ(read.mode, stored.mode);
  EXPECT_EQ(read.flags, stored.flags);
  EXPECT_EQ(read.chroma_subsampling, stored.chroma_subsampling);
  EXPECT_EQ(read.reserved, 0xBEEFu);
}

TEST_F(FormatSettings, SubsamplingIsStoredSwappedAndReadOnlyWhilePreserved) {
  struct Case {
    UINT given;
    UINT stored;
    UINT preserved;
  };
  // Only the low two bits of the given value count, then 0 and 3 change places while 1 and 2 stay.
  // So 7 becomes 3 and is stored as 0, and 5 becomes 1 and is stored as 1.
  for (const Case& c : {Case{0, 3, 0}, Case{1, 1, 1}, Case{2, 2, 2}, Case{3, 0, 3}, Case{5, 1, 1}, Case{7, 0, 3}}) {
    tagKbaFormatInfo info = {};
    info.chroma_subsampling = c.given;
    ASSERT_EQ(KbaSetFormatInfo(image_, info), 1);
    EXPECT_EQ(kim_test::Object(image_).format.chroma_subsampling, c.stored) << c.given;
    // The setting acts when the value is read, not when it is stored: the same stored value reads
    // as its swapped-back form now and as 0 once the setting is off.
    KimSetPreserveSubsamplingSetting(1);
    ASSERT_EQ(KbaGetFormatInfo(image_, info), 1);
    EXPECT_EQ(info.chroma_subsampling, c.preserved) << c.given;
    KimSetPreserveSubsamplingSetting(0);
    ASSERT_EQ(KbaGetFormatInfo(image_, info), 1);
    EXPECT_EQ(info.chroma_subsampling, 0u) << c.given;
  }
}

TEST_F(FormatSettings, InvalidImageChangesNothing) {
  tagKbaFormatInfo info = {kKimFormatPNG, 1, 50.0, 1, 1, 1, 0};
  EXPECT_EQ(KbaSetFormatInfo(0, info), 0);
  EXPECT_EQ(KbaGetFormatInfo(0, info), 0);
  // A handle that was valid once must fail like 0 does, and a failed read must leave the caller's
  // record as it was.
  HIMAGE released = KIMCreateImage(2, 2, 8);
  KIMDeleteImage(released);
  EXPECT_EQ(KbaGetFormatInfo(released, info), 0);
  EXPECT_EQ(info.format_id, kKimFormatPNG);
  EXPECT_EQ(info.quality, 50.0);
}

TEST_F(FormatSettings, TransferCopiesStoredSettings) {
  HIMAGE target = KIMCreateImage(2, 2, 8);
  const tagKbaFormatInfo stored = {kKimFormatTIFF, 5, 70.0, 2, 0x400, 1, 0};
  ASSERT_EQ(KbaSetFormatInfo(image_, stored), 1);
  // The target differs from the source in size and depth, which must not matter to the settings.
  ASSERT_EQ(KimTransferFormatData(image_, target), 1);
  tagKbaFormatInfo read = {};
  ASSERT_EQ(KbaGetFormatInfo(target, read), 1);
  EXPECT_EQ(read.format_id, kKimFormatTIFF);
  EXPECT_EQ(read.compression, 5u);
  EXPECT_EQ(read.chroma_subsampling, 1u);
  KIMDeleteImage(target);
}

TEST(CompressionTable, OlderValueOfEachCode) {
  const UINT expected[26] = {1, 1, 2, 4, 4, 4, 1, 2, 8, 2, 2, 2, 2, 8, 8, 16, 16, 2, 2, 1, 4, 1, 1, 1, 1, 1};
  for (UINT code = 0; code < 26; ++code) EXPECT_EQ(KbaGetCompressionOld(code), expected[code]) << code;
  // The table ends at code 25; larger codes must give 1 instead of indexing past it.
  for (UINT code : {26u, 99u, 0xFFFFFFFFu}) EXPECT_EQ(KbaGetCompressionOld(code), 1u) << code;
}
