// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/cache_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_info.h"
#include "kba/media/tests/cache_test_support.h"
#include "platform/win/file_ops.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Exercises a disk cache of thumbnails and information images through its manager. The fixture
// starts the library and creates a manager that is still closed; a case must call Open before a
// store can land in the cache folder under the temporary directory. Put and Get fill in one fixed
// file time, so path and size alone tell entries apart. Thumbnails carry a mark in their first
// byte, which shows whose picture came back. Images given to Put stay with the caller and images
// handed out belong to the receiver, so the cases delete both.
constexpr FILETIME kTime{100, 200};

class CacheManager : public StartedLibrary {
 protected:
  // The library has to be running before a manager is created, and TearDown undoes the two in
  // reverse: the manager is released while the library is still up.
  void SetUp() override {
    StartedLibrary::SetUp();
    manager_ = KdaCreateCacheManager(false, false);
    ASSERT_NE(manager_, nullptr);
  }
  void TearDown() override {
    manager_->Release();
    StartedLibrary::TearDown();
  }
  // Takes the capacity first because most cases vary only that; the manager's own Open wants the
  // recreate flag before it.
  HRESULT Open(int capacity = 100, BOOL recreate = FALSE) {
    return manager_->Open((dir_ / "cache").wstring().c_str(), recreate, capacity);
  }
  HRESULT Put(const wchar_t* path, HIMAGE thumbnail, HIMAGE information, DWORD size = 10) {
    return manager_->Put(path, &kTime, size, 0, thumbnail, information);
  }
  HRESULT Get(const wchar_t* path, HIMAGE* thumbnail, HIMAGE* information, DWORD size = 10) {
    return manager_->Get(path, &kTime, size, 0, thumbnail, information);
  }
  // An information image carrying a title.
  static HIMAGE Information(const std::wstring& title) {
    // Ownership passes to the caller, who has to delete the image.
    const HIMAGE image = KIMCreateEmptyImage();
    InfoItemDetails details = {};
    details.id = 4;
    details.type = kInfoTypeText;
    // The size is in bytes and includes the terminator: "Harbour" has 7 characters, so 8 *
    // sizeof(wchar_t) is passed.
    details.size = static_cast<uint32_t>((title.size() + 1) * sizeof(wchar_t));
    KimInfoSetDataValue(image, title.c_str(), &details);
    return image;
  }
  // Reads back the item that Information wrote, by the same id 4. A missing title comes back as an
  // empty string, so comparing with a real title fails cleanly instead of reading stale text.
  static std::wstring Title(HIMAGE image) {
    wchar_t text[64] = {};
    InfoItemDetails details = {};
    details.id = 4;
    details.size = sizeof(text);
    return KimInfoGetDataValue(image, text, &details) ? text : L"";
  }

  // gtest builds a new fixture object for each test, so this runs once per test and no case
  // reopens the cache of another.
  const fs::path dir_ = kelvo::test::MakeTempDir("cache_manager");
  CKluCacheManager* manager_ = nullptr;
};

TEST_F(CacheManager, ClosedManagerAnswersNothingAndLeavesOuts) {
  // 77 is a marker, not a real image: finding it unchanged proves that a closed manager does not
  // touch the out value. An open manager behaves differently and sets it to 0 on a miss.
  HIMAGE thumbnail = 77;
  // S_FALSE is the answer for a manager that was never opened; go by this value rather than by the
  // method's name.
  EXPECT_EQ(manager_->IsClosed(), S_FALSE);
  EXPECT_EQ(Get(L"/a.jpg", &thumbnail, nullptr), S_FALSE);
  EXPECT_EQ(thumbnail, 77u);
  EXPECT_EQ(Put(L"/a.jpg", 1, 0), S_FALSE);
  EXPECT_EQ(manager_->RemoveKind(KLU_CACHE_KIND_THUMBNAIL), E_UNEXPECTED);
  EXPECT_EQ(manager_->Resize(10), E_UNEXPECTED);
  EXPECT_EQ(manager_->GetCounts(nullptr, nullptr), E_UNEXPECTED);
  EXPECT_EQ(manager_->IsWritable(), 0);
  // The buffer starts non-empty so that the check below can tell a written terminator from an
  // untouched buffer. Unlike Get, GetFolder does write its output while closed.
  wchar_t folder[8] = L"x";
  EXPECT_EQ(manager_->GetFolder(folder, 8), S_FALSE);
  EXPECT_EQ(folder[0], L'\0');
  EXPECT_EQ(manager_->Open(L"", FALSE, 10), E_INVALIDARG);
}

