// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/indexing_delete_queue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/kim/file_replacement.h"
#include "platform/win/process.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::WriteFileBytes;

namespace {

class IndexingDeleteQueue : public ::testing::Test {
 protected:
  void TearDown() override { KluIndexingDeleteQueueStop(); }

  fs::path dir_ = kelvo::test::MakeTempDir("delete-queue");
};

TEST_F(IndexingDeleteQueue, RefusesBadPathsAndPathsWhileTheThreadIsNotRunning) {
  const std::wstring file = (dir_ / "a.kbk").wstring();
  EXPECT_EQ(KluQueueFileDeletion(file.c_str()), E_UNEXPECTED);
  KluIndexingDeleteQueueStart();
  EXPECT_EQ(KluQueueFileDeletion(nullptr), E_INVALIDARG);
  EXPECT_EQ(KluQueueFileDeletion(L""), E_INVALIDARG);
  // A longer path is refused rather than cut, which would name another file.
  EXPECT_EQ(KluQueueFileDeletion(std::wstring(260, L'a').c_str()), E_INVALIDARG);
  EXPECT_EQ(KluQueueFileDeletion(file.c_str()), S_OK);
  KluIndexingDeleteQueueStop();
  EXPECT_EQ(KluQueueFileDeletion(file.c_str()), E_UNEXPECTED);
}

// A name that cannot be deleted yet (here a folder) stays queued; once it can, the next round
// deletes it, and files still queued when the thread stops are deleted then.
TEST_F(IndexingDeleteQueue, RetriesUntilTheFileCanGoAndDeletesTheRestAtStop) {
  KluIndexingDeleteQueueStart();
  const fs::path busy = dir_ / "busy.kbk";
  fs::create_directory(busy);
  ASSERT_EQ(KluQueueFileDeletion(busy.wstring().c_str()), S_OK);
  KluIndexingDeleteQueuedFiles();
  EXPECT_TRUE(fs::exists(busy));

  fs::remove(busy);
  WriteFileBytes(busy, "backup");
  fs::permissions(busy, fs::perms::owner_read);
  KluIndexingDeleteQueuedFiles();
  EXPECT_FALSE(fs::exists(busy));

  const fs::path later = dir_ / "later.kbk";
  WriteFileBytes(later, "backup");
  ASSERT_EQ(KluQueueFileDeletion(later.wstring().c_str()), S_OK);
  KluIndexingDeleteQueueStop();
  EXPECT_FALSE(fs::exists(later));
}

// A file queued before it exists is deleted once it appears; between tries of a missing file a
// second passes.
TEST_F(IndexingDeleteQueue, FileThatAppearsLaterIsDeletedOnceItExists) {
  KluIndexingDeleteQueueStart();
  const fs::path late = dir_ / "late.tmp";
  ASSERT_EQ(KluQueueFileDeletion(late.wstring().c_str()), S_OK);
  KluIndexingDeleteQueuedFiles();  // not there yet: kept
  WriteFileBytes(late, "moved into place");
  KluIndexingDeleteQueuedFiles();  // within the second: not tried again
  EXPECT_TRUE(fs::exists(late));
  Sleep(1100);
  KluIndexingDeleteQueuedFiles();
  EXPECT_FALSE(fs::exists(late));
}

// A backup that a save cannot delete goes to the queue while the indexing thread runs.
TEST_F(IndexingDeleteQueue, BackupThatCannotBeDeletedIsQueued) {
  KluIndexingDeleteQueueStart();
  const fs::path backup = dir_ / "photo.jpg.bb8.kbk";
  fs::create_directory(backup);
  KimRemoveBackup(backup.wstring());
  fs::remove(backup);
  WriteFileBytes(backup, "backup");
  KluIndexingDeleteQueuedFiles();
  EXPECT_FALSE(fs::exists(backup));
}

}  // namespace
