// SPDX-License-Identifier: GPL-3.0-or-later
// A folder listed ahead of its opening, on real folders: the folder's source takes the listing
// and reports what a fresh listing reports, a change made after the preparation began is
// seen, a tree's listing of folders alone and another folder's listing leave it, and a listing
// nobody takes ends with its thread.
#include "kba/media/prepared_listing.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kba/media/filter_std.h"
#include "kba/media/shell_folder_source.h"
#include "kba/media/shell_path.h"
#include "kba/prepared_listing.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// Records each found entry as a line: its name and the status handed to its path.
class StatusRecorder : public IKluFolderUpdater {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT BeginUpdate(KluUpdateBatch** batch) override {
    *batch = reinterpret_cast<KluUpdateBatch*>(this);
    return S_OK;
  }
  HRESULT EndUpdate(KluUpdateBatch*, uint32_t) override { return S_OK; }
  HRESULT MarkAllRemoved(KluUpdateBatch*, void*, uint32_t) override { return S_OK; }
  HRESULT ItemFound(KluUpdateBatch*, IKluPath* path, void*, uint32_t) override {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    bool inAlbum = false;
    const bool listed = KluShellPathOf(path)->TakeListedAttributes(&data, &inAlbum);
    const uint64_t written = (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    lines.push_back(kp::WideToUtf8(KluShellPathOf(path)->PathString()) + " " + std::to_string(listed) + " " +
                    std::to_string(data.dwFileAttributes) + " " + std::to_string(data.nFileSizeLow) + " " +
                    std::to_string(written) + " " + std::to_string(inAlbum));
    return S_OK;
  }
  HRESULT ItemChanged(KluUpdateBatch*, IKluPath*, void*, uint32_t) override { return S_OK; }
  HRESULT ItemRemoved(KluUpdateBatch*, IKluPath*, IKluPath*, uint32_t) override { return S_OK; }

  std::vector<std::string> lines;
};

// Watches a folder for the close of a read-only opening of the folder itself: the end of a
// listing, which keeps the folder open until its last entry's status is read.
class ListingEnd {
 public:
  explicit ListingEnd(const fs::path& folder) : queue_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(queue_, folder.c_str(), IN_CLOSE_NOWRITE);
  }
  ~ListingEnd() { close(queue_); }
  bool Wait() {
    pollfd ready{queue_, POLLIN, 0};
    return poll(&ready, 1, 10000) == 1;
  }

 private:
  int queue_;
};

// The threads of this process that list a folder ahead.
int ListingThreads() {
  int count = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    count += kelvo::test::ReadFileBytes(task.path() / "comm") == "folder listing\n";
  }
  return count;
}

class PreparedListing : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    Write("b.jpg", "bb");
    Write("a.txt", "a");
    Write(".hidden.jpg", "h");
    fs::create_directory(dir_ / "sub");
    fs::permissions(dir_ / "a.txt", fs::perms::owner_write, fs::perm_options::remove);
  }
  void Write(const std::string& name, const std::string& bytes) { kelvo::test::WriteFileBytes(dir_ / name, bytes); }
  // What the folder's source reports for the folder (its folders alone, as a tree lists them,
  // with `foldersOnly`).
  std::vector<std::string> Listing(const fs::path& folder, bool foldersOnly = false) {
    kp::ComPtr<IKluFolderSource> source;
    EXPECT_EQ(CKluFolderSource_Shell_Sync::Create(context_, Wide(folder), nullptr, source.Put()), S_OK);
    const kp::ComPtr<CKdaFilterStd> folders(new CKdaFilterStd(context_));
    folders->SetImageTypeMask(kFoldersOnly);
    StatusRecorder recorder;
    EXPECT_EQ(source->Enumerate(&recorder, foldersOnly ? folders.Get() : nullptr, 0), S_OK);
    return recorder.lines;
  }
  // Prepares the listing of a location and waits until it is listed.
  void Prepare(const fs::path& location, const fs::path& folder) {
    ListingEnd end(folder);
    KluPrepareFolderListingW(Wide(location).c_str());
    ASSERT_TRUE(end.Wait());
  }
  bool TakeListing(const fs::path& folder) {
    std::vector<KluListedEntry> entries;
    return KluTakePreparedListing(Wide(folder), &entries);
  }

  static constexpr uint32_t kFoldersOnly = 0x01;
  const fs::path dir_ = kelvo::test::MakeTempDir("prepared_listing");
};