TEST_F(CacheManager, StoresAndFetchesThumbnailsAndInformation) {
  ASSERT_EQ(Open(), S_OK);
  wchar_t folder[MAX_PATH] = {};
  ASSERT_EQ(manager_->GetFolder(folder, MAX_PATH), S_OK);
  // The folder is reported with a trailing slash that the caller of Open did not pass.
  EXPECT_EQ(std::wstring(folder), (dir_ / "cache").wstring() + L"/");
  EXPECT_TRUE(fs::exists(dir_ / "cache" / "data.kelvo-rawdata-cache"));
  // With neither image there is nothing to store; that counts as S_FALSE, not as an error.
  EXPECT_EQ(Put(L"/a.jpg", 0, 0), S_FALSE);

  const HIMAGE thumbnail = kba_cache_test::Thumbnail(42);
  const HIMAGE information = Information(L"Harbour");
  ASSERT_EQ(Put(L"/both.jpg", thumbnail, information), S_OK);
  ASSERT_EQ(Put(L"/thumb.jpg", thumbnail, 0), S_OK);
  EXPECT_EQ(KimGetImageReferenceCount(thumbnail), 1);  // the caller keeps its images
  KIMDeleteImage(thumbnail);
  KIMDeleteImage(information);

  HIMAGE gotThumbnail = 0, gotInformation = 0;
  ASSERT_EQ(Get(L"/both.jpg", &gotThumbnail, &gotInformation), S_OK);
  EXPECT_EQ(KIMGetBits(gotThumbnail)[0], 42);
  EXPECT_EQ(Title(gotInformation), L"Harbour");
  KIMDeleteImage(gotThumbnail);
  KIMDeleteImage(gotInformation);

  // Get is all or nothing: the entry has a thumbnail but no information, so asking for both
  // misses. The two variables still hold the handles deleted above, so the zeros below prove that
  // Get cleared them.
  EXPECT_EQ(Get(L"/thumb.jpg", &gotThumbnail, &gotInformation), S_FALSE);
  EXPECT_EQ(gotThumbnail, 0u);
  EXPECT_EQ(gotInformation, 0u);
  // With both outs null, Get only tells whether the entry exists. The next line asks with size 11
  // instead of the stored 10 and misses, because the size is part of the match.
  EXPECT_EQ(Get(L"/thumb.jpg", nullptr, nullptr), S_OK);
  EXPECT_EQ(Get(L"/thumb.jpg", nullptr, nullptr, 11), S_FALSE);
}

