// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/cache_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kba/kim/crash_points.h"
#include "kba/media/tests/cache_test_support.h"
#include "platform/win/file_handles.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kba_cache_test::CachedPath;
using kba_cache_test::GetThumbnailMark;
using kba_cache_test::Key;
using kba_cache_test::PutThumbnail;
using kba_cache_test::Thumbnail;

constexpr uint64_t kRecordSize = 560;

uint64_t EmptyFileSize(uint64_t capacity) { return 136 + capacity * (4 + kRecordSize) + 1; }

class CacheDriver : public ::testing::Test {
 protected:
  CacheDriver() : path_(dir_ / "data.kelvo-rawdata-cache") {}
  bool Create(uint32_t capacity, bool recreate = false) {
    return driver_.CreateCacheFile(path_.wstring().c_str(), recreate, capacity, CCacheNodeDisk());
  }
  CacheHeader Header() const {
    const std::string bytes = kelvo::test::ReadFileBytes(path_);
    CacheHeader header{};
    if (bytes.size() >= sizeof(header)) std::memcpy(&header, bytes.data(), sizeof(header));
    return header;
  }
  std::vector<int32_t> HashTable() const {
    const std::string bytes = kelvo::test::ReadFileBytes(path_);
    const CacheHeader header = Header();
    std::vector<int32_t> entries(header.capacity);
    std::memcpy(entries.data(), bytes.data() + header.hashOffset, entries.size() * 4);
    return entries;
  }
  // Stores the thumbnails of `count` files of the name, each marked with its number.
  void Fill(const std::string& name, int count) {
    for (int i = 0; i < count; ++i) ASSERT_EQ(PutThumbnail(driver_, CachedPath(name, i), i % 256), S_OK) << i;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("cache_driver");
  const fs::path path_;
  CCacheDriverDisk driver_;
};

TEST_F(CacheDriver, NewFileHasTheFormatsLayoutAndGrowsByItsFirstBlockAnd2MB) {
  ASSERT_TRUE(Create(1000));
  EXPECT_EQ(fs::file_size(path_), EmptyFileSize(1000));
  CacheHeader header = Header();
  EXPECT_EQ(header.magic, kCacheMagic);
  EXPECT_EQ(header.appendPosition, 1u);
  EXPECT_EQ(header.tailSpace, 0u);
  EXPECT_EQ(header.dataBase, EmptyFileSize(1000) - 1);
  EXPECT_EQ(header.nodeType, kCacheNodeDiskType);

  CCacheDataImage image(0, 75);
  CCacheDataExif exif;  // holds nothing: the insert of the two stops
  image.SetImage(Thumbnail(1));
  const CCacheNodeDisk key = Key(L"/a.jpg");
  CCacheDataBase* both[] = {&image, &exif};
  EXPECT_EQ(driver_.WriteNode(&key, both, 2), E_FAIL);
  EXPECT_EQ(Header().failedInserts, 1u);

  ASSERT_EQ(PutThumbnail(driver_, L"/a.jpg", 1), S_OK);
  header = Header();
  const uint64_t block = 32 + 12 + 9 + 16 * 12 * 3;
  EXPECT_EQ(fs::file_size(path_), EmptyFileSize(1000) + block + 0x200000);
  EXPECT_EQ(header.liveBytes, block);
  EXPECT_EQ(header.usedNodes, 1u);
  EXPECT_EQ(GetThumbnailMark(driver_, L"/a.jpg"), 1);
}

TEST_F(CacheDriver, KeysAreExactInSizeTimeAndCase) {
  ASSERT_TRUE(Create(100));
  ASSERT_EQ(PutThumbnail(driver_, L"/Photos/IMG.JPG", 7, 5), S_OK);
  EXPECT_EQ(GetThumbnailMark(driver_, L"/Photos/IMG.JPG", 5), 7);
  EXPECT_EQ(GetThumbnailMark(driver_, L"/Photos/IMG.JPG", 6), -1);  // another size and time
  EXPECT_EQ(GetThumbnailMark(driver_, L"/photos/img.jpg", 5), -1);  // another file on this system
  EXPECT_EQ(Header().misses, 2u);
  EXPECT_EQ(PutThumbnail(driver_, L"/Photos/IMG.JPG", 7, 5), S_FALSE);  // nothing new
  ASSERT_EQ(PutThumbnail(driver_, L"/Photos/IMG.JPG", 9, 6), S_OK);  // the file changed
  EXPECT_EQ(GetThumbnailMark(driver_, L"/Photos/IMG.JPG", 6), 9);
  EXPECT_EQ(GetThumbnailMark(driver_, L"/Photos/IMG.JPG", 5), -1);
  const CacheHeader header = Header();
  EXPECT_EQ(header.usedNodes, 1u);
  EXPECT_EQ(header.deletes, 1u);
  EXPECT_GT(header.freedBytes, 0u);
}

TEST_F(CacheDriver, ReadLoadsTheKindsTheNodeHolds) {
  ASSERT_TRUE(Create(100));
  ASSERT_EQ(PutThumbnail(driver_, L"/a.jpg", 3), S_OK);
  CCacheDataImage image(0, 75);
  CCacheDataExif exif;
  const CCacheNodeDisk key = Key(L"/a.jpg");
  CCacheDataBase* both[] = {&image, &exif};
  EXPECT_EQ(driver_.ReadNode(&key, both, 2), S_OK);
  EXPECT_TRUE(image.HasData());
  EXPECT_FALSE(exif.HasData());
  bool exists = false, hasImage = false, hasExif = true;
  EXPECT_EQ(driver_.QueryNode(&key, &exists, &hasImage, &hasExif), S_OK);
  EXPECT_TRUE(exists && hasImage && !hasExif);
  EXPECT_EQ(driver_.QueryNode(&key, nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(Header().hits, 1u);
}

TEST_F(CacheDriver, FullTableEvictsTheTenthWithTheOldestStamps) {
  ASSERT_TRUE(Create(100));
  Fill("f", 100);
  // Reading the first 50 again makes them the newest; 50 to 59 are then the oldest.
  for (int i = 0; i < 50; ++i) ASSERT_EQ(GetThumbnailMark(driver_, CachedPath("f", i)), i);
  ASSERT_EQ(PutThumbnail(driver_, L"/new.jpg", 1), S_OK);
  EXPECT_EQ(Header().usedNodes, 91u);
  for (int i = 0; i < 100; ++i) {
    const bool evicted = i >= 50 && i < 60;
    EXPECT_EQ(GetThumbnailMark(driver_, CachedPath("f", i)) == -1, evicted) << i;
  }
}

// A header whose used-node count the hash table contradicts: the next insert sets it right
// instead of counting past the capacity, and what it stores reads back.
TEST_F(CacheDriver, UsedCountFollowsTheTableOnInsert) {
  ASSERT_TRUE(Create(10));
  Fill("u", 3);
  CacheHeader header = Header();
  header.usedNodes = 10;
  std::string bytes = kelvo::test::ReadFileBytes(path_);
  std::memcpy(bytes.data(), &header, sizeof(header));
  kelvo::test::WriteFileBytes(path_, bytes);

  ASSERT_EQ(PutThumbnail(driver_, L"/new.jpg", 8), S_OK);
  EXPECT_EQ(GetThumbnailMark(driver_, L"/new.jpg"), 8);
  EXPECT_EQ(Header().usedNodes, 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GetThumbnailMark(driver_, CachedPath("u", i)), i) << i;
}

TEST_F(CacheDriver, RemovingAKindDropsNodesThatHeldOnlyIt) {
  ASSERT_TRUE(Create(100));
  Fill("k", 3);
  EXPECT_EQ(driver_.RemoveKind(kCacheKindExif), S_FALSE);
  EXPECT_EQ(driver_.RemoveKind(kCacheKindImage), S_OK);
  EXPECT_EQ(Header().usedNodes, 0u);
  EXPECT_EQ(Header().liveBytes, 0u);
  EXPECT_EQ(GetThumbnailMark(driver_, CachedPath("k", 1)), -1);
}

TEST_F(CacheDriver, ForeignOrDamagedFilesAreReplaced) {
  struct Case {
    const char* what;
    size_t offset;
    uint64_t value;
    size_t width;
  };
  for (const Case c : {Case{"version", 8, 2, 4}, Case{"magic", 4, 1, 4}, Case{"header size", 0, 140, 4},
                       Case{"capacity", 88, 5000, 4}, Case{"append position", 64, 0x7FFFFFFF, 8},
                       // past the end once the data base is added: the sum wraps round
                       Case{"wrapping append position", 64, ~uint64_t{0}, 8}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Create(100, true));
    ASSERT_EQ(PutThumbnail(driver_, L"/a.jpg", 1), S_OK);
    driver_.CloseCacheFile();
    std::string bytes = kelvo::test::ReadFileBytes(path_);
    std::memcpy(bytes.data() + c.offset, &c.value, c.width);
    kelvo::test::WriteFileBytes(path_, bytes);
    EXPECT_FALSE(driver_.OpenCacheFile(path_.wstring().c_str(), CCacheNodeDisk()));
    ASSERT_TRUE(Create(100));
    EXPECT_EQ(fs::file_size(path_), EmptyFileSize(100));
    EXPECT_EQ(GetThumbnailMark(driver_, L"/a.jpg"), -1);
  }
}

TEST_F(CacheDriver, DamagedChainIsAMissAndLeavesTheNode) {
  ASSERT_TRUE(Create(10));
  ASSERT_EQ(PutThumbnail(driver_, L"/a.jpg", 1), S_OK);
  ASSERT_EQ(PutThumbnail(driver_, L"/b.jpg", 2), S_OK);
  const CacheHeader header = Header();
  std::string bytes = kelvo::test::ReadFileBytes(path_);
  const uint64_t huge = 1ull << 40;
  std::memcpy(bytes.data() + header.dataBase + 1, &huge, 8);  // the first block's size
  kelvo::test::WriteFileBytes(path_, bytes);
  EXPECT_EQ(GetThumbnailMark(driver_, L"/a.jpg"), -1);
  EXPECT_EQ(GetThumbnailMark(driver_, L"/b.jpg"), 2);
  EXPECT_EQ(Header().usedNodes, 1u);
}

TEST_F(CacheDriver, CompactionPacksLiveNodesToTheFront) {
  ASSERT_TRUE(Create(10));
  Fill("c", 10);
  for (int i = 0; i < 10; i += 2) {
    const CCacheNodeDisk key = Key(CachedPath("c", i));
    ASSERT_EQ(driver_.DeleteNode(&key), S_OK);
  }
  const uint64_t live = Header().liveBytes;
  ASSERT_EQ(driver_.Compact(true), S_OK);
  const CacheHeader header = Header();
  EXPECT_EQ(header.liveBytes, live);
  EXPECT_EQ(header.freedBytes, 0u);
  EXPECT_EQ(header.freedHead, 0u);
  EXPECT_EQ(header.tailSpace, 0x200000u);
  EXPECT_EQ(header.appendPosition, 1 + live);
  EXPECT_EQ(header.compactions, 1u);
  const std::vector<int32_t> entries = HashTable();
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i] >= 0, i < 5) << i;
  for (int i = 1; i < 10; i += 2) EXPECT_EQ(GetThumbnailMark(driver_, CachedPath("c", i)), i);
  EXPECT_EQ(fs::file_size(path_), EmptyFileSize(10) + live + 0x200000);
  for (const auto& entry : fs::directory_iterator(dir_)) EXPECT_EQ(entry.path(), path_);
}

// A damaged header that counts far more live bytes than the data area holds: the rebuilt
// file is sized by what is there, not by the count.
TEST_F(CacheDriver, CompactionSizesTheFileByTheDataThere) {
  ASSERT_TRUE(Create(10));
  Fill("c", 4);
  CacheHeader header = Header();
  header.liveBytes = uint64_t{1} << 40;
  std::string bytes = kelvo::test::ReadFileBytes(path_);
  std::memcpy(bytes.data(), &header, sizeof(header));
  kelvo::test::WriteFileBytes(path_, bytes);

  ASSERT_EQ(driver_.Compact(true), S_OK);
  const uint64_t live = Header().liveBytes;
  EXPECT_EQ(live, header.appendPosition - 1);
  EXPECT_EQ(Header().tailSpace, 0x200000u);
  EXPECT_EQ(fs::file_size(path_), EmptyFileSize(10) + live + 0x200000);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GetThumbnailMark(driver_, CachedPath("c", i)), i) << i;
}

