// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kba/catalog/catalogue_database.h"
#include "kba/catalog/tests/catalog_test_support.h"
#include "kba/catalog/tests/catalogue_test_item.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::SqliteCli;

namespace {

// Writes items with made-up facts into a catalogue through IKluIndex and reads the tables back
// with plain SQL, so most checks look at stored rows and not at the catalogue's own answers. Each
// test of the first fixture starts with a new, empty catalogue in its own folder; the second
// fixture indexes a real file through a media context. The tests go from single writes and
// refusals, through deletion and full-text segment merging, to threads, killed processes and
// parallel processes. S_OK means that something was written or removed, while S_FALSE from a write
// means that the catalogue was left as it was.
std::string Utf8(const fs::path& path) { return path.string(); }

class CatalogueWriter : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use index_ without
  // checking it.
  void SetUp() override { ASSERT_EQ(KluCreateIndex(index_.Put(), folder_.wstring().c_str()), S_OK); }

  // Opens the same file that index_ has open, so it sees only what the catalogue has committed.
  // Columns come back joined by "|".
  std::string Sql(const std::string& sql) { return SqliteCli(folder_ / "data.kelvo-index-cache", sql); }
  // Only builds a path; no file is created, because the test items carry their facts in memory.
  std::wstring Photo(const std::string& name) { return (photos_ / name).wstring(); }

  fs::path folder_ = kelvo::test::MakeTempDir("catalogue");
  fs::path photos_ = kelvo::test::MakeTempDir("photos");
  kp::ComPtr<IKluIndex> index_;
};

TEST_F(CatalogueWriter, ItemValuesLandInTheirColumns) {
  CatalogueTestItem item(Photo("IMG_1.jpeg"));
  item.texts[4] = L"Red tulips";
  // The length is given because a plain literal would end at the first null: 7 + 1 + 6 + 1 = 15
  // characters. The two entries are stored as "flowers,spring".
  item.texts[9] = std::wstring(L"flowers\0spring\0", 15);
  item.texts[107] = L"Red";
  item.integers[91] = 0;   // no rating
  item.integers[21] = 0;   // ISO 0 is kept
  item.times[176] = 129171000000000000;
  // Detail 83 ends up as the latitude and 82 as the longitude; 15000 thousandths are 15 seconds.
  item.SetPosition(83, 50, 5, 15000, 'N');
  item.SetPosition(82, 14, 25, 16680, 'E');
  ASSERT_EQ(index_->WriteItem(&item), S_OK);
  // 307200 is 640 x 480, and 7372800 is 24 times that. The extension is stored in capitals with
  // its dot, while the display name keeps its own case.
  EXPECT_EQ(Sql("SELECT CIM_Path,CIM_OriginalPath,CIM_DisplayNameWithExt,CIM_Extension,CIM_Size,CIM_CaptureTime,"
                "CIM_ImageDimesionsSort,CIM_ImageSizeSort,CIM_DataRating IS NULL,CIM_ExifISO,CIM_DataLabel FROM CatImages"),
            kp::WideToUtf8(item.target) + "|" + kp::WideToUtf8(item.target) +
                "|IMG_1.jpeg|.JPEG|2048|129171000000000000|307200|7372800|1|0|Red");
  EXPECT_EQ(Sql("SELECT c0Name,c3Keywords,c4Path FROM CatImageFTS_content"), "Red tulips|flowers,spring|" + kp::WideToUtf8(item.target));
  EXPECT_EQ(Sql("SELECT CIP_NormalizedPath FROM CatImagePaths"), Utf8(photos_) + "/");
  // Positions are stored in radians: 50.0875 degrees is about 0.874192.
  const double latitude = (50 + 5 / 60.0 + 15 / 3600.0) * std::numbers::pi / 180;
  // to_string rounds to six decimals, an error of at most 5e-7, which stays inside the 1e-6
  // allowed here. A point is kept as a box with a minimum and a maximum, and the image row refers
  // to it by CIM_GPS_ID.
  EXPECT_EQ(Sql("SELECT abs(CIG_LatitudeMin-" + std::to_string(latitude) + ")<1e-6,CIG_LatitudeMax-CIG_LatitudeMin<1e-6,"
                "CIG_ID=CIM_GPS_ID FROM CatImageGPS,CatImages"),
            "1|1|1");

  // Unchanged: written once. A new modification time alone rewrites it.
  EXPECT_EQ(index_->WriteItem(&item), S_FALSE);
  // FILETIME counts in steps of 100 ns, so this is one second later.
  item.SetModified(item.Modified() + 10000000);
  EXPECT_EQ(index_->WriteItem(&item), S_OK);
  EXPECT_EQ(Sql("SELECT CIM_LastWriteTime FROM CatImages"), std::to_string(item.Modified()));
  // The rewrite replaced the old rows in all four tables and did not add a second set.
  EXPECT_EQ(Sql("SELECT (SELECT COUNT(*) FROM CatImages),(SELECT COUNT(*) FROM CatImageFTS_content),"
                "(SELECT COUNT(*) FROM CatImageSimpleFTS),(SELECT COUNT(*) FROM CatImageGPS)"),
            "1|1|1|1");
}

