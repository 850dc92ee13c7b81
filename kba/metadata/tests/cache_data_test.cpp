// SPDX-License-Identifier: GPL-3.0-or-later
// The cache block of an image's metadata: built from the items, read back into an image
// without pixels, and refused when damaged.
#include "kba/metadata/cache_data.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "kba/kim_info.h"
#include "kba/metadata/xmp_packet.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

// Prepares an image with items of six value types: text, text list, rational, file time, integer
// and GPS. The tests turn them into a block with Block() and compare images through ItemBytes().
class CacheData : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    image_ = KIMCreateImage(20, 10, 24);
    SetText(4, L"Bridge at night");
    // Each string of the list ends in a zero and one more zero ends the list: 7 characters for
    // "bridge", 6 for "night" and the literal's own terminator make 14. The size must be given
    // because a search for the end would stop after "bridge".
    SetBuffered(9, kInfoTypeTextList, L"bridge\0night\0", 14 * sizeof(wchar_t));
    decltype(InfoItemDetails::value) value = {};
    value.rational = {1, 125};
    SetInline(16, kInfoTypeRational, value);
    // Cleared before each new value so that nothing of the previous item is passed along.
    value = {};
    value.time = *InfoTimeFromParts(2019, 11, 2, 21, 4, 59);
    SetInline(12, kInfoTypeFileTime, value);
    value = {};
    value.integer = 3;
    SetInline(91, kInfoTypeInteger, value);
    // Three fractions and the hemisphere: 59/1 degrees, 19/1 minutes and 4512/1000, that is 4.512,
    // seconds north.
    const GPSCoordinate latitude = {59, 1, 19, 1, 4512, 1000, 'N'};
    SetBuffered(83, kInfoTypeGPS, &latitude, sizeof latitude);
  }
  void TearDown() override {
    // The image goes first, while the library it belongs to is still started.
    KIMDeleteImage(image_);
    StartedLibrary::TearDown();
  }

  void SetInline(uint32_t id, uint8_t type, decltype(InfoItemDetails::value) value) {
    InfoItemDetails details = {};
    details.id = id;
    details.type = type;
    details.size = 8;
    details.value = value;
    // A failed ASSERT leaves only this helper, not the test that called it; the id printed tells
    // which item was refused.
    ASSERT_TRUE(KimInfoSetDataValue(image_, nullptr, &details)) << id;
  }
  void SetBuffered(uint32_t id, uint8_t type, const void* data, uint32_t size) {
    InfoItemDetails details = {};
    details.id = id;
    details.type = type;
    details.size = size;
    ASSERT_TRUE(KimInfoSetDataValue(image_, data, &details)) << id;
  }
  void SetText(uint32_t id, const std::wstring& text) {
    // The size is in bytes and includes the terminating zero: "Bridge at night" has 15 characters
    // and is passed as 16 wide ones.
    SetBuffered(id, kInfoTypeText, text.c_str(), static_cast<uint32_t>((text.size() + 1) * sizeof(wchar_t)));
  }

  // Asks twice: the call without a buffer gives the size, the second fills a buffer of exactly
  // that size and must report the same size again.
  std::vector<BYTE> Block() {
    int size = 0;
    EXPECT_TRUE(KimInfoGetCacheData(image_, nullptr, &size));
    std::vector<BYTE> block(static_cast<size_t>(size));
    EXPECT_TRUE(KimInfoGetCacheData(image_, block.data(), &size));
    EXPECT_EQ(static_cast<size_t>(size), block.size());
    return block;
  }

  HIMAGE image_ = 0;
};

// An item's value as bytes (inline value or buffer), for comparing two images.
std::vector<BYTE> ItemBytes(HIMAGE image, uint32_t id) {
  InfoItemDetails details = {};
  details.id = id;
  // The call without a buffer fetches the type, size and flags, and the value itself when it is
  // inline. An absent item gives no bytes, so an item missing from both images compares equal.
  if (!KimInfoGetDataValue(image, nullptr, &details)) return {};
  if (!(details.flags & kInfoFlagBuffered)) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&details.value);
    return std::vector<BYTE>(bytes, bytes + details.size);
  }
  std::vector<BYTE> buffer(details.size);
  KimInfoGetDataValue(image, buffer.data(), &details);
  return buffer;
}