TEST_F(CacheDriver, ClosingCompactsOnlyAWastefulHalfFullTable) {
  struct Case {
    int filled, deleted;
    bool compacts;
  };
  for (const Case c : {Case{4, 4, false}, Case{8, 2, false}, Case{10, 10, true}}) {
    SCOPED_TRACE(c.filled);
    ASSERT_TRUE(Create(10, true));
    Fill("h", c.filled);
    for (int i = 0; i < c.deleted; ++i) {
      // A changed file replaces its node: the table stays as full, the old blocks are freed.
      ASSERT_EQ(PutThumbnail(driver_, CachedPath("h", i), i, 2), S_OK);
      ASSERT_EQ(PutThumbnail(driver_, CachedPath("h", i), i, 3), S_OK);
    }
    driver_.CloseCacheFile();
    EXPECT_EQ(Header().compactions, c.compacts ? 1u : 0u);
  }
}

TEST_F(CacheDriver, ResizeKeepsTheNewestAndRefusesTheSameCapacity) {
  ASSERT_TRUE(Create(1000));
  Fill("r", 500);
  const std::string before = kelvo::test::ReadFileBytes(path_);
  EXPECT_EQ(driver_.Resize(1000), S_FALSE);
  EXPECT_EQ(kelvo::test::ReadFileBytes(path_), before);
  for (int i = 450; i < 500; ++i) ASSERT_EQ(GetThumbnailMark(driver_, CachedPath("r", i)), i % 256);
  ASSERT_EQ(driver_.Resize(100), S_OK);
  int32_t capacity = 0, used = 0;
  ASSERT_EQ(driver_.GetCounts(&capacity, &used), S_OK);
  EXPECT_EQ(capacity, 100);
  EXPECT_LE(used, 100);
  EXPECT_EQ(fs::file_size(path_), EmptyFileSize(100) + Header().liveBytes + 0x200000);
  for (int i = 450; i < 500; ++i) EXPECT_EQ(GetThumbnailMark(driver_, CachedPath("r", i)), i % 256) << i;
  EXPECT_EQ(GetThumbnailMark(driver_, CachedPath("r", 0)), -1);
  ASSERT_EQ(PutThumbnail(driver_, L"/after.jpg", 4), S_OK);
  EXPECT_EQ(GetThumbnailMark(driver_, L"/after.jpg"), 4);
}

