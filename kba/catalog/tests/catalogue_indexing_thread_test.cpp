// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_indexing_thread.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "kba/cache_manager.h"
#include "kba/catalog/catalogue_index.h"
#include "kba/catalog/indexing_delete_queue.h"
#include "kba/catalog/tests/context_catalogue.h"
#include "kba/change_journal.h"
#include "kba/media_context.h"
#include "kba/runtime.h"
#include "platform/com/unknown.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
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

class CatalogueIndexingThread : public ContextCatalogue {
 protected:
  fs::path photos_ = kelvo::test::MakeTempDir("photos");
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

// A pass that indexed a few marked photos merges the full-text levels that filled up, so that
// their one-photo segments do not pile up until the writer's next batch.
TEST_F(CatalogueIndexingThread, APassMergesTheSegmentsItsPhotosAdded) {
  constexpr int kPhotos = 6;
  MakePhoto(photos_ / "IMG_0.jpg", "32x24");
  for (int i = 1; i < kPhotos; ++i) fs::copy_file(photos_ / "IMG_0.jpg", photos_ / ("IMG_" + std::to_string(i) + ".jpg"));
  ASSERT_EQ(KluContextStartIndexingThread(context_), S_OK);
  for (int i = 0; i < kPhotos; ++i) {
    ASSERT_EQ(KluContextMarkForIndexing(context_, (photos_ / ("IMG_" + std::to_string(i) + ".jpg")).wstring().c_str()),
              S_OK);
  }
  EXPECT_TRUE(Eventually([&] { return Rows("SELECT COUNT(*) FROM CatImages") == std::to_string(kPhotos); }));
  for (const std::string table : {"CatImageFTS", "CatImageSimpleFTS"}) {
    SCOPED_TRACE(table);
    EXPECT_TRUE(Eventually([&] {
      return std::stoi(Rows("SELECT MAX(n) FROM (SELECT COUNT(*) AS n FROM " + table + "_segdir GROUP BY level)")) < 4;
    }));
  }
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM CatImageSimpleFTS WHERE CatImageSimpleFTS MATCH 'img'"), std::to_string(kPhotos));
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

// A program of the suite in a process of its own: a media context whose catalogue lives in its
// own cache folder. Told 's' it starts its indexing thread and answers when it runs; told 'q'
// it closes its context, which stops the thread, and ends.
class SuiteProcess {
 public:
  explicit SuiteProcess(const fs::path& cache) : cache_(cache) {
    int commands[2];
    int answers[2];
    EXPECT_EQ(pipe(commands), 0);
    EXPECT_EQ(pipe(answers), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(commands[1]);
      close(answers[0]);
      _exit(Run(commands[0], answers[1]));
    }
    close(commands[0]);
    close(answers[1]);
    commands_ = commands[1];
    answers_ = answers[0];
  }
  ~SuiteProcess() {
    if (pid_ > 0) End(true);
    close(commands_);
    close(answers_);
  }

  bool StartIndexing() {
    char answer = 0;
    return write(commands_, "s", 1) == 1 && read(answers_, &answer, 1) == 1 && answer == 'y';
  }
  // Ends the process: cleanly, or killed where it stands.
  void End(bool cleanly) {
    if (cleanly) {
      EXPECT_EQ(write(commands_, "q", 1), 1);
    } else {
      kill(pid_, SIGKILL);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
    if (cleanly) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    pid_ = -1;
  }
  // How many photos of this name the process's catalogue holds, read while it writes.
  int Indexed(const fs::path& photo) {
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2((cache_ / "data.kelvo-index-cache").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 5000);
      sqlite3_stmt* select = nullptr;
      sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM CatImages WHERE CIM_OriginalPath=?", -1, &select, nullptr);
      sqlite3_bind_text(select, 1, photo.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(select) == SQLITE_ROW) count = sqlite3_column_int(select, 0);
      sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return count;
  }

 private:
  int Run(int commands, int answers) {
    KbaInit();
    if (KdaInit() != 1) return 2;
    tagKdaContext* context = KdaContextCreate_V6W(0, 0);
    kp::ComPtr<IKluCacheManager> manager;
    if (KdaContextEnableIndex(context) != S_OK || KdaContextGetCacheManager(context, manager.Put()) != S_OK ||
        manager->Open(cache_.wstring().c_str(), FALSE, 10) != S_OK) {
      return 3;
    }
    manager = nullptr;
    kp::ComPtr<IKluIndex> index;  // the catalogue's file is there before the thread starts
    if (KdaContextGetIndex(context, index.Put()) != S_OK) return 3;
    index = nullptr;
    for (char command = 0; read(commands, &command, 1) == 1 && command != 'q';) {
      const char answer = KluContextStartIndexingThread(context) == S_OK ? 'y' : 'n';
      if (write(answers, &answer, 1) != 1) return 4;
    }
    KdaContextClose(context);
    KdaDone();
    KbaDone();
    return 0;
  }

  fs::path cache_;
  pid_t pid_ = -1;
  int commands_ = -1;
  int answers_ = -1;
};

// Reports a change of the photo to the journal, again and again, until the process has indexed
// it (a follower that takes over later only sees what is reported after it began to follow).
bool ReportUntilIndexed(SuiteProcess& process, const fs::path& photo) {
  return Eventually([&] {
    KluJournalNotifyChangeOrAddFileOrFolder(photo.wstring().c_str(), 0, nullptr);
    return process.Indexed(photo) == 1;
  });
}

// Two running programs: only one follows the journal; when it ends, cleanly or killed, the
// other takes over.
TEST(CatalogueJournalFollowers, OnlyOneFollowsAndTheOtherTakesOverWhenItEnds) {
  for (const bool cleanly : {true, false}) {
    SCOPED_TRACE(cleanly ? "ended cleanly" : "killed");
    const fs::path photos = kelvo::test::MakeTempDir("photos");
    SuiteProcess first(kelvo::test::MakeTempDir("first-cache"));
    SuiteProcess second(kelvo::test::MakeTempDir("second-cache"));
    std::vector<fs::path> photo;
    for (const char* name : {"before.jpg", "while.jpg", "after.jpg"}) {
      photo.push_back(photos / name);
      MakePhoto(photo.back(), "40x30");
    }
    ASSERT_TRUE(first.StartIndexing());
    ASSERT_TRUE(ReportUntilIndexed(first, photo[0]));
    ASSERT_TRUE(second.StartIndexing());
    ASSERT_TRUE(ReportUntilIndexed(first, photo[1]));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // more than two passes of the second
    EXPECT_EQ(second.Indexed(photo[1]), 0);

    first.End(cleanly);
    EXPECT_TRUE(ReportUntilIndexed(second, photo[2]));
    EXPECT_EQ(second.Indexed(photo[1]), 0);
  }
}

}  // namespace
