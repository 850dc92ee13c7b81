// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/special_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_metadata.h"
#include "kba/metadata/exif_data.h"
#include "tests/support/started_library.h"

namespace {

// Checks the special data of an image, a section with a format number that holds blocks of a
// marker and some bytes, and the recognition of FlashPix segments. The image tests create the
// section first, since a block can only be added to an existing one, then walk the blocks by
// position or drop the whole section. The FlashPix test works on plain byte strings and needs no
// image.
class SpecialData : public StartedLibrary {};

// The record points into the string without copying it, so the string has to outlive the record.
KimSpecialDataRecord Record(uint32_t marker, const std::string& text) {
  return {marker, static_cast<uint32_t>(text.size()), reinterpret_cast<const BYTE*>(text.data())};
}

TEST_F(SpecialData, BlocksAreKeptAndIteratedInStoredOrder) {
  KimImageRef image(KIMCreateImage(2, 2, 24));
  const std::string texts[] = {"app three", "a comment", ""};
  const KimSpecialDataRecord first = Record(0xE3, texts[0]);
  // Refusal is 0, and 0 is also the position that means there is no block.
  EXPECT_EQ(KimAddSpecialData(image.Get(), &first), 0) << "no section yet";
  EXPECT_EQ(KimGetSpecialDataPosFirst(image.Get()), 0u);
  ASSERT_NE(KimCreateSpecialDataSection(image.Get(), 90), 0);
  EXPECT_EQ(KimGetSpecialDataFormat(image.Get()), 90u);
  const std::vector<KimSpecialDataRecord> blocks = {first, Record(0xFE, texts[1]), Record(0xE6, texts[2])};
  for (const KimSpecialDataRecord& block : blocks) ASSERT_NE(KimAddSpecialData(image.Get(), &block), 0);
  size_t seen = 0;
  for (uint32_t at = KimGetSpecialDataPosFirst(image.Get()); at; at = KimGetSpecialDataPosNext(image.Get(), at)) {
    KimSpecialDataRecord block{};
    ASSERT_NE(KimGetSpecialDataAt(image.Get(), at, &block), 0);
    // Stops the test before a walk that yields too many blocks would index past the end of the
    // vector.
    ASSERT_LT(seen, blocks.size());
    EXPECT_EQ(block.marker, blocks[seen].marker);
    EXPECT_EQ(std::string(block.data, block.data + block.length),
              std::string(blocks[seen].data, blocks[seen].data + blocks[seen].length));
    ++seen;
  }
  EXPECT_EQ(seen, blocks.size());
  KimSpecialDataRecord none{};
  // Three blocks are stored, so position 4 names none.
  EXPECT_EQ(KimGetSpecialDataAt(image.Get(), 4, &none), 0);
  ASSERT_NE(KimCreateSpecialDataSection(image.Get(), 30), 0);
  EXPECT_EQ(KimGetSpecialDataPosFirst(image.Get()), 0u) << "a new section starts empty";
  EXPECT_EQ(KimGetSpecialDataFormat(0), 0u);
}

TEST_F(SpecialData, DroppingRemovesTheSectionAndTheExifBlock) {
  KimImageRef image(KIMCreateImage(2, 2, 24));
  ASSERT_NE(KimCreateSpecialDataSection(image.Get(), 90), 0);
  {
    // The inner scope ends the write lock before the calls below use the image.
    KimImageLock object(image.Get(), kKimLockWrite);
    object->exif_data = new CExifData;
  }
  EXPECT_NE(KbaExifGetDataPtr(image.Get()), nullptr);
  KimDropExifAndSpecialData(image.Get(), 0);
  EXPECT_EQ(KbaExifGetDataPtr(image.Get()), nullptr);
  EXPECT_EQ(KimGetSpecialDataFormat(image.Get()), 0u);
  EXPECT_EQ(KbaIPTCGetDataPtr(image.Get()), nullptr);
}

TEST(FlashPixSegment, IsRecognisedByItsElevenBytes) {
  // The length is given because the literal contains zero bytes; without it the string would end
  // after FPXR.
  const std::string signature("FPXR\0\0\x02\0\x04\0\0", 11);
  const struct {
    std::string bytes;
    int expected;
  } cases[] = {{signature + "xx", 1}, {signature + "x", 0}, {"FPXR" + std::string(9, '\0'), 0}};
  for (const auto& c : cases)
    EXPECT_EQ(KimJpegIsFlashPixSegment(reinterpret_cast<const BYTE*>(c.bytes.data()), static_cast<uint32_t>(c.bytes.size())),
              c.expected);
  EXPECT_EQ(KimJpegIsFlashPixSegment(nullptr, 20), 0);
}

}  // namespace