TEST_F(CacheDriver, ReadOnlyFileServesReadsAndRefusesWrites) {
  ASSERT_TRUE(Create(10));
  ASSERT_EQ(PutThumbnail(driver_, L"/a.jpg", 1), S_OK);
  driver_.CloseCacheFile();
  // Another open of the suite reads the file and denies writers.
  const HANDLE reader = CreateFileW(path_.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(Create(10));
  EXPECT_EQ(driver_.IsWritable(), 0);
  EXPECT_EQ(GetThumbnailMark(driver_, L"/a.jpg"), 1);
  EXPECT_EQ(PutThumbnail(driver_, L"/b.jpg", 2), KDA_E_CACHE_READ_ONLY);
  EXPECT_EQ(driver_.Resize(20), KDA_E_CACHE_READ_ONLY);
  const CCacheNodeDisk key = Key(L"/a.jpg");
  EXPECT_EQ(driver_.DeleteNode(&key), KDA_E_CACHE_READ_ONLY);
  EXPECT_EQ(driver_.Compact(true), S_FALSE);
  CloseHandle(reader);
}

TEST_F(CacheDriver, ClosedDriverAndBadKeysAreRefused) {
  const CCacheNodeDisk key = Key(L"/a.jpg");
  const CCacheNodeDisk empty;
  CCacheDataImage image(0, 75);
  CCacheDataBase* objects[] = {&image};
  EXPECT_EQ(driver_.ReadNode(&key, objects, 1), E_UNEXPECTED);
  EXPECT_EQ(driver_.IsWritable(), E_UNEXPECTED);
  ASSERT_TRUE(Create(10));
  EXPECT_EQ(driver_.ReadNode(&empty, objects, 1), E_INVALIDARG);
  EXPECT_EQ(driver_.WriteNode(&key, objects, 0), E_INVALIDARG);
  EXPECT_EQ(driver_.WriteNode(&key, nullptr, 1), E_INVALIDARG);
}

// The writer program stores `count` thumbnails of its own names.
kelvo::test::RunResult RunWriter(const fs::path& cache, const std::string& name, int count,
                                 const std::map<std::string, std::string>& env = {}) {
  return kelvo::test::RunProgram(kelvo::test::TestBinDir() / "kba_cache_writer",
                                 {cache.string(), name, std::to_string(count)}, env);
}

TEST_F(CacheDriver, TwoProcessesWriteOneFileAtOnce) {
  constexpr int kCount = 200;
  ASSERT_TRUE(Create(1000));
  int exits[2] = {-1, -1};
  const char* names[2] = {"first", "second"};
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) threads.emplace_back([&, i] { exits[i] = RunWriter(path_, names[i], kCount).exit_code; });
  for (std::thread& thread : threads) thread.join();
  ASSERT_EQ(exits[0], 0);
  ASSERT_EQ(exits[1], 0);
  EXPECT_EQ(Header().usedNodes, 2u * kCount);
  for (const char* name : names) {
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(GetThumbnailMark(driver_, CachedPath(name, i)), i % 256) << name << i;
  }
}

