// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/file_sync_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win/sync.h"

namespace {

TEST(FileSyncLock, SoleReaderBecomesTheWriterAtOnce) {
  KdaSyncLockFile(1);
  KdaSyncLockFile(0);  // would wait 20 s if its own read hold counted against it
  KdaSyncLockFile(1);
  KdaSyncUnlockFile();
  KdaSyncUnlockFile();
  KdaSyncUnlockFile();
  KdaSyncUnlockFile();  // one release too many does nothing
}

TEST(FileSyncLock, WriterWaitsForTheOtherReader) {
  std::atomic<int> step{0};
  HANDLE readerHolds = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE writerAsks = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  int releasedAt = 0;
  int writtenAt = 0;
  KdaSyncLockFile(1);
  std::thread reader([&] {
    KdaSyncLockFile(1);
    SetEvent(readerHolds);
    WaitForSingleObject(writerAsks, INFINITE);
    releasedAt = ++step;
    KdaSyncUnlockFile();
  });
  WaitForSingleObject(readerHolds, INFINITE);
  SetEvent(writerAsks);
  KdaSyncLockFile(0);  // the other reader still holds it: this waits for its release
  writtenAt = ++step;
  reader.join();
  EXPECT_LT(releasedAt, writtenAt);
  KdaSyncUnlockFile();
  KdaSyncUnlockFile();
  CloseHandle(readerHolds);
  CloseHandle(writerAsks);
}

TEST(FileSyncLock, DisabledLockTakesNothing) {
  KdaSyncDisableFileLocking(TRUE);
  KdaSyncLockFile(0);
  std::thread([] { KdaSyncLockFile(0); }).join();  // would wait 20 s with the lock on
  KdaSyncDisableFileLocking(FALSE);
}

}  // namespace