TEST_F(CacheData, BlockGivesBackEveryItem) {
  const std::vector<BYTE> block = Block();
  EXPECT_TRUE(KimInfoHasCacheData(image_));
  // Starts at -1 so that the 0 expected below must have been written by the call.
  int changed = -1;
  const HIMAGE restored =
      KimInfoCreateImageFromCacheData(block.data(), static_cast<int>(block.size()), nullptr, &changed);
  ASSERT_NE(restored, 0u);
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(KimInfoHasCacheData(restored));
  EXPECT_EQ(KIMGetBits(restored), nullptr);
  for (uint32_t id = kInfoFirstItem; id <= kInfoLastItem; ++id) {
    int flags = 0;
    GetInfoFormatSpecification(id, nullptr, nullptr, &flags, nullptr);
    // Items marked as not cached are passed over, since the block need not bring them back.
    if (!(flags & kInfoSpecNotCached)) {
      EXPECT_EQ(ItemBytes(restored, id), ItemBytes(image_, id)) << id;
    }
  }
  // Checked outside the loop, so it is compared whatever its flags say.
  EXPECT_EQ(ItemBytes(restored, 99), ItemBytes(image_, 99));
  // A restored image gives the same block again.
  int size = 0;
  ASSERT_TRUE(KimInfoGetCacheData(restored, nullptr, &size));
  std::vector<BYTE> again(static_cast<size_t>(size));
  ASSERT_TRUE(KimInfoGetCacheData(restored, again.data(), &size));
  EXPECT_EQ(again, block);
  KIMDeleteImage(restored);
}

TEST_F(CacheData, ASmallBufferGetsTheSizeNeeded) {
  const std::vector<BYTE> block = Block();
  std::vector<BYTE> small(10);
  int size = static_cast<int>(small.size());
  EXPECT_FALSE(KimInfoGetCacheData(image_, small.data(), &size));
  // The failed call still replaces the 10 passed in with the size needed, so a caller can allocate
  // and try again.
  EXPECT_EQ(static_cast<size_t>(size), block.size());
  EXPECT_FALSE(KimInfoGetCacheData(image_, nullptr, nullptr));
  EXPECT_FALSE(KimInfoGetCacheData(0, nullptr, &size));
}

TEST_F(CacheData, DestroyDetachesTheSource) {
  // Called for its effect on the image: building a block leaves it with cache data, as
  // BlockGivesBackEveryItem checks, and there is then something to destroy.
  Block();
  KimInfoDestroyCacheData(image_);
  EXPECT_FALSE(KimInfoHasCacheData(image_));
  EXPECT_FALSE(ItemBytes(image_, 4).empty());  // the records stay
}

TEST_F(CacheData, ChangedItemsOfARestoredImageWin) {
  const std::vector<BYTE> block = Block();
  const HIMAGE restored =
      KimInfoCreateImageFromCacheData(block.data(), static_cast<int>(block.size()), nullptr, nullptr);
  ASSERT_NE(restored, 0u);
  InfoItemDetails details = {};
  details.id = 91;
  // Details with nothing but the id set remove the item. The value 3 still in the block must not
  // show through afterwards.
  ASSERT_TRUE(KimInfoSetDataValue(restored, nullptr, &details));  // removal
  EXPECT_FALSE(KimInfoGetDataValue(restored, nullptr, &details));
  KIMDeleteImage(restored);
}