TEST_F(CatalogueWriter, ItemsThatAreNotIndexed) {
  // Each case spoils one fact of an item that would otherwise be indexed. The cases for file names
  // keep the folder and swap only the last part of the path, so the name alone causes the refusal.
  const std::pair<const char*, std::function<void(CatalogueTestItem&)>> cases[] = {
      {"a folder", [](auto& i) { i.kind = KDA_KIND_FOLDER; }},
      {"a removable medium", [](auto& i) { i.medium = 1; }},
      {"an album", [](auto& i) { i.medium = 8; }},
      {"not an image", [](auto& i) { i.image_type = 0; }},
      {"a folder icon", [](auto& i) { i.target = i.target.substr(0, i.target.rfind(L'/') + 1) + L"_@kdaalbum.ICO"; }},
      {"an archive database", [](auto& i) { i.target = i.target.substr(0, i.target.rfind(L'/') + 1) + L"KDADB.mdb"; }},
      {"an excluded folder", [](auto& i) { i.target = L"/usr/share/photo.jpg"; }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    CatalogueTestItem item(Photo("a.jpg"));
    change(item);
    EXPECT_EQ(index_->WriteItem(&item), S_FALSE);
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM CatImages"), "0");
  // The counterpart to the refused mediums: medium 3 is accepted just like the default 2.
  CatalogueTestItem network(Photo("b.jpg"));
  network.medium = 3;
  EXPECT_EQ(index_->WriteItem(&network), S_OK);
  EXPECT_EQ(index_->WriteItem(nullptr), E_INVALIDARG);
}

TEST_F(CatalogueWriter, ValueOfAnUnexpectedTypeFailsTheWholeWrite) {
  CatalogueTestItem item(Photo("a.jpg"));
  item.texts[91] = L"five";  // a rating is an integer
  item.SetPosition(83, 50, 0, 0, 'N');  // a latitude alone gives no GPS row
  // The error undoes the write as a whole: neither the folder row nor the full-text row stays
  // behind without its image.
  EXPECT_EQ(index_->WriteItem(&item), E_FAIL);
  EXPECT_EQ(Sql("SELECT (SELECT COUNT(*) FROM CatImages),(SELECT COUNT(*) FROM CatImageFTS_content),"
                "(SELECT COUNT(*) FROM CatImagePaths)"),
            "0|0|0");
  // Without the text the item falls back to the base class's answer for detail 91.
  item.texts.erase(91);
  // S_OK and not S_FALSE, so the failed attempt was not remembered as an already indexed state of
  // the file.
  EXPECT_EQ(index_->WriteItem(&item), S_OK);
  // A CIM_GPS_ID of 0 marks an image without a position.
  EXPECT_EQ(Sql("SELECT CIM_GPS_ID,(SELECT COUNT(*) FROM CatImageGPS) FROM CatImages"), "0|0");
}

TEST_F(CatalogueWriter, CountsDeletionsAndClearing) {
  int32_t count = -1;
  // An empty catalogue answers S_FALSE but still sets the count to 0.
  EXPECT_EQ(index_->GetImageCount(&count), S_FALSE);
  EXPECT_EQ(count, 0);
  // One day in FILETIME steps: 24 x 3600 x 10,000,000.
  const uint64_t day = 864000000000;
  for (int i = 0; i < 12; ++i) {
    CatalogueTestItem item(Photo("p" + std::to_string(i) + ".jpg"));
    // Photos 0, 4 and 8 get no capture time, which gives the 3 expected below and makes day 1 the
    // earliest and day 11 the latest.
    if (i % 4) item.times[176] = 130000000000000000 + i * day;
    ASSERT_EQ(index_->WriteItem(&item), S_OK);
  }
  EXPECT_EQ(index_->GetImageCount(&count), S_OK);
  EXPECT_EQ(count, 12);
  EXPECT_EQ(index_->GetNoCaptureTimeCount(&count), S_OK);
  EXPECT_EQ(count, 3);
  int64_t first = 0, last = 0;
  EXPECT_EQ(index_->GetCaptureTimeRange(&first, &last), S_OK);
  EXPECT_EQ(first, int64_t(130000000000000000 + day));
  EXPECT_EQ(last, int64_t(130000000000000000 + 11 * day));
  const int64_t from = 130000000000000000 + 2 * day, to = 130000000000000000 + 6 * day;
  // Both ends belong to the range. Day 4 is missing from the result because photo 4 has no time.
  EXPECT_EQ(index_->CountInCaptureTimeRange(&from, &to, &count), S_OK);
  EXPECT_EQ(count, 4);  // days 2, 3, 5 and 6
  EXPECT_EQ(index_->CountInCaptureTimeRange(&from, nullptr, &count), E_INVALIDARG);

  auto* catalogue = static_cast<CKluIndex*>(index_.Get());
  // Gathers the ids before the deletion, one from each output row.
  auto ids = [&](const std::string& where) {
    std::vector<int64_t> list;
    std::istringstream rows(Sql("SELECT CIM_ID FROM CatImages WHERE " + where));
    for (int64_t id; rows >> id;) list.push_back(id);
    return list;
  };
  EXPECT_EQ(catalogue->DeleteImages({}), S_FALSE);
  EXPECT_EQ(catalogue->DeleteImages(ids("CIM_ID<=2")), S_OK);   // one by one
  EXPECT_EQ(catalogue->DeleteImages(ids("CIM_ID>=3")), S_OK);  // ten at once
  // The folder row outlives its last photo; only ClearAll below removes it.
  EXPECT_EQ(Sql("SELECT (SELECT COUNT(*) FROM CatImages),(SELECT COUNT(*) FROM CatImageFTS_content),"
                "(SELECT COUNT(*) FROM CatImageSimpleFTS),(SELECT COUNT(*) FROM CatImagePaths)"),
            "0|0|0|1");

  CatalogueTestItem again(Photo("again.jpg"));
  ASSERT_EQ(index_->WriteItem(&again), S_OK);
  // Sets a version from outside so that the next check can tell a value that was kept from one
  // written afresh.
  SqliteCli(folder_ / "data.kelvo-index-cache", "UPDATE Version SET VER_ConfigVersion=7");
  EXPECT_EQ(index_->ClearAll(), S_OK);
  // Clearing empties the images and paths but leaves the configuration version and at least three
  // configured folders.
  EXPECT_EQ(Sql("SELECT (SELECT COUNT(*) FROM CatImages),(SELECT COUNT(*) FROM CatImagePaths),"
                "(SELECT VER_ConfigVersion FROM Version),(SELECT COUNT(*) FROM CatConfigFolders)>=3"),
            "0|0|7|1");
}

// The most segments any level of a full-text table holds.
std::string FullestLevel(const std::function<std::string(const std::string&)>& sql, const std::string& table) {
  // A segdir table has one row for each segment. With no rows MAX gives NULL, so callers that pass
  // the result to stoi need at least one photo written.
  return sql("SELECT MAX(n) FROM (SELECT COUNT(*) AS n FROM " + table + "_segdir GROUP BY level)");
}

// Photos written one at a time, some deleted on the way, some written again: the writer merges
// the segments by itself after each batch of photos, so that after three batches no level holds
// four of them (SQLite alone would leave twelve on one), and every word still finds exactly the
// photos that hold it, in both full-text tables.
TEST_F(CatalogueWriter, WritesMergeTheSegmentsByThemselvesAndKeepEveryHitAndDeletion) {
  auto* catalogue = static_cast<CKluIndex*>(index_.Get());
  std::map<int, std::wstring> captions;  // photo number: its caption, for the photos kept
  // The time depends on whether the number is already in captions: 0 is added for a new photo, 1
  // for a rewrite, so that the rewrite is not taken for an unchanged file. captions is updated
  // only after the write succeeds, and so mirrors what the catalogue should hold.
  auto write = [&](int i, const std::wstring& caption) {
    CatalogueTestItem item(Photo("IMG_" + std::to_string(i) + ".jpg"));
    item.texts[4] = caption;
    item.SetModified(130000000000000000 + uint64_t(captions.count(i)));  // a rewrite changes the file
    ASSERT_EQ(index_->WriteItem(&item), S_OK);
    captions[i] = caption;
  };
  for (int i = 0; i < 192; ++i) {
    // Photo 0 reads "harbour dawn gull", photo 1 "harbour dusk", photo 3 "harbour dusk gull".
    // Words shared by different sets of photos show a hit that is lost or left over.
    write(i, std::wstring(L"harbour ") + (i % 2 ? L"dusk" : L"dawn") + (i % 3 ? L"" : L" gull"));
  }
  for (const std::string table : {"CatImageFTS", "CatImageSimpleFTS"}) {
    SCOPED_TRACE(table);
    EXPECT_LT(std::stoi(FullestLevel([&](const std::string& q) { return Sql(q); }, table)), 4);
  }
  std::vector<int64_t> gone;
  // Takes out every fifth photo, 39 in all, spread over the segments already written. The ids have
  // to be read while the rows still exist.
  for (int i = 0; i < 192; i += 5) {
    gone.push_back(std::stoll(Sql("SELECT CIM_ID FROM CatImages WHERE CIM_OriginalPath='" +
                                  kp::WideToUtf8(Photo("IMG_" + std::to_string(i) + ".jpg")) + "'")));
    captions.erase(i);
  }
  ASSERT_EQ(catalogue->DeleteImages(gone), S_OK);
  // Of the 28 numbers visited, six (15, 50, 85 and so on up to 190) were just deleted, so 22
  // photos are rewritten. The words of their old captions must no longer find them.
  for (int i = 1; i < 192; i += 7) {
    if (captions.count(i)) write(i, L"harbour tern");  // the old row goes, a new one comes
  }
  // These 64 writes come after the deletions, so any merging they bring about works on segments
  // with removed photos in them.
  for (int i = 192; i < 256; ++i) write(i, L"harbour dusk gull");
  for (const std::wstring word : {L"harbour", L"dusk", L"dawn", L"gull", L"tern"}) {
    SCOPED_TRACE(kp::WideToUtf8(word));
    // The spaces on both sides make this a match of whole words, as in the full-text search.
    const auto holding = std::count_if(captions.begin(), captions.end(), [&](const auto& photo) {
      return (L" " + photo.second + L" ").find(L" " + word + L" ") != std::wstring::npos;
    });
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM CatImageSimpleFTS WHERE CatImageSimpleFTS MATCH '" + kp::WideToUtf8(word) + "'"),
              std::to_string(holding));
    // The same word through the catalogue's own query, next to the direct match on the simple
    // table above.
    int32_t found = -1;
    index_->CountQuery((L"index://ft:" + word).c_str(), &found);
    EXPECT_EQ(found, holding);
  }
}

// A search that began before a merge reads its rows while the merge commits its slices, and
// finds every photo; so does a search after it.
TEST_F(CatalogueWriter, ASearchGoingOnWhileTheSegmentsMergeFindsEveryPhoto) {
  constexpr int kPhotos = 200;
  for (int i = 0; i < kPhotos; ++i) {
    CatalogueTestItem item(Photo("IMG_" + std::to_string(i) + ".jpg"));
    item.texts[4] = L"Harbour at dusk";
    ASSERT_EQ(index_->WriteItem(&item), S_OK);
  }
  const auto fullest = [&] { return FullestLevel([&](const std::string& q) { return Sql(q); }, "CatImageSimpleFTS"); };
  ASSERT_NE(fullest(), "1");  // something is left to merge
  sqlite3* reader = nullptr;
  // A connection of its own, apart from the one in index_, so the merge meets a genuine second
  // reader.
  ASSERT_EQ(sqlite3_open_v2(Utf8(folder_ / "data.kelvo-index-cache").c_str(), &reader, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  // Calls meanwhile after the first row, while the statement is still open and holds its read
  // transaction; the remaining rows are fetched afterwards. An error from sqlite3_step also ends
  // the loop and shows up as too few rows.
  const auto search = [&](const std::function<void()>& meanwhile) {
    sqlite3_stmt* select = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(reader, "SELECT rowid FROM CatImageSimpleFTS WHERE CatImageSimpleFTS MATCH 'dusk'",
                                 -1, &select, nullptr),
              SQLITE_OK);
    int rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      if (rows++ == 0) meanwhile();
    }
    sqlite3_finalize(select);
    return rows;
  };
  EXPECT_EQ(search([&] { EXPECT_EQ(static_cast<CKluIndex*>(index_.Get())->MergeFullTextSegments(), S_OK); }), kPhotos);
  EXPECT_EQ(fullest(), "1");  // the merge went through beside the reader
  // This search begins after the merge and reads the merged segments.
  EXPECT_EQ(search([] {}), kPhotos);
  // sqlite3_close reports SQLITE_OK only when no statement is left unfinalized.
  EXPECT_EQ(sqlite3_close(reader), SQLITE_OK);
}

// One catalogue serves several threads at once, one operation at a time: each thread writes its
// photos and counts and searches between the writes, every call succeeds and sees at least its
// own photos, and every photo is there at the end.
TEST_F(CatalogueWriter, SeveralThreadsShareOneCatalogue) {
  constexpr int kThreads = 4;
  constexpr int kEach = 40;
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    // thread is captured by value because the loop changes it while earlier threads are running;
    // everything else is shared by reference.
    threads.emplace_back([&, thread] {
      // Counting from 1 makes i the number of photos this thread has written once its WriteItem
      // returns. The totals may be higher because of the other threads, but never lower than i.
      for (int i = 1; i <= kEach; ++i) {
        CatalogueTestItem item(Photo("T" + std::to_string(thread) + "_" + std::to_string(i) + ".jpg"));
        item.texts[4] = L"Harbour at dusk";
        int32_t all = 0, found = 0;
        if (index_->WriteItem(&item) != S_OK || index_->GetImageCount(&all) != S_OK ||
            index_->CountQuery(L"index://ft:dusk", &found) != S_OK || all < i || found < i) {
          ++failed;
        }
      }
    });
  }
  // failed and the final count mean something only when all threads have ended.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failed, 0);
  int32_t count = 0;
  EXPECT_EQ(index_->GetImageCount(&count), S_OK);
  EXPECT_EQ(count, kThreads * kEach);
}