TEST_F(PreparedListing, TheSourceTakesAListingThatReportsWhatAFreshOneDoes) {
  const std::vector<std::string> fresh = Listing(dir_);
  ASSERT_EQ(fresh.size(), 4u);
  // A file's location prepares the folder that holds it; a link to the folder the folder itself.
  const fs::path link = kelvo::test::MakeTempDir("prepared_link") / "link";
  fs::create_directory_symlink(dir_, link);
  const struct {
    fs::path location;
    fs::path named;  // the folder as the location names it
  } cases[] = {{dir_ / "b.jpg", dir_}, {link, link}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.location.string());
    Prepare(test.location, dir_);
    EXPECT_EQ(Listing(dir_), fresh);
    EXPECT_FALSE(TakeListing(test.named)) << "the source did not take the prepared listing";
  }
}

TEST_F(PreparedListing, AChangeAfterThePreparationBeganIsSeen) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> change;
  } cases[] = {
      {"created", [](const fs::path& dir) { kelvo::test::WriteFileBytes(dir / "c.jpg", "c"); }},
      {"deleted", [](const fs::path& dir) { fs::remove(dir / "b.jpg"); }},
      {"renamed", [](const fs::path& dir) { fs::rename(dir / "b.jpg", dir / "d.jpg"); }},
      {"rewritten", [](const fs::path& dir) { kelvo::test::WriteFileBytes(dir / "b.jpg", "rewritten"); }},
      {"made read-only", [](const fs::path& dir) { chmod((dir / "b.jpg").c_str(), 0444); }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const fs::path dir = kelvo::test::MakeTempDir("prepared_change");
    kelvo::test::WriteFileBytes(dir / "b.jpg", "bb");
    Prepare(dir, dir);
    test.change(dir);
    const std::vector<std::string> seen = Listing(dir);
    EXPECT_EQ(seen, Listing(dir));
  }
}

TEST_F(PreparedListing, ATreesListingOfFoldersAloneLeavesItForTheListingWithFiles) {
  Prepare(dir_, dir_);
  const std::vector<std::string> folders = Listing(dir_, true);
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].find(kp::WideToUtf8(Wide(dir_ / "sub")) + " "), 0u) << folders[0];
  EXPECT_TRUE(TakeListing(dir_)) << "the listing of folders alone took the prepared listing";
}

TEST_F(PreparedListing, AnotherFolderDoesNotUseTheListing) {
  const fs::path other = kelvo::test::MakeTempDir("prepared_other");
  Write("only-here.jpg", "x");
  kelvo::test::WriteFileBytes(other / "elsewhere.jpg", "y");
  Prepare(dir_, dir_);
  const std::vector<std::string> seen = Listing(other);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].find(kp::WideToUtf8(Wide(other / "elsewhere.jpg")) + " "), 0u) << seen[0];
  // The listing stays for the folder it was made for.
  EXPECT_TRUE(TakeListing(dir_));
}

TEST_F(PreparedListing, AListingNobodyTakesEndsWithItsThreadAndWatch) {
  ListingEnd end(dir_);
  KluStartPreparedListing(Wide(dir_), 1000);
  ASSERT_TRUE(end.Wait());
  ASSERT_EQ(ListingThreads(), 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ListingThreads() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(ListingThreads(), 0);
  EXPECT_FALSE(TakeListing(dir_));
}

}  // namespace
