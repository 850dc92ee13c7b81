// SPDX-License-Identifier: GPL-3.0-or-later
// The double list against a std::list model in seeded random scripts (additions on both sides
// of an item, removals, blind items passed over by every walk and swept out, swaps), its edge
// cases, and the value stack.
#include "kba/vector/util/double_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <random>
#include <vector>

namespace {

void* Data(intptr_t value) { return reinterpret_cast<void*>(value); }

// The seeing items forward and backward, against the model's values that are not blind (0).
void Check(dsDList* list, const std::list<intptr_t>& model) {
  std::vector<intptr_t> expected;
  for (intptr_t value : model) {
    if (value) expected.push_back(value);
  }
  std::vector<intptr_t> forward, backward;
  void* data = nullptr;
  for (dsDListItem* item = dsDListFirst(list, &data); item; item = dsDListNext(item, &data)) {
    forward.push_back(reinterpret_cast<intptr_t>(data));
  }
  for (dsDListItem* item = dsDListLast(list, &data); item; item = dsDListPrev(item, &data)) {
    backward.push_back(reinterpret_cast<intptr_t>(data));
  }
  std::reverse(backward.begin(), backward.end());
  ASSERT_EQ(forward, expected);
  ASSERT_EQ(backward, expected);
  size_t linked = 0;
  for (dsDListItem* item = list->first; item; item = item->next) ++linked;
  ASSERT_EQ(linked, model.size());
}

dsDListItem* ItemAt(dsDList* list, size_t at) {
  dsDListItem* item = list->first;
  while (at-- > 0) item = item->next;
  return item;
}

TEST(DoubleList, RandomScriptsMatchAStdListModel) {
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    dsDList* list = dsDListCreate();
    std::list<intptr_t> model;  // 0 stands for a blind item
    intptr_t next = 1;
    for (int step = 0; step < 500; ++step) {
      const size_t size = model.size();
      const size_t at = size ? random() % size : 0;
      switch (random() % 7) {
        case 0:
        case 1: {
          const int after = static_cast<int>(random() % 2);
          dsDListItem* where = size && random() % 4 ? ItemAt(list, at) : nullptr;
          dsDListAdd(list, where, after, Data(next));
          auto place = where ? std::next(model.begin(), static_cast<long>(at)) : (after ? model.begin() : model.end());
          if (where && after) ++place;
          model.insert(place, next++);
          break;
        }
        case 2:
          if (!size) break;
          EXPECT_EQ(dsDListRemove(list, ItemAt(list, at)), Data(*std::next(model.begin(), static_cast<long>(at))));
          model.erase(std::next(model.begin(), static_cast<long>(at)));
          break;
        case 3:
          if (!size) break;
          dsDListBlind(ItemAt(list, at));
          *std::next(model.begin(), static_cast<long>(at)) = 0;
          break;
        case 4:
          if (random() % 5) break;
          dsDListConsolidateBlindness(list);
          model.remove(0);
          break;
        case 5: {
          if (size < 2) break;
          const size_t b = random() % size;
          auto ia = std::next(model.begin(), static_cast<long>(at)), ib = std::next(model.begin(), static_cast<long>(b));
          if (at == b || !*ia || !*ib) break;  // swaps of items that can be seen
          dsDListSwap(list, ItemAt(list, at), ItemAt(list, b));
          // Blind items just before the earlier one move behind the later one's new place:
          // compare what can be seen only.
          std::iter_swap(ia, ib);
          break;
        }
        case 6:
          if (!size) break;
          dsDListChangeData(ItemAt(list, at), Data(next));
          *std::next(model.begin(), static_cast<long>(at)) = next++;
          break;
      }
      Check(list, model);
      if (HasFatalFailure()) break;
      // Swaps may move blind items: keep the model's order of the linked items.
      model.clear();
      for (dsDListItem* item = list->first; item; item = item->next) model.push_back(reinterpret_cast<intptr_t>(item->data));
    }
    dsDListDelete(list);
  }
}

TEST(DoubleList, EdgeCases) {
  dsDList* list = dsDListCreate();
  dsDListAdd(list, nullptr, 1, Data(2));  // front
  dsDListAdd(list, nullptr, 1, Data(1));  // front
  dsDListItem* three = dsDListAdd(list, nullptr, 0, Data(3));  // end
  Check(list, {1, 2, 3});
  EXPECT_EQ(dsDListRemove(list, nullptr), nullptr);
  EXPECT_EQ(dsDListRemove(nullptr, three), nullptr);
  dsDListBlind(list->first->next);
  void* data = Data(9);
  EXPECT_EQ(dsDListNext(list->first->next, &data), three) << "from a blind item on";
  for (dsDListItem* item = list->first; item; item = item->next) dsDListBlind(item);
  EXPECT_EQ(dsDListFirst(list, &data), nullptr);
  EXPECT_EQ(data, nullptr);
  dsDListConsolidateBlindness(list);
  EXPECT_EQ(list->first, nullptr);
  EXPECT_EQ(list->last, nullptr);
  for (intptr_t v = 1; v <= 5; ++v) dsDListAdd(list, nullptr, 0, Data(v));
  dsDListSwap(list, list->first, list->last);
  Check(list, {5, 2, 3, 4, 1});
  dsDListSwap(list, list->first->next->next, list->first->next);
  Check(list, {5, 3, 2, 4, 1});
  dsDListDelete(list);
}

TEST(DoubleList, TheValueStack) {
  dsStack* stack = dsStackCreate();
  EXPECT_TRUE(dsStackIsEmpty(stack));
  EXPECT_EQ(dsStackPop(stack), 0);
  EXPECT_EQ(dsStackTop(stack), 0);
  EXPECT_EQ(dsStackPush(stack, 4), 1);
  EXPECT_EQ(dsStackPush(stack, 5), 1);
  EXPECT_EQ(dsStackTop(stack), 5);
  EXPECT_EQ(dsStackPop(stack), 5);
  EXPECT_EQ(dsStackPop(stack), 4);
  dsStackPush(stack, 6);
  dsStackDelete(stack);  // frees the cell left
  dsListNode third{nullptr, 0}, second{&third, 1}, first{&second, 0};
  dsListNode* head = &first;
  EXPECT_EQ(dsListCountActive(&head), 2);
  head = nullptr;
  EXPECT_EQ(dsListCountActive(&head), 0);
}

}  // namespace