// Reads batched on one open, as a paint's checks are, while another process writes: each side
// reads back what the other wrote, and the hits the batches gathered all reach the header.
TEST_F(CacheDriver, BatchedReadsAndAnotherProcessWritingReadBackEachOthersEntries) {
  constexpr int kTheirs = 200;
  constexpr int kMine = 20;
  ASSERT_TRUE(Create(1000));
  Fill("mine", kMine);
  std::atomic<bool> written{false};
  int exit = -1;
  std::thread writer([&] {
    exit = RunWriter(path_, "theirs", kTheirs).exit_code;
    written = true;
  });
  uint32_t hits = Header().hits;
  int batches = 0;
  do {
    ASSERT_TRUE(driver_.BeginBatch());
    for (int i = 0; i < kMine; ++i) ASSERT_EQ(GetThumbnailMark(driver_, CachedPath("mine", i)), i) << i;
    ASSERT_EQ(PutThumbnail(driver_, CachedPath("batched", batches), batches % 256), S_OK);
    driver_.EndBatch();
    hits += kMine;
    ++batches;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the time between two paints
  } while (!written);
  writer.join();
  ASSERT_EQ(exit, 0);
  EXPECT_EQ(Header().hits, hits);
  for (int i = 0; i < kTheirs; ++i) ASSERT_EQ(GetThumbnailMark(driver_, CachedPath("theirs", i)), i % 256) << i;
  for (int i = 0; i < batches; ++i) ASSERT_EQ(GetThumbnailMark(driver_, CachedPath("batched", i)), i % 256) << i;
}

