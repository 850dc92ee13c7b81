// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/idlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Two items built by hand: 5 bytes ("ab" + "c") and 4 bytes, then the terminator.
// The buffer starts at an odd offset so that every size field is unaligned.
struct TwoItemList {
  // Each size is two bytes, low byte first, and counts itself: 5 covers offsets 0 to 4, 4 covers 5
  // to 8, and the terminator takes 9 and 10, so the list is 11 bytes. The leading 0xEE is only
  // padding.
  std::vector<BYTE> storage = {0xEE, 0x05, 0x00, 'a', 'b', 'c', 0x04, 0x00, 'x', 'y', 0x00, 0x00};
  PCUIDLIST_RELATIVE List() const { return reinterpret_cast<PCUIDLIST_RELATIVE>(storage.data() + 1); }
  // Offsets count from the list's first byte, not from the padding.
  const BYTE* At(size_t offset) const { return storage.data() + 1 + offset; }
};

constexpr BYTE kEmptyList[] = {0x00, 0x00};

PCUIDLIST_RELATIVE AsList(const BYTE* bytes) { return reinterpret_cast<PCUIDLIST_RELATIVE>(bytes); }

TEST(IdList, MeasuresItemsAndTerminator) {
  const TwoItemList two;
  EXPECT_EQ(ILGetSize(two.List()), 11u);
  EXPECT_EQ(ILGetSize(AsList(kEmptyList)), 2u);
  EXPECT_EQ(ILGetSize(nullptr), 0u);
}

TEST(IdList, WalksItemByItem) {
  const TwoItemList two;
  const ITEMIDLIST* second = ILGetNext(two.List());
  EXPECT_EQ(reinterpret_cast<const BYTE*>(second), two.At(5));
  const ITEMIDLIST* terminator = ILGetNext(second);
  // The last item's successor is the terminator itself, not null; only a further step gives null.
  EXPECT_EQ(reinterpret_cast<const BYTE*>(terminator), two.At(9));
  EXPECT_TRUE(ILIsEmpty(terminator));
  EXPECT_EQ(ILGetNext(terminator), nullptr);
  EXPECT_EQ(ILGetNext(nullptr), nullptr);
}

TEST(IdList, EmptyIsNullOrTerminatorOnly) {
  const TwoItemList two;
  EXPECT_FALSE(ILIsEmpty(two.List()));
  EXPECT_TRUE(ILIsEmpty(AsList(kEmptyList)));
  EXPECT_TRUE(ILIsEmpty(nullptr));
}

TEST(IdList, ClonesTheWholeList) {
  const TwoItemList two;
  PIDLIST_RELATIVE copy = ILClone(two.List());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, two.List());
  ASSERT_EQ(ILGetSize(copy), 11u);
  EXPECT_EQ(std::memcmp(copy, two.List(), 11), 0);
  ILFree(copy);

  PIDLIST_RELATIVE empty = ILClone(AsList(kEmptyList));
  // An empty list still clones to a real two-byte block, unlike null, which clones to null.
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(ILIsEmpty(empty));
  ILFree(empty);

  EXPECT_EQ(ILClone(nullptr), nullptr);
  ILFree(nullptr);
}

TEST(IdList, MeasuresOnlyWellFramedPersistedLists) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    size_t expected;
  };
  // A result of 0 marks bad framing, so it cannot be mistaken for the empty list, which measures
  // 2. In the last case the bytes 00 01 mean 256, more than the four bytes present; a reader
  // looking at the first byte alone would see a terminator and answer 2.
  const Case kCases[] = {
      {"two items", {0x05, 0x00, 'a', 'b', 'c', 0x04, 0x00, 'x', 'y', 0x00, 0x00}, 11},
      {"trailing bytes are not part of the list", {0x03, 0x00, 'a', 0x00, 0x00, 0x77}, 5},
      {"empty list", {0x00, 0x00}, 2},
      {"nothing", {}, 0},
      {"half a terminator", {0x00}, 0},
      {"no terminator", {0x03, 0x00, 'a'}, 0},
      {"item runs past the end", {0x09, 0x00, 'a', 0x00, 0x00}, 0},
      {"item smaller than its size field", {0x01, 0x00, 0x00, 0x00}, 0},
      {"size is little-endian", {0x00, 0x01, 0x00, 0x00}, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(kp::MeasureIdList(c.bytes), c.expected) << c.name;
  }
}

}  // namespace