// A write cut off at any of its steps leaves a file that opens, holds the image whole or not
// at all, and takes the next write.
// Photos written one at a time leave many index segments; merging them after the load leaves
// one per level, and every photo is still found.
TEST_F(CatalogueWriter, MergingFullTextSegmentsKeepsEveryPhoto) {
  for (int i = 0; i < 60; ++i) {
    CatalogueTestItem item(Photo("IMG_" + std::to_string(i) + ".jpg"));
    item.texts[4] = L"Harbour at dusk";
    ASSERT_EQ(index_->WriteItem(&item), S_OK);
  }
  for (const std::string table : {"CatImageFTS", "CatImageSimpleFTS"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(Sql("SELECT value FROM " + table + "_stat WHERE id=2"), "8");  // automerge is on
    // Makes sure there is something to merge, since the check after the merge would otherwise
    // prove nothing.
    EXPECT_GT(std::stoi(Sql("SELECT COUNT(*) FROM " + table + "_segdir")), 2);
  }
  ASSERT_EQ(static_cast<CKluIndex*>(index_.Get())->MergeFullTextSegments(), S_OK);
  for (const std::string table : {"CatImageFTS", "CatImageSimpleFTS"}) {
    SCOPED_TRACE(table);
    // As many rows as distinct levels means exactly one segment on each level.
    EXPECT_EQ(Sql("SELECT COUNT(*)=COUNT(DISTINCT level) FROM " + table + "_segdir"), "1");
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM CatImageSimpleFTS WHERE CatImageSimpleFTS MATCH 'dusk'"), "60");
  int32_t found = 0;
  EXPECT_EQ(index_->CountQuery(L"index://ft:dusk", &found), S_OK);
  EXPECT_EQ(found, 60);
}

// After a small indexing pass the few segments its photos added stay as they are; after a bulk
// load every level is merged down to one.
TEST_F(CatalogueWriter, OnlyABulkPassMergesEveryLevelDownToOne) {
  for (int i = 0; i < 3; ++i) {
    CatalogueTestItem item(Photo("IMG_" + std::to_string(i) + ".jpg"));
    item.texts[4] = L"Harbour at dusk";
    ASSERT_EQ(index_->WriteItem(&item), S_OK);
  }
  CKluIndex& index = *static_cast<CKluIndex*>(index_.Get());
  // The number passed is the reported size of the pass, not the photos present, so three photos
  // suffice to test both sides of the limit. 999 leaves the three segments alone and 1000 merges
  // them. The order matters, as the merge cannot be taken back.
  for (const auto& [written, segments] : {std::pair{999, "3"}, std::pair{1000, "1"}}) {
    SCOPED_TRACE(written);
    ASSERT_EQ(index.MergeAfterIndexingPass(written), S_OK);
    for (const std::string table : {"CatImageFTS", "CatImageSimpleFTS"}) {
      EXPECT_EQ(Sql("SELECT COUNT(*) FROM " + table + "_segdir"), segments) << table;
    }
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM CatImageSimpleFTS WHERE CatImageSimpleFTS MATCH 'dusk'"), "3");
}

TEST_F(CatalogueWriter, ProcessKilledAtAStepLeavesAFileThatResumes) {
  // The second value is the number of image rows expected after the kill: none at any step up to
  // the commit, one after it.
  const std::pair<const char*, const char*> steps[] = {
      {"folder-row", "0"}, {"fts-rows", "0"}, {"gps-row", "0"}, {"image-row", "0"}, {"before-commit", "0"},
      {"after-commit", "1"},
  };
  for (const auto& [step, kept] : steps) {
    SCOPED_TRACE(step);
    // Built before the fork, so that parent and child use the same path and facts.
    CatalogueTestItem item(Photo(std::string(step) + ".jpg"));
    item.texts[4] = L"cut";
    item.SetPosition(83, 50, 0, 0, 'N');
    item.SetPosition(82, 14, 0, 0, 'E');
    const pid_t child = fork();
    if (child == 0) {
      // The child opens the catalogue anew, because an SQLite connection must not be carried
      // across a fork.
      kp::ComPtr<IKluIndex> own;
      if (KluCreateIndex(own.Put(), folder_.wstring().c_str()) != S_OK) _exit(2);
      // Set after the opening, so that only WriteItem runs with it, and only in the child, so that
      // the parent's later write goes through.
      setenv("KELVO_CRASH_AT", (std::string("index-") + step).c_str(), 1);
      own->WriteItem(&item);
      // Reached only if the step did not kill the process. _exit also keeps the child from running
      // the parent's exit handlers.
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Exit codes 2 and 3 fail here as well: the child has to die by SIGKILL.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    kp::ComPtr<IKluIndex> reopened;
    ASSERT_EQ(KluCreateIndex(reopened.Put(), folder_.wstring().c_str()), S_OK);
    const std::string path = kp::WideToUtf8(item.target);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM CatImages WHERE CIM_Path='" + path + "'"), kept);
    // Each item has a position, so images, full-text rows and GPS rows must agree in number; a
    // half-written image would break the balance.
    EXPECT_EQ(Sql("SELECT (SELECT COUNT(*) FROM CatImages)=(SELECT COUNT(*) FROM CatImageFTS_content) AND "
                  "(SELECT COUNT(*) FROM CatImages)=(SELECT COUNT(*) FROM CatImageGPS)"),
              "1");
    // An image that was kept counts as unchanged, a lost one is written now. Either way it is
    // present afterwards, so the counts of the next step start out equal.
    EXPECT_EQ(reopened->WriteItem(&item), std::string(kept) == "1" ? S_FALSE : S_OK);
  }
}

// Two processes write at once; each waits for the other's lock within the busy time-out.
TEST_F(CatalogueWriter, TwoProcessesWriteAtOnce) {
  constexpr int kPerProcess = 150;
  pid_t children[2] = {};
  for (int process = 0; process < 2; ++process) {
    // Each child opens its own catalogue and leaves the inherited index_ alone.
    children[process] = fork();
    if (children[process] == 0) {
      kp::ComPtr<IKluIndex> own;
      if (KluCreateIndex(own.Put(), folder_.wstring().c_str()) != S_OK) _exit(2);
      for (int i = 0; i < kPerProcess; ++i) {
        CatalogueTestItem item(Photo("w" + std::to_string(process) + "_" + std::to_string(i) + ".jpg"));
        item.texts[4] = L"written together";
        // S_FALSE ends the child too, as each path is new and has to be written.
        if (own->WriteItem(&item) != S_OK) _exit(4);
      }
      _exit(0);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Code 2 means that the catalogue did not open, code 4 that a write failed or was skipped.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // The process number in the file names keeps the two sets apart, so they add up to 300.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM CatImages"), std::to_string(2 * kPerProcess));
}

// A real photo indexed through its file path: the file facts that a file item gives.
class CataloguePhotos : public StartedMedia {
 protected:
  fs::path folder_ = kelvo::test::MakeTempDir("catalogue");
  fs::path photos_ = kelvo::test::MakeTempDir("photos");
};

TEST_F(CataloguePhotos, RefreshFileIndexesAChangedPhotoAndRemovesAGoneOne) {
  const fs::path photo = photos_ / "Tulips.JPG";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "64x48", "xc:red", photo.string()}).exit_code, 0);
  kp::ComPtr<IKluIndex> index;
  ASSERT_EQ(KluCreateIndex(index.Put(), folder_.wstring().c_str()), S_OK);
  ASSERT_EQ(index->RefreshFile(context_, photo.wstring().c_str()), S_OK);
  const fs::path file = folder_ / "data.kelvo-index-cache";
  // Read from the disk after the photo is made, because the compressed size is not known
  // beforehand.
  const std::string size = std::to_string(fs::file_size(photo));
  EXPECT_EQ(SqliteCli(file, "SELECT CIM_Path,CIM_DisplayNameWithExt,CIM_Extension,CIM_Size,CIM_ImageWidth,"
                            "CIM_ImageHeight FROM CatImages"),
            photo.string() + "|Tulips.JPG|.JPG|" + size + "|64|48");
  EXPECT_EQ(index->RefreshFile(context_, photo.wstring().c_str()), S_FALSE);  // unchanged

  // Overwrites the photo at the same path with other dimensions, so the new width shows that the
  // file was read again.
  ASSERT_EQ(kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "80x40", "xc:blue", photo.string()}).exit_code, 0);
  EXPECT_EQ(index->RefreshFile(context_, photo.wstring().c_str()), S_OK);
  // The changed photo still has a single row.
  EXPECT_EQ(SqliteCli(file, "SELECT COUNT(*),CIM_ImageWidth FROM CatImages"), "1|80");

  fs::remove(photo);
  // For a path whose file is gone, the same call removes the row and answers S_OK.
  EXPECT_EQ(index->RefreshFile(context_, photo.wstring().c_str()), S_OK);
  EXPECT_EQ(SqliteCli(file, "SELECT COUNT(*) FROM CatImages"), "0");
  EXPECT_EQ(index->RefreshFile(context_, L""), E_INVALIDARG);
}

}  // namespace