// A batch holds its hit and miss counts until the outer end; closing ends the batch, so another
// process can take the file at once.
TEST_F(CacheDriver, ABatchGathersItsCountsUntilItsEndAndClosingEndsIt) {
  EXPECT_FALSE(driver_.BeginBatch());
  ASSERT_TRUE(Create(100));
  ASSERT_EQ(PutThumbnail(driver_, L"/a.jpg", 3), S_OK);
  const CacheHeader before = Header();
  ASSERT_TRUE(driver_.BeginBatch());
  ASSERT_TRUE(driver_.BeginBatch());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GetThumbnailMark(driver_, L"/a.jpg"), 3);
  EXPECT_EQ(GetThumbnailMark(driver_, L"/missing.jpg"), -1);
  driver_.EndBatch();
  EXPECT_EQ(Header().hits, before.hits);
  EXPECT_EQ(Header().misses, before.misses);
  driver_.EndBatch();
  EXPECT_EQ(Header().hits, before.hits + 3);
  EXPECT_EQ(Header().misses, before.misses + 1);

  ASSERT_TRUE(driver_.BeginBatch());
  driver_.CloseCacheFile();
  driver_.EndBatch();
  ASSERT_EQ(RunWriter(path_, "after", 5).exit_code, 0);
  ASSERT_TRUE(driver_.OpenCacheFile(path_.wstring().c_str(), CCacheNodeDisk()));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GetThumbnailMark(driver_, CachedPath("after", i)), i) << i;
  EXPECT_EQ(GetThumbnailMark(driver_, L"/a.jpg"), 3);
}

class KilledCacheWriter : public CacheDriver, public ::testing::WithParamInterface<const char*> {};

