// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_indexing_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "kba/cache_manager.h"
#include "kba/catalog/catalogue_index.h"
#include "kba/catalog/indexing_delete_queue.h"
#include "kba/catalog/tests/catalog_test_support.h"
#include "kba/change_journal.h"
#include "kba/media/tests/started_media.h"
#include "platform/com/unknown.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kba_catalog_test::SqliteCli;

namespace {

// Waits up to ten seconds for the condition.
bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

void MakePhoto(const fs::path& path, const char* size) {
  ASSERT_EQ(kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", size, "xc:green", path.string()}).exit_code, 0);
}

class CatalogueIndexingThread : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    ASSERT_EQ(KdaContextEnableIndex(context_), S_OK);
    kp::ComPtr<IKluCacheManager> manager;
    ASSERT_EQ(KdaContextGetCacheManager(context_, manager.Put()), S_OK);
    ASSERT_EQ(manager->Open(cache_.wstring().c_str(), FALSE, 10), S_OK);
    ASSERT_EQ(KdaContextGetIndex(context_, index_.Put()), S_OK);
  }
  void TearDown() override {
    index_ = nullptr;
    StartedMedia::TearDown();
  }

  std::string Rows(const std::string& sql) { return SqliteCli(cache_ / "data.kelvo-index-cache", sql); }

  fs::path cache_ = kelvo::test::MakeTempDir("cache");
  fs::path photos_ = kelvo::test::MakeTempDir("photos");
  kp::ComPtr<IKluIndex> index_;
};

TEST_F(CatalogueIndexingThread, IndexesMarkedFilesAndFollowsTheJournal) {
  const fs::path photo = photos_ / "Tulips.JPG";
  MakePhoto(photo, "64x48");
  EXPECT_EQ(KluContextMarkForIndexing(context_, photo.wstring().c_str()), S_FALSE);  // no thread yet
  ASSERT_EQ(KluContextStartIndexingThread(context_), S_OK);
  EXPECT_EQ(KluContextStartIndexingThread(context_), E_UNEXPECTED);
  ASSERT_EQ(KluContextMarkForIndexing(context_, photo.wstring().c_str()), S_OK);
  EXPECT_TRUE(Eventually([&] { return Rows("SELECT COUNT(*) FROM CatImages") == "1"; }));

  // A change reported to the journal anywhere in the suite is indexed; so is a removal.
  MakePhoto(photo, "80x40");
  KluJournalNotifyChangeOrAddFileOrFolder(photo.wstring().c_str(), 0, nullptr);
  EXPECT_TRUE(Eventually([&] { return Rows("SELECT CIM_ImageWidth FROM CatImages") == "80"; }));

  KluMatchRequest request;
  request.image_id = std::stoll(Rows("SELECT CIM_ID FROM CatImages"));
  wcscpy(request.search_text, L"tulips");
  ASSERT_EQ(KluQueueMatchRequest(&request), S_OK);
  EXPECT_TRUE(Eventually([&] { return request.state.load() == 1; }));
  EXPECT_EQ(std::wstring(request.result), L"Tulips");

  fs::remove(photo);
  KluJournalNotifyRemoveFileOrFolder(photo.wstring().c_str(), 0, nullptr);
  EXPECT_TRUE(Eventually([&] { return Rows("SELECT COUNT(*) FROM CatImages") == "0"; }));
}

TEST_F(CatalogueIndexingThread, CachePrefetchWritesTheItemToo) {
  const fs::path photo = photos_ / "prefetched.jpg";
  MakePhoto(photo, "40x30");
  ASSERT_EQ(KdaCachePrefetchImage(context_, photo.wstring().c_str(), nullptr), S_OK);
  EXPECT_EQ(Rows("SELECT CIM_ImageWidth,CIM_ImageHeight FROM CatImages"), "40|30");
}

TEST(CatalogueIndexingThreadAlone, WithoutAContextItServesRequestsAndDeletions) {
  KluMatchRequest request;
  EXPECT_EQ(KluQueueMatchRequest(&request), E_UNEXPECTED);
  EXPECT_EQ(KluQueueFileDeletion(L"/tmp/x"), E_UNEXPECTED);
  KluIndexingThread* first = nullptr;
  KluIndexingThread* second = nullptr;
  ASSERT_EQ(KluIndexingThreadStart(&first, nullptr), S_OK);
  ASSERT_EQ(KluIndexingThreadStart(&second, nullptr), S_OK);
  wcscpy(request.search_text, L"anything");
  ASSERT_EQ(KluQueueMatchRequest(&request), S_OK);
  EXPECT_TRUE(Eventually([&] { return request.state.load() == 1; }));  // no catalogue: an empty answer
  EXPECT_EQ(request.result[0], L'\0');
  const fs::path leftover = kelvo::test::MakeTempDir("leftover") / "file.tmp";
  kelvo::test::WriteFileBytes(leftover, "x");
  ASSERT_EQ(KluQueueFileDeletion(leftover.wstring().c_str()), S_OK);
  EXPECT_TRUE(Eventually([&] { return !fs::exists(leftover); }));
  EXPECT_EQ(KluIndexingThreadMarkPath(L"/a.jpg"), S_OK);
  EXPECT_EQ(KluIndexingThreadStop(first), S_OK);
  // The first thread took the process's work; with it gone nothing takes it, though the
  // second runs on.
  EXPECT_EQ(KluQueueMatchRequest(&request), E_UNEXPECTED);
  EXPECT_EQ(KluIndexingThreadMarkPath(L"/a.jpg"), S_FALSE);
  EXPECT_EQ(KluIndexingThreadStop(second), S_OK);
  EXPECT_EQ(KluIndexingThreadStop(nullptr), E_INVALIDARG);
}

}  // namespace
