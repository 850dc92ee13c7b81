// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over between the two halves of a file copy: blocks pass in order between two
// threads, a block larger than the buffer or the destination is refused, and an abort ends
// both halves for good, also when a block or a free buffer is waiting.
#include "klu/net/file_copy_synchronizer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

TEST(FileCopySynchronizer, PassesBlocksInOrderBetweenTwoThreads) {
  CFileCopySynchronizer copy;
  copy.Init(L"a.jpg", L"b.jpg", 4);
  std::thread reader([&] {
    for (const std::string& block : {std::string("abcd"), std::string("efgh"), std::string("ij"), std::string()}) {
      EXPECT_TRUE(copy.Put(block.data(), static_cast<unsigned>(block.size())));
    }
  });
  std::string received;
  char buffer[4];
  for (unsigned length = 4; length == 4;) {
    ASSERT_TRUE(copy.Get(buffer, sizeof buffer, length));
    received.append(buffer, length);
  }
  reader.join();
  EXPECT_EQ(received, "abcdefghij");
}

TEST(FileCopySynchronizer, RefusesBlocksThatDoNotFit) {
  CFileCopySynchronizer copy;
  EXPECT_FALSE(copy.Put("x", 1)) << "no buffer before Init";
  copy.Init(L"a.jpg", L"b.jpg", 4);
  EXPECT_FALSE(copy.Put("abcde", 5));
  ASSERT_TRUE(copy.Put("abcd", 4));
  char small[2];
  unsigned length = 9;
  EXPECT_FALSE(copy.Get(small, sizeof small, length));
  EXPECT_EQ(length, 0u);
}

TEST(FileCopySynchronizer, AnAbortEndsBothHalvesEvenWithABlockWaiting) {
  CFileCopySynchronizer copy;
  copy.Init(L"a.jpg", L"b.jpg", 4);
  ASSERT_TRUE(copy.Put("abcd", 4));
  copy.Abort();
  char buffer[4];
  unsigned length = 0;
  EXPECT_FALSE(copy.Get(buffer, sizeof buffer, length)) << "a waiting block is not taken after an abort";
  CFileCopySynchronizer fresh;
  fresh.Init(L"a.jpg", L"b.jpg", 4);
  fresh.Abort();
  EXPECT_FALSE(fresh.Put("", 0)) << "a free buffer takes no end mark after an abort";
}

TEST(FileCopySynchronizer, TheSecondHalfToFinishIsTold) {
  CFileCopySynchronizer copy;
  EXPECT_FALSE(copy.WriterDone());
  EXPECT_TRUE(copy.ReaderDone());
}

}  // namespace