TEST_P(KilledCacheWriter, LeavesAFileTheNextOpenAccepts) {
  ASSERT_TRUE(Create(1000));
  Fill("kept", 20);
  driver_.CloseCacheFile();
  const std::string step = GetParam();
  const bool compaction = step == kCacheStepCompaction;
  const auto run = RunWriter(path_, compaction ? "compact" : "killed", 5, {{kKimCrashAtVariable, step}});
  ASSERT_EQ(run.exit_code, 128 + SIGKILL) << run.err;
  ASSERT_TRUE(driver_.OpenCacheFile(path_.wstring().c_str(), CCacheNodeDisk()));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(GetThumbnailMark(driver_, CachedPath("kept", i)), i) << i;
  EXPECT_EQ(GetThumbnailMark(driver_, CachedPath("killed", 0)), -1);
  // The file goes on taking entries, and none of the killed writer's space is reused wrongly.
  Fill("later", 30);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(GetThumbnailMark(driver_, CachedPath("later", i)), i) << i;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(GetThumbnailMark(driver_, CachedPath("kept", i)), i) << i;
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledCacheWriter,
                         ::testing::Values(kCacheStepBlock, kCacheStepNode, kCacheStepHeader, kCacheStepCompaction),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// A writer killed while it removes a kind leaves each node's chain to its own blocks: none
// runs on into the freed blocks of a deleted file, whose data would be served as its own.
TEST_F(CacheDriver, KilledKindRemovalServesNoOtherFilesData) {
  ASSERT_TRUE(Create(100));
  const auto store = [&](const wchar_t* path, const std::string& mark) {
    const std::string thumbnail = mark + " thumbnail";
    const std::string metadata = mark + " metadata";
    CCacheDataPayload thumbnailData(kCacheKindImage, std::vector<BYTE>(thumbnail.begin(), thumbnail.end()));
    CCacheDataPayload metadataData(kCacheKindExif, std::vector<BYTE>(metadata.begin(), metadata.end()));
    const CCacheNodeDisk key = Key(path);
    CCacheDataBase* objects[] = {&thumbnailData, &metadataData};
    return driver_.WriteNode(&key, objects, 2);
  };
  ASSERT_EQ(store(L"/gone.jpg", "gone"), S_OK);
  const CCacheNodeDisk gone = Key(L"/gone.jpg");
  ASSERT_EQ(driver_.DeleteNode(&gone), S_OK);
  ASSERT_EQ(store(L"/kept.jpg", "kept"), S_OK);
  driver_.CloseCacheFile();

  const auto run = RunWriter(path_, "drop-thumbnails", 0, {{kKimCrashAtVariable, kCacheStepKind}});
  ASSERT_EQ(run.exit_code, 128 + SIGKILL) << run.err;
  ASSERT_TRUE(driver_.OpenCacheFile(path_.wstring().c_str(), CCacheNodeDisk()));
  CCacheDataPayload metadata(kCacheKindExif);
  const CCacheNodeDisk kept = Key(L"/kept.jpg");
  CCacheDataBase* objects[] = {&metadata};
  ASSERT_EQ(driver_.ReadNode(&kept, objects, 1), S_OK);
  EXPECT_EQ(std::string(metadata.Bytes().begin(), metadata.Bytes().end()), "kept metadata");
}

TEST(CacheNameHash, FollowsTheFormatAndKeepsCase) {
  EXPECT_EQ(KdaCacheNameHash(u""), kCacheNoHash);
  // 'A' + ('B' << 8) + ('C' << 16) + ('D' << 24), then 'E' again at shift 0.
  EXPECT_EQ(KdaCacheNameHash(u"ABCDE"), ((0x41u + (0x42u << 8) + (0x43u << 16) + (0x44u << 24)) + 0x45u) & 0x7FFFFFFF);
  EXPECT_EQ(KdaCacheNameHash(u"\u0102"), 0x01u + 0x02u);
  EXPECT_NE(KdaCacheNameHash(u"a.jpg"), KdaCacheNameHash(u"A.jpg"));
}

TEST(CacheNodeDisk, KeyByNameAndIgnoredTimes) {
  const FILETIME time{5, 6};
  const CCacheNodeDisk byName(L"/one/two/photo.jpg", &time, 10, true, true);
  const auto* record = static_cast<const CacheDiskKeyRecord*>(byName.GetRecord());
  EXPECT_EQ(std::u16string(record->name), u"photo.jpg");
  EXPECT_EQ(record->lastWrite.dwLowDateTime, 0u);
  EXPECT_EQ(byName.GetFullPath(), L"");
  const CCacheNodeDisk full(std::wstring(259, L'x').c_str(), &time, 10, false, false);
  EXPECT_EQ(std::u16string(static_cast<const CacheDiskKeyRecord*>(full.GetRecord())->name).size(), 259u);
  EXPECT_FALSE(CCacheNodeDisk(std::wstring(260, L'x').c_str(), &time, 10, false, false).IsValid());
  bool sameVersion = true;
  const CCacheNodeDisk other(L"photo.jpg", &time, 11, true, true);
  EXPECT_TRUE(other.Match(record, sizeof(*record), false, &sameVersion));
  EXPECT_FALSE(sameVersion);
  EXPECT_FALSE(other.Match(record, sizeof(*record), true, nullptr));
  EXPECT_FALSE(other.Match(record, 100, false, nullptr));
}

}  // namespace
