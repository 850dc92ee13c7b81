// SPDX-License-Identifier: GPL-3.0-or-later
// The sanitizer build's leak check sees any record that is not freed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kba/list_release.h"

namespace {

// Checks a linked list whose records are allocated at a size given by the caller, pushed at the
// front and freed together. The list hands out plain record pointers, and KbaListNext leads from
// one to the next until null.
struct Record {
  int32_t value;
  uint32_t flags;
  double weight;
};

std::vector<int32_t> Values(const KBALIST& list) {
  std::vector<int32_t> values;
  for (void* at = list.head; at; at = KbaListNext(at)) values.push_back(static_cast<Record*>(at)->value);
  return values;
}

}  // namespace

TEST(ListRelease, RecordsComeZeroedAtTheFrontAndAreAllFreedWithTheListCleared) {
  KBALIST list{};
  for (int32_t i = 1; i <= 4; ++i) {
    auto* record = static_cast<Record*>(KbaListPushFront(&list, sizeof(Record)));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->flags, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % alignof(Record), 0u);
    record->value = i;
  }
  // Pushing 1 to 4 at the front reverses them, while the tail stays on the first record pushed, 1.
  EXPECT_EQ(Values(list), (std::vector<int32_t>{4, 3, 2, 1}));
  EXPECT_EQ(static_cast<Record*>(list.tail)->value, 1);
  EXPECT_EQ(KbaListNext(list.tail), nullptr);
  KbaListFreeAll(&list);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  KbaListFreeAll(&list);
  KbaListFreeAll(nullptr);
  EXPECT_EQ(KbaListNext(nullptr), nullptr);
}

TEST(ListRelease, ASizeBeyondMemoryGivesNoRecordAndLeavesTheListAsItWas) {
  KBALIST list{};
  ASSERT_NE(KbaListPushFront(&list, 8), nullptr);
  void* head = list.head;
  // Sizes where adding bookkeeping could wrap round: with 16 bytes more, SIZE_MAX would become 15
  // and SIZE_MAX - 8 would become 7, and a far too small block would be allocated.
  EXPECT_EQ(KbaListPushFront(&list, SIZE_MAX), nullptr);
  EXPECT_EQ(KbaListPushFront(&list, SIZE_MAX - 8), nullptr);
  EXPECT_EQ(list.head, head);
  EXPECT_EQ(KbaListPushFront(nullptr, 8), nullptr);
  KbaListFreeAll(&list);
}