// GetThumbnail is looser than Get: the thumbnail decides the result and the information is a
// bonus. /thumb.jpg therefore succeeds with no information, where Get asked for both would miss,
// and /info.jpg fails without handing out the information it does hold.
TEST_F(CacheManager, AThumbnailComesWithTheInformationTheEntryHolds) {
  ASSERT_EQ(Open(), S_OK);
  const HIMAGE thumbnail = kba_cache_test::Thumbnail(42);
  const HIMAGE information = Information(L"Harbour");
  ASSERT_EQ(Put(L"/both.jpg", thumbnail, information), S_OK);
  ASSERT_EQ(Put(L"/thumb.jpg", thumbnail, 0), S_OK);
  ASSERT_EQ(Put(L"/info.jpg", 0, information), S_OK);
  KIMDeleteImage(thumbnail);
  KIMDeleteImage(information);
  const struct {
    const wchar_t* path;
    HRESULT found;
    bool thumbnail;
    const wchar_t* title;  // of the information handed out, null for none
  } kCases[] = {{L"/both.jpg", S_OK, true, L"Harbour"},
                {L"/thumb.jpg", S_OK, true, nullptr},
                {L"/info.jpg", S_FALSE, false, nullptr},
                {L"/none.jpg", S_FALSE, false, nullptr}};
  for (const auto& c : kCases) {
    // Non-zero start values make the checks meaningful: where nothing is handed out, GetThumbnail
    // itself must have written the 0.
    HIMAGE gotThumbnail = 77, gotInformation = 77;
    EXPECT_EQ(manager_->GetThumbnail(c.path, &kTime, 10, 0, &gotThumbnail, &gotInformation), c.found);
    EXPECT_EQ(gotThumbnail != 0, c.thumbnail);
    if (gotThumbnail) EXPECT_EQ(KIMGetBits(gotThumbnail)[0], 42);
    EXPECT_EQ(gotInformation != 0, c.title != nullptr);
    if (gotInformation) EXPECT_EQ(Title(gotInformation), c.title);
    if (gotThumbnail) KIMDeleteImage(gotThumbnail);
    if (gotInformation) KIMDeleteImage(gotInformation);
  }
  HIMAGE gotThumbnail = 0;
  // The information out may be null, but the thumbnail out may not, as the E_INVALIDARG below
  // shows.
  EXPECT_EQ(manager_->GetThumbnail(L"/thumb.jpg", &kTime, 10, 0, &gotThumbnail, nullptr), S_OK);
  KIMDeleteImage(gotThumbnail);
  EXPECT_EQ(manager_->GetThumbnail(L"/thumb.jpg", &kTime, 10, 0, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(CacheManager, JpegThumbnailsAndOtherFormats) {
  ASSERT_EQ(Open(), S_OK);
  const HIMAGE thumbnail = KIMCreateImage(64, 48, 24);
  ASSERT_EQ(manager_->SetThumbnailFormat(90, 80), S_OK);
  ASSERT_EQ(Put(L"/jpeg.jpg", thumbnail, 0), S_OK);
  HIMAGE got = 0;
  ASSERT_EQ(Get(L"/jpeg.jpg", &got, nullptr), S_OK);
  // Only the width is compared, since the pixels of this image were never set to known values.
  EXPECT_EQ(KIMWidth(got), 64);
  KIMDeleteImage(got);
  // An unsupported format is accepted here and reported back by GetThumbnailFormat; it is the next
  // Put that fails, with E_FAIL.
  ASSERT_EQ(manager_->SetThumbnailFormat(7, 80), S_OK);
  EXPECT_EQ(Put(L"/other.jpg", thumbnail, 0), E_FAIL);
  int format = 0, quality = 0;
  manager_->GetThumbnailFormat(&format, &quality);
  EXPECT_EQ(format, 7);
  EXPECT_EQ(quality, 80);
  KIMDeleteImage(thumbnail);
}

// A thumbnail whose stored bytes no longer decode is a miss and leaves the cache, so that the
// file's next store lands instead of finding its kind already there.
TEST_F(CacheManager, UndecodableThumbnailIsDroppedAndStoredAgain) {
  ASSERT_EQ(Open(), S_OK);
  const HIMAGE thumbnail = kba_cache_test::Thumbnail(9);
  ASSERT_EQ(Put(L"/a.jpg", thumbnail, 0), S_OK);
  const fs::path file = dir_ / "cache" / "data.kelvo-rawdata-cache";
  std::string bytes = kelvo::test::ReadFileBytes(file);
  // Only one entry is stored, so damaging the first match is enough to hit its thumbnail. One byte
  // is replaced and the length stays the same, so nothing else in the file moves. The manager
  // stays open throughout and has to notice the change on its next read.
  const size_t magic = bytes.find("5VRP");
  ASSERT_NE(magic, std::string::npos);
  bytes[magic] = 'X';
  kelvo::test::WriteFileBytes(file, bytes);

  HIMAGE got = 0;
  EXPECT_EQ(Get(L"/a.jpg", &got, nullptr), S_FALSE);
  EXPECT_EQ(got, 0u);
  // Starting at -1 keeps a GetCounts that writes nothing from passing as a count of 0.
  int used = -1;
  manager_->GetCounts(nullptr, &used);
  EXPECT_EQ(used, 0);
  ASSERT_EQ(Put(L"/a.jpg", thumbnail, 0), S_OK);
  ASSERT_EQ(Get(L"/a.jpg", &got, nullptr), S_OK);
  EXPECT_EQ(KIMGetBits(got)[0], 9);
  KIMDeleteImage(got);
  KIMDeleteImage(thumbnail);
}

// Threads storing and fetching JPEG thumbnails through one manager at once each get their own
// back.
TEST_F(CacheManager, ThreadsShareOneManager) {
  ASSERT_EQ(Open(200), S_OK);
  ASSERT_EQ(manager_->SetThumbnailFormat(90, 95), S_OK);
  // 8 threads with 12 files each make 96 entries, well below the capacity of 200, so the final
  // count can be exact: no entry has to make room for another.
  constexpr int kThreads = 8;
  constexpr int kFiles = 12;
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kFiles; ++i) {
        const std::wstring path = kba_cache_test::CachedPath("t" + std::to_string(t), i);
        // Marks run from 20 to 160 and different ones are at least 10 apart: thread 5 with file 4
        // gets 40 * 1 + 10 * 1 + 20 = 70. JPEG is lossy, so a difference of up to 2 is accepted
        // below, which is still too small to confuse two marks.
        const int mark = 40 * (t % 4) + 10 * (i % 3) + 20;
        const HIMAGE thumbnail = KIMCreateImage(32, 24, 24);
        // Filling the whole image with one value leaves JPEG no edges to blur, which keeps the
        // first byte close to the mark.
        std::memset(KIMGetBits(thumbnail), mark, KIMSizeImage(thumbnail));
        HIMAGE got = 0;
        // The order matters: the bits are read only once Put and Get have both succeeded, so a
        // failed Get never leads to reading from image 0.
        if (Put(path.c_str(), thumbnail, 0) != S_OK || Get(path.c_str(), &got, nullptr) != S_OK ||
            std::abs(KIMGetBits(got)[0] - mark) > 2) {
          ++wrong;
        }
        KIMDeleteImage(got);
        KIMDeleteImage(thumbnail);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  int used = 0;
  manager_->GetCounts(nullptr, &used);
  EXPECT_EQ(used, kThreads * kFiles);
}

// A paint's batch of reads and a worker storing thumbnails meanwhile: each reads back what the
// other wrote. A batch of a closed manager, or one the cache was closed under, holds nothing.
TEST_F(CacheManager, APaintsBatchAndAWorkerReadBackEachOthersThumbnails) {
  EXPECT_EQ(manager_->BeginBatch(), S_FALSE);
  ASSERT_EQ(Open(200), S_OK);
  constexpr int kFiles = 30;
  const auto path = [](const char* name, int i) { return kba_cache_test::CachedPath(name, i); };
  // Yields the mark found for a file, or -1 on a miss. The marks used in this case are 0 to 29 or
  // 9, so -1 cannot be mistaken for one.
  const auto mark = [this](const std::wstring& file) {
    HIMAGE got = 0;
    const int found = Get(file.c_str(), &got, nullptr) == S_OK ? KIMGetBits(got)[0] : -1;
    KIMDeleteImage(got);
    return found;
  };
  const auto put = [this](const std::wstring& file, int value) {
    const HIMAGE thumbnail = kba_cache_test::Thumbnail(value);
    const HRESULT stored = Put(file.c_str(), thumbnail, 0);
    KIMDeleteImage(thumbnail);
    return stored;
  };
  for (int i = 0; i < kFiles; ++i) ASSERT_EQ(put(path("painted", i), i), S_OK);
  std::atomic<bool> stored{false};
  std::atomic<int> wrong{0};
  std::thread worker([&] {
    for (int i = 0; i < kFiles; ++i) wrong += put(path("worker", i), i) != S_OK;
    // Set after the last store, so the paint loop keeps making batches for as long as the worker
    // is writing.
    stored = true;
  });
  int batches = 0;
  // The body runs at least once even if the worker finishes first, so there is always a batch to
  // check.
  do {
    // The batch lasts until the end of the loop body, so the store below happens inside it as well
    // as the reads. At most 30 painted, 30 worker and 30 batched entries exist, 90 of the 200 that
    // fit.
    const KluCacheBatch batch(manager_);
    for (int i = 0; i < kFiles; ++i) wrong += mark(path("painted", i)) != i;
    // Only as many stored as the cache surely holds beside the others: a slow worker makes many batches.
    if (batches < kFiles) wrong += put(path("batched", batches), batches) != S_OK;
    ++batches;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the time between two paints
  } while (!stored);
  worker.join();
  EXPECT_EQ(wrong, 0);
  for (int i = 0; i < kFiles; ++i) EXPECT_EQ(mark(path("worker", i)), i) << i;
  for (int i = 0; i < std::min(batches, kFiles); ++i) EXPECT_EQ(mark(path("batched", i)), i) << i;

  ASSERT_EQ(manager_->BeginBatch(), S_OK);
  EXPECT_EQ(mark(path("painted", 0)), 0);
  // Closing in the middle of a batch is allowed, and the EndBatch that follows still succeeds.
  ASSERT_EQ(manager_->Close(), S_OK);
  ASSERT_EQ(manager_->EndBatch(), S_OK);
  // A second thread reopens and stores because anything the ended batch still held for this thread
  // would get in its way. The join makes the steps sequential, so this thread then reads what the
  // other one wrote.
  std::thread([&] {
    if (Open(200) != S_OK || put(path("after", 0), 9) != S_OK) ++wrong;
  }).join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(mark(path("after", 0)), 9);
  // Entries stored before the Close are still there after reopening.
  EXPECT_EQ(mark(path("worker", 0)), 0);
}

TEST_F(CacheManager, ReopeningKeepsTheFilesCapacityUnlessRecreated) {
  ASSERT_EQ(Open(50), S_OK);
  const HIMAGE thumbnail = kba_cache_test::Thumbnail(1);
  ASSERT_EQ(Put(L"/a.jpg", thumbnail, 0), S_OK);
  // Opening an already open manager needs no Close first. The existing file wins: its capacity
  // stays 50 and the entry survives. With recreate set, the same request gives 80 and an empty
  // cache.
  ASSERT_EQ(Open(80), S_OK);
  int capacity = 0, used = 0;
  ASSERT_EQ(manager_->GetCounts(&capacity, &used), S_OK);
  EXPECT_EQ(capacity, 50);
  EXPECT_EQ(used, 1);
  ASSERT_EQ(Open(80, TRUE), S_OK);
  ASSERT_EQ(manager_->GetCounts(&capacity, &used), S_OK);
  EXPECT_EQ(capacity, 80);
  EXPECT_EQ(used, 0);
  ASSERT_EQ(manager_->Close(), S_OK);
  EXPECT_EQ(manager_->DeleteCacheFile((dir_ / "cache").wstring().c_str()), S_OK);
  EXPECT_FALSE(fs::exists(dir_ / "cache" / "data.kelvo-rawdata-cache"));
  // Deleting a file that is already gone reports this error instead of S_OK.
  EXPECT_EQ(manager_->DeleteCacheFile((dir_ / "cache").wstring().c_str()), KDA_E_CACHE_READ_ONLY);
  KIMDeleteImage(thumbnail);
}

// A folder path longer than the old path limit is used whole, never cut.
TEST_F(CacheManager, LongFolderHoldsItsCacheFile) {
  // The two names add up to more than 300 characters, past MAX_PATH, while each stays within the
  // usual 255-byte limit for a single name. Neither folder exists yet; Open has to create them.
  const fs::path folder = dir_ / std::string(150, 'a') / std::string(150, 'b');
  ASSERT_EQ(manager_->Open(folder.wstring().c_str(), FALSE, 10), S_OK);
  EXPECT_TRUE(fs::exists(folder / "data.kelvo-rawdata-cache"));
  std::vector<wchar_t> got(400);
  ASSERT_EQ(manager_->GetFolder(got.data(), static_cast<int>(got.size())), S_OK);
  EXPECT_EQ(std::wstring(got.data()), folder.wstring() + L"/");
  ASSERT_EQ(manager_->Close(), S_OK);
  EXPECT_EQ(manager_->DeleteCacheFile(folder.wstring().c_str()), S_OK);
  EXPECT_FALSE(fs::exists(folder / "data.kelvo-rawdata-cache"));
}

// Paths longer than the key holds are not cached: cut to the key's length, two files of one
// folder would share an entry and one would be served the other's thumbnail.
TEST_F(CacheManager, PathsTooLongForTheKeyAreNotCached) {
  ASSERT_EQ(Open(), S_OK);
  // The folder alone has 272 characters and the two file names differ only after it, so a key cut
  // inside the folder part would be the same for both.
  const std::wstring folder = L"/" + std::wstring(270, L'f') + L"/";
  const HIMAGE thumbnail = kba_cache_test::Thumbnail(3);
  EXPECT_EQ(Put((folder + L"a.jpg").c_str(), thumbnail, 0), S_FALSE);
  HIMAGE got = 0;
  EXPECT_EQ(Get((folder + L"b.jpg").c_str(), &got, nullptr), S_FALSE);
  EXPECT_EQ(got, 0u);
  int used = -1;
  manager_->GetCounts(nullptr, &used);
  EXPECT_EQ(used, 0);
  KIMDeleteImage(thumbnail);
}

TEST_F(CacheManager, KeyByNameSharesOneEntryAcrossFolders) {
  // The keying is configured before Open, so the cache works with it from the first entry.
  manager_->Configure(false, true, 0, 75);
  ASSERT_EQ(Open(), S_OK);
  const HIMAGE first = kba_cache_test::Thumbnail(1);
  const HIMAGE second = kba_cache_test::Thumbnail(2);
  ASSERT_EQ(Put(L"/one/photo.jpg", first, 0, 10), S_OK);
  // Same name in another folder, so this replaces the first entry. Size 10 then misses, while size
  // 20 finds mark 2 even through the /one path: the folder is ignored but the size still counts.
  ASSERT_EQ(Put(L"/two/photo.jpg", second, 0, 20), S_OK);
  HIMAGE got = 0;
  EXPECT_EQ(Get(L"/one/photo.jpg", &got, nullptr, 10), S_FALSE);
  ASSERT_EQ(Get(L"/one/photo.jpg", &got, nullptr, 20), S_OK);
  EXPECT_EQ(KIMGetBits(got)[0], 2);
  KIMDeleteImage(got);
  KIMDeleteImage(first);
  KIMDeleteImage(second);
}

TEST_F(CacheManager, RemoveNeedsTheFileOnDisk) {
  ASSERT_EQ(Open(), S_OK);
  const fs::path photo = dir_ / "photo.jpg";
  kelvo::test::WriteFileBytes(photo, "0123456789");
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // The real write time is used here, so the case calls the manager directly instead of the
  // helpers with their fixed time.
  ASSERT_TRUE(GetFileAttributesExW(photo.wstring().c_str(), GetFileExInfoStandard, &data));
  const HIMAGE thumbnail = kba_cache_test::Thumbnail(1);
  ASSERT_EQ(manager_->Put(photo.wstring().c_str(), &data.ftLastWriteTime, 10, 0, thumbnail, 0), S_OK);
  fs::remove(photo);
  // Without the file on disk Remove fails and the entry stays, as the Get below shows. A missing
  // entry for an existing file is the milder S_FALSE at the end.
  EXPECT_EQ(manager_->Remove(photo.wstring().c_str()), E_FAIL);
  EXPECT_EQ(manager_->Get(photo.wstring().c_str(), &data.ftLastWriteTime, 10, 0, nullptr, nullptr), S_OK);
  kelvo::test::WriteFileBytes(photo, "0123456789");
  EXPECT_EQ(manager_->Remove(photo.wstring().c_str()), S_OK);  // the name matches, whatever the time
  EXPECT_EQ(manager_->Remove(photo.wstring().c_str()), S_FALSE);
  KIMDeleteImage(thumbnail);
}

TEST_F(CacheManager, RemovingTheMetadataKindKeepsThumbnails) {
  ASSERT_EQ(Open(), S_OK);
  const HIMAGE thumbnail = kba_cache_test::Thumbnail(5);
  const HIMAGE information = Information(L"Quay");
  ASSERT_EQ(Put(L"/both.jpg", thumbnail, information), S_OK);
  ASSERT_EQ(Put(L"/info.jpg", 0, information), S_OK);
  ASSERT_EQ(manager_->RemoveKind(KLU_CACHE_KIND_METADATA), S_OK);
  int used = 0;
  manager_->GetCounts(nullptr, &used);
  // /both.jpg keeps its entry for the thumbnail, while /info.jpg held nothing but metadata and
  // disappears, so two entries become one.
  EXPECT_EQ(used, 1);
  HIMAGE got = 0;
  ASSERT_EQ(Get(L"/both.jpg", &got, nullptr), S_OK);
  EXPECT_EQ(KIMGetBits(got)[0], 5);
  KIMDeleteImage(got);
  KIMDeleteImage(thumbnail);
  KIMDeleteImage(information);
}

}  // namespace
