// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/malloc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the task allocator through its two faces, the CoTaskMem functions and the IMalloc object
// that CoGetMalloc hands out. Both work on the same blocks, and the object outlives any count of
// releases.
TEST(TaskMemory, AllocatesResizesAndFrees) {
  auto* block = static_cast<char*>(CoTaskMemAlloc(4));
  ASSERT_NE(block, nullptr);
  // Four bytes take the terminator along, so the text can be compared as a string after the block
  // has grown.
  std::memcpy(block, "abc", 4);
  block = static_cast<char*>(CoTaskMemRealloc(block, 4096));
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "abc");
  CoTaskMemFree(block);
  CoTaskMemFree(nullptr);
}

TEST(TaskMemory, ZeroSizesAndNullBlocks) {
  void* empty = CoTaskMemAlloc(0);
  EXPECT_NE(empty, nullptr) << "a zero-byte block is still a block";
  // This call has already freed the block, so no CoTaskMemFree follows for it.
  EXPECT_EQ(CoTaskMemRealloc(empty, 0), nullptr) << "resizing to zero frees";
  void* fresh = CoTaskMemRealloc(nullptr, 16);
  EXPECT_NE(fresh, nullptr) << "resizing null allocates";
  CoTaskMemFree(fresh);
}

TEST(TaskAllocator, IsOneObjectForTheProcess) {
  IMalloc* first = nullptr;
  IMalloc* second = nullptr;
  ASSERT_EQ(CoGetMalloc(MEMCTX_TASK, &first), S_OK);
  ASSERT_EQ(CoGetMalloc(MEMCTX_TASK, &second), S_OK);
  EXPECT_EQ(first, second);
  first->AddRef();
  first->Release();
  first->Release();
  // Two CoGetMalloc calls and one AddRef are balanced by three releases, after which the allocator
  // must still answer.
  second->Release();
  EXPECT_EQ(CoGetMalloc(MEMCTX_TASK, &first), S_OK);
  EXPECT_EQ(first, second) << "releasing never ends the allocator";
}

TEST(TaskAllocator, ServesAllocationsThroughItsInterface) {
  IMalloc* allocator = nullptr;
  ASSERT_EQ(CoGetMalloc(MEMCTX_TASK, &allocator), S_OK);
  void* block = allocator->Alloc(100);
  ASSERT_NE(block, nullptr);
  // At least the size asked for, as a heap may round a block up.
  EXPECT_GE(allocator->GetSize(block), 100u);
  EXPECT_EQ(allocator->DidAlloc(block), -1);
  block = allocator->Realloc(block, 200);
  ASSERT_NE(block, nullptr);
  EXPECT_GE(allocator->GetSize(block), 200u);
  // Allocated through the interface and freed by the function, which works because both use one
  // heap.
  CoTaskMemFree(block);
  EXPECT_EQ(allocator->GetSize(nullptr), static_cast<SIZE_T>(-1));
  allocator->HeapMinimize();
}

TEST(TaskAllocator, AnswersQueriesForItsInterfaces) {
  IMalloc* allocator = nullptr;
  ASSERT_EQ(CoGetMalloc(MEMCTX_TASK, &allocator), S_OK);
  void* object = nullptr;
  EXPECT_EQ(allocator->QueryInterface(IID_IUnknown, &object), S_OK);
  EXPECT_EQ(object, static_cast<void*>(allocator));
  EXPECT_EQ(allocator->QueryInterface(IID_IMalloc, &object), S_OK);
  EXPECT_EQ(object, static_cast<void*>(allocator));
  EXPECT_EQ(allocator->QueryInterface(IID_IClassFactory, &object), E_NOINTERFACE);
  // The pointer still held the allocator from the query before, so null here proves that a refused
  // query clears it.
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(allocator->QueryInterface(IID_IMalloc, nullptr), E_POINTER);
}

TEST(TaskAllocator, RejectsOtherContextsAndNullOut) {
  // Any non-null start value will do: it lets the next check see that a refused context clears the
  // pointer.
  IMalloc* allocator = reinterpret_cast<IMalloc*>(&allocator);
  EXPECT_EQ(CoGetMalloc(2, &allocator), E_INVALIDARG);
  EXPECT_EQ(allocator, nullptr);
  EXPECT_EQ(CoGetMalloc(MEMCTX_TASK, nullptr), E_INVALIDARG);
}

}  // namespace
