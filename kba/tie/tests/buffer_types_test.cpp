// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/buffer_types.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/com/hresult.h"

namespace {

// Checks a set of pixel formats kept as sixteen flag bytes, then a buffer descriptor that copies a
// rectangle between two images. The set tests add and remove formats and compare the stored bytes,
// since equality depends on those bytes and not only on membership. Buffer builds a zeroed image
// in a vector owned by the test, and the last test copies between two such images and reads the
// destination back byte by byte.
TEST(TIEImageBufferTypes, AddsFormatsAtTheirFlags) {
  CTIEImageBufferTypes set(TIEImageBufferType_BGR8);
  set += TIEImageBufferType_BGR16;
  std::array<uint8_t, 16> expected{};
  expected[8] = expected[9] = 1;
  EXPECT_EQ(set.Flags(), expected);
  EXPECT_TRUE(set[TIEImageBufferType_BGR8]);
  EXPECT_FALSE(set[TIEImageBufferType_Gray8]);
  EXPECT_FALSE(set[TIEImageBufferType_All]);
  EXPECT_FALSE(set[TIEImageBufferType_None]);

  struct Case { uint32_t type; int flag; };
  // A type holds the bytes per channel from bit 11 up and the channel count below, and its flag is
  // (channels - 1) * 4 + bytes - 1. So 0x2001, four bytes and one channel, is flag 3, and 0x2004
  // is flag 3 * 4 + 3 = 15.
  for (const Case c : {Case{0x801, 0}, Case{0x1001, 1}, Case{0x2001, 3}, Case{0x2004, 15}}) {
    EXPECT_EQ(CTIEImageBufferTypes(static_cast<TIEImageBufferType>(c.type)).Flags()[c.flag], 1) << c.type;
  }
  // These lie outside one to four channels of one to four bytes, with five channels in 0x805 for
  // example, so adding or removing them leaves the set unchanged.
  for (const uint32_t outside : {0x805u, 0x2801u, 0x800u, 0u}) {
    EXPECT_EQ(set + static_cast<TIEImageBufferType>(outside), set) << outside;
    EXPECT_EQ(set - static_cast<TIEImageBufferType>(outside), set) << outside;
  }
}

TEST(TIEImageBufferTypes, EveryFormatValueAndSetArithmetic) {
  const CTIEImageBufferTypes all(TIEImageBufferType_All);
  for (uint8_t flag : all.Flags()) EXPECT_EQ(flag, 0xFF);
  CTIEImageBufferTypes reduced = all;
  // All stores 0xFF in each byte, and subtracting even an empty set rewrites a present flag as 1.
  reduced -= CTIEImageBufferTypes();
  for (uint8_t flag : reduced.Flags()) EXPECT_EQ(flag, 1);
  EXPECT_EQ(all - TIEImageBufferType_All, CTIEImageBufferTypes());

  CTIEImageBufferTypes one_by_one;
  for (uint32_t channels = 1; channels <= 4; ++channels) {
    for (uint32_t bytes = 1; bytes <= 4; ++bytes)
      one_by_one += static_cast<TIEImageBufferType>(bytes << 11 | channels);
  }
  EXPECT_NE(one_by_one, all);  // equality compares stored bytes
  EXPECT_EQ(one_by_one, reduced);

  const CTIEImageBufferTypes grey(TIEImageBufferType_Gray8);
  const CTIEImageBufferTypes both = grey + CTIEImageBufferTypes(TIEImageBufferType_BGR8);
  EXPECT_TRUE(both[TIEImageBufferType_Gray8] && both[TIEImageBufferType_BGR8]);
  const CTIEImageBufferTypes left = both - grey;
  EXPECT_FALSE(left[TIEImageBufferType_Gray8]);
  EXPECT_TRUE(left[TIEImageBufferType_BGR8]);
  EXPECT_TRUE(grey[TIEImageBufferType_Gray8]);  // the operands stay as they were
}

STIEImageDataBufferEx Buffer(std::vector<uint8_t>& bytes, TIEImageBufferType type, int width,
                             int height, int stride, RECT region) {
  // The descriptor points into this vector, so the vector must outlive it and must not be resized
  // while it is in use.
  bytes.assign(static_cast<size_t>(stride) * height, 0);
  STIEImageDataBufferEx buffer;
  buffer.nWidth = width;
  buffer.nHeight = height;
  buffer.eType = type;
  buffer.nStride = stride;
  buffer.pData = bytes.data();
  buffer.rcROI = region;
  return buffer;
}

TEST(TIEImageDataBufferEx, RegionPointerAndCopy) {
  std::vector<uint8_t> source_bytes, destination_bytes, other_bytes;
  STIEImageDataBufferEx source = Buffer(source_bytes, TIEImageBufferType_BGR8, 30, 10, 100, {2, 3, 11, 7});
  // Row 3 times stride 100 plus column 2 times 3 bytes is 306.
  EXPECT_EQ(static_cast<uint8_t*>(source.GetROIPtr()) - source_bytes.data(), 306);
  for (size_t i = 0; i < source_bytes.size(); ++i) source_bytes[i] = static_cast<uint8_t>(i * 7);

  STIEImageDataBufferEx destination =
      Buffer(destination_bytes, TIEImageBufferType_BGR8, 12, 6, 40, {1, 0, 10, 4});
  ASSERT_EQ(source.CopyTo(destination), S_OK);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 40; ++x) {
      // Region edges are inclusive: ten pixels of 3 bytes fill x 3 to 32 on rows 0 to 4. The loop
      // also covers row 5 and the padding from byte 36, which must stay zero.
      const bool inside = y <= 4 && x >= 3 && x < 33;
      const uint8_t expected = inside ? source_bytes[(y + 3) * 100 + 6 + (x - 3)] : 0;
      ASSERT_EQ(destination_bytes[y * 40 + x], expected) << x << "," << y;
    }
  }

  STIEImageDataBufferEx taller = Buffer(other_bytes, TIEImageBufferType_BGR8, 12, 6, 40, {1, 0, 10, 5});
  EXPECT_EQ(source.CopyTo(taller), E_INVALIDARG);
  STIEImageDataBufferEx grey = Buffer(other_bytes, TIEImageBufferType_Gray8, 12, 6, 40, {1, 0, 10, 4});
  EXPECT_EQ(source.CopyTo(grey), E_INVALIDARG);
  grey.eType = TIEImageBufferType_BGR8;
  grey.pData = nullptr;
  EXPECT_EQ(source.CopyTo(grey), E_INVALIDARG);
  for (uint8_t byte : other_bytes) ASSERT_EQ(byte, 0);
}

}  // namespace