TEST_F(CacheData, DamagedBlocksAreRefused) {
  const std::vector<BYTE> good = Block();
  // Keeps the fixed offsets used below, the highest being 27, inside the block.
  ASSERT_GT(good.size(), 40u);
  struct Case {
    const char* name;
    std::vector<BYTE> block;
  };
  std::vector<Case> cases;
  // Copies the good block and changes one byte, so a refusal can only be due to that byte.
  const auto changed = [&good](size_t at, BYTE value) {
    std::vector<BYTE> block = good;
    block[at] = value;
    return block;
  };
  cases.push_back({"empty", {}});
  cases.push_back({"header only", std::vector<BYTE>(good.begin(), good.begin() + 16)});
  cases.push_back({"truncated", std::vector<BYTE>(good.begin(), good.end() - 1)});
  cases.push_back({"magic", changed(0, 'X')});
  cases.push_back({"version", changed(4, 9)});
  cases.push_back({"earlier item numbering", changed(4, 1)});
  // The cast lets 255 wrap to 0, which is still a wrong count.
  cases.push_back({"count", changed(8, static_cast<BYTE>(good[8] + 1))});
  // The first record follows the 16 header bytes, with its id at 16, its type at 20 and its
  // payload length at 24.
  cases.push_back({"id out of range", changed(16, 0xF0)});
  cases.push_back({"type of the item", changed(20, kInfoTypeBlock)});
  // Byte 27 is the highest of the little-endian length, so 0x7F claims at least 0x7F000000 bytes,
  // far more than the block holds.
  cases.push_back({"payload length", changed(24 + 3, 0x7F)});
  std::vector<BYTE> longer = good;
  longer.push_back(0);
  cases.push_back({"trailing byte", longer});
  for (const Case& c : cases) {
    int flag = -1;
    EXPECT_EQ(KimInfoCreateImageFromCacheData(c.block.data(), static_cast<int>(c.block.size()), nullptr, &flag), 0u)
        << c.name;
    // Damage must leave the flag at 0; the side-file tests below expect nonzero, so a caller can
    // tell the two refusals apart.
    EXPECT_EQ(flag, 0) << c.name;
  }
  EXPECT_EQ(KimInfoCreateImageFromCacheData(nullptr, 10, nullptr, nullptr), 0u);
  EXPECT_EQ(KimInfoCreateImageFromCacheData(good.data(), -1, nullptr, nullptr), 0u);
}

TEST_F(CacheData, AChangedSideFileDiscardsTheBlock) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir("cache");
  const std::filesystem::path photo = folder / "photo.cr2";
  const std::filesystem::path side_car = folder / "photo.xmp";
  // The photo's content is no image, so the metadata has to come from the block.
  kelvo::test::WriteFileBytes(photo, "not read");
  kelvo::test::WriteFileBytes(side_car, "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
  const std::wstring path = kp::Utf8ToWide(photo.string());
  // Attached before Block() runs, so that the block can record the state of the side file.
  reinterpret_cast<tagKimImage*>(image_)->xmp_data->side_file =
      KimCreateSideFileRecord(kp::Utf8ToWide(side_car.string()).c_str(), kKimSideFileXmp);
  const std::vector<BYTE> block = Block();
  int changed = -1;
  const HIMAGE unchanged =
      KimInfoCreateImageFromCacheData(block.data(), static_cast<int>(block.size()), path.c_str(), &changed);
  EXPECT_NE(unchanged, 0u);
  EXPECT_EQ(changed, 0);
  KIMDeleteImage(unchanged);
  // The same XML written in a longer form: the file differs in size and bytes although its meaning
  // does not.
  kelvo::test::WriteFileBytes(side_car, "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>");
  EXPECT_EQ(KimInfoCreateImageFromCacheData(block.data(), static_cast<int>(block.size()), path.c_str(), &changed), 0u);
  EXPECT_NE(changed, 0);
}

TEST_F(CacheData, ASideFileThatAppearedDiscardsTheBlock) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir("cache");
  const std::filesystem::path photo = folder / "photo.cr2";
  kelvo::test::WriteFileBytes(photo, "not read");
  const std::wstring path = kp::Utf8ToWide(photo.string());
  // Built while the folder holds no side file. The block knows of none, and the photo.xmp written
  // next must be noticed through the photo's path.
  const std::vector<BYTE> block = Block();
  kelvo::test::WriteFileBytes(folder / "photo.xmp", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
  int changed = 0;
  EXPECT_EQ(KimInfoCreateImageFromCacheData(block.data(), static_cast<int>(block.size()), path.c_str(), &changed), 0u);
  EXPECT_NE(changed, 0);
}

}  // namespace
