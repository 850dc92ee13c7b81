// SPDX-License-Identifier: GPL-3.0-or-later
// A folder listed ahead of its opening, on real folders: the folder's source takes the listing
// and reports what a fresh listing reports, a change made after the preparation began is
// seen, a tree's listing of folders alone and another folder's listing leave it, the listing
// answers a tree's questions before it is taken and after until its folder changes, the items
// made from its entries are the items a fresh path makes, and a listing nobody takes ends with
// its thread.
#include "kba/media/prepared_listing.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kba/kim_settings.h"
#include "kba/media/filter_std.h"
#include "kba/media/media_context.h"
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

// Watches a folder itself for events of one kind: IN_CLOSE_NOWRITE for the end of a listing,
// which keeps the folder open until its last entry's status is read, or IN_ACCESS for a read of
// its entries, which a listing makes and an opening or a status read does not.
class FolderWatch {
 public:
  FolderWatch(const fs::path& folder, uint32_t events) : queue_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(queue_, folder.c_str(), events);
  }
  ~FolderWatch() { close(queue_); }
  // Waits for the first event.
  bool Wait() {
    pollfd ready{queue_, POLLIN, 0};
    return poll(&ready, 1, 10000) == 1;
  }
  // Waits for `count` events of the kind among the others the watch takes, which keep two
  // events of the kind apart (the queue makes two events in a row one).
  bool WaitFor(uint32_t kind, int count) {
    alignas(inotify_event) char events[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    while (count > 0 && Wait()) {
      const ssize_t got = read(queue_, events, sizeof events);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        count -= (event->mask & kind) != 0;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return count <= 0;
  }
  // Whether an event came since the watch began or was last asked.
  bool Seen() {
    alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
    bool seen = false;
    while (read(queue_, event, sizeof event) > 0) seen = true;
    return seen;
  }

 private:
  int queue_;
};

// What an item tells of itself, as one line.
std::string Described(IKdaItem* item) {
  int32_t kind = 0;
  uint32_t flags = 0;
  wchar_t name[MAX_PATH] = {}, file[MAX_PATH] = {}, target[MAX_PATH] = {};
  BOOL isFile = FALSE;
  uint32_t low = 0, high = 0;
  FILETIME date{}, modified{};
  int32_t medium = 0;
  item->GetKind(&kind);
  item->TestFlags(0xFFFFFFFF, &flags);
  item->GetDisplayName(name, MAX_PATH);
  item->GetFilePath(file, MAX_PATH);
  item->GetTargetPath(target, MAX_PATH, &isFile);
  item->GetFileSize(&low, &high);
  item->GetFileTimes(&date, &modified);
  item->GetDriveType(&medium);
  return std::to_string(kind) + " " + std::to_string(flags) + " " + kp::WideToUtf8(name) + " " + kp::WideToUtf8(file) +
         " " + kp::WideToUtf8(target) + " " + std::to_string(isFile) + " " + std::to_string(low) + " " +
         std::to_string(high) + " " + std::to_string(date.dwLowDateTime) + " " + std::to_string(modified.dwLowDateTime) +
         " " + std::to_string(medium);
}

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
  // Prepares the listing of a location and waits until it is listed: its sub-folders, then all
  // its entries, each closing the folder when done.
  void Prepare(const fs::path& location, const fs::path& folder) {
    FolderWatch end(folder, IN_OPEN | IN_CLOSE_NOWRITE);
    KluPrepareFolderListingW(Wide(location).c_str());
    ASSERT_TRUE(end.WaitFor(IN_CLOSE_NOWRITE, 2));
  }
  // Whether the folder's item shows a sub-folder, as a tree asks for its children button.
  uint32_t HasSubfolders(const fs::path& folder) {
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context_, Wide(folder).c_str(), KDA_ITEM_OPTIONS_FOLDER));
    uint32_t flags = 0;
    EXPECT_EQ(item->TestFlags(KDA_ITEM_HAS_SUBFOLDERS, &flags), S_OK);
    return flags;
  }
  // The references held on the test's context.
  uint32_t ContextReferences() {
    KdaContextAddRef(context_);
    return KdaContextRelease(context_);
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

// Before the listing with files takes the prepared listing, a tree's listing of folders alone and
// its question for sub-folders are answered from it, as a fresh read answers them, without
// reading the folder's entries again, and leave it for the listing with files.
TEST_F(PreparedListing, ATreesListingOfFoldersAloneLeavesItForTheListingWithFiles) {
  const fs::path photos = kelvo::test::MakeTempDir("prepared_photos");
  kelvo::test::WriteFileBytes(photos / "p.jpg", "p");
  for (const fs::path& folder : {dir_, photos}) {
    SCOPED_TRACE(folder.string());
    const std::vector<std::string> fresh = Listing(folder, true);
    const uint32_t freshHas = HasSubfolders(folder);
    Prepare(folder, folder);
    FolderWatch reads(folder, IN_ACCESS);
    EXPECT_EQ(Listing(folder, true), fresh);
    EXPECT_EQ(HasSubfolders(folder), freshHas);
    EXPECT_FALSE(reads.Seen()) << "the folder's entries were read again";
    EXPECT_TRUE(TakeListing(folder)) << "the listing of folders alone took the prepared listing";
  }
  ASSERT_EQ(Listing(dir_, true).size(), 1u);
  EXPECT_EQ(Listing(dir_, true)[0].find(kp::WideToUtf8(Wide(dir_ / "sub")) + " "), 0u);
}

// Once the listing with files took the prepared listing, a tree's listing of folders alone and
// its question for sub-folders are answered from it, as a fresh read answers them, without
// reading the folder's entries again: the hidden sub-folders and the links to folders count.
TEST_F(PreparedListing, ATakenListingAnswersATreeWithoutAnotherRead) {
  fs::create_directory(dir_ / ".hidden-sub");
  fs::create_directory_symlink(kelvo::test::MakeTempDir("prepared_target"), dir_ / "link-sub");
  const fs::path photos = kelvo::test::MakeTempDir("prepared_photos");
  const fs::path linked = kelvo::test::MakeTempDir("prepared_linked");
  for (const fs::path& folder : {photos, linked}) kelvo::test::WriteFileBytes(folder / "p.jpg", "p");
  const fs::path link = kelvo::test::MakeTempDir("prepared_link") / "photos";
  fs::create_directory_symlink(linked, link);
  const struct {
    fs::path folder;
    fs::path asked;  // the folder as the tree's item names it
    size_t folders;
  } cases[] = {{dir_, dir_, 3}, {photos, photos, 0}, {linked, link, 0}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.asked.string());
    const std::vector<std::string> fresh = Listing(test.folder, true);
    ASSERT_EQ(fresh.size(), test.folders);
    const uint32_t freshHas = HasSubfolders(test.asked);
    Prepare(test.folder, test.folder);
    Listing(test.folder);
    FolderWatch reads(test.folder, IN_ACCESS);
    EXPECT_EQ(Listing(test.folder, true), fresh);
    EXPECT_EQ(HasSubfolders(test.asked), freshHas);
    EXPECT_FALSE(reads.Seen()) << "the folder's entries were read again";
  }
}

// A change in the folder after the listing was taken ends its answers: the tree reads again.
TEST_F(PreparedListing, AChangeAfterTheListingWasTakenIsSeenByTheTree) {
  const fs::path photos = kelvo::test::MakeTempDir("prepared_photos");
  kelvo::test::WriteFileBytes(photos / "p.jpg", "p");
  Prepare(photos, photos);
  Listing(photos);
  ASSERT_EQ(HasSubfolders(photos), 0u);
  fs::create_directory(photos / "new");
  EXPECT_EQ(HasSubfolders(photos), KDA_ITEM_HAS_SUBFOLDERS);
  EXPECT_EQ(Listing(photos, true).size(), 1u);
  fs::remove(photos / "new");
  EXPECT_EQ(Listing(photos, true).size(), 0u) << "a change once seen stays seen";
}

// The listing makes its entries' item objects ahead, with what the listing tells of its plain
// files; the items made from them, with the listed status as the folder's source hands it on,
// are those of fresh paths under the XMP option as it is when they are made (the start sets it
// while the listing runs), and hold the context.
TEST_F(PreparedListing, ItemsMadeFromTheListingAreThoseOfFreshPaths) {
  Write("x.NEF", "raw");
  Write("y.xmp", "side");
  Write("plain", "p");
  fs::create_symlink(dir_ / "b.jpg", dir_ / "link.jpg");
  const int readFromXmp = KimGetReadFromAdobeXMP();
  for (const int option : {0, 1}) {
    SCOPED_TRACE(option);
    KimSetReadFromAdobeXMP(1 - option);
    Prepare(dir_, dir_);
    std::vector<KluListedEntry> entries;
    ASSERT_TRUE(KluTakePreparedListing(Wide(dir_), &entries));
    ASSERT_EQ(entries.size(), 8u);
    KimSetReadFromAdobeXMP(option);
    for (const KluListedEntry& entry : entries) {
      CKluPath_Shell* listed = KluShellPathOf(entry.path.Get());
      SCOPED_TRACE(kp::WideToUtf8(listed->PathString()));
      listed->SetListedAttributes(entry.data, false);
      const uint32_t references = ContextReferences();
      kp::ComPtr<IKdaItem> item;
      ASSERT_EQ(listed->CreateItem(context_, item.Put(), KDA_ITEM_OPTIONS_FOLDER, nullptr), S_OK);
      EXPECT_EQ(ContextReferences(), references + 1) << "the item holds no reference on the context";
      kp::ComPtr<IKluPath> fresh;
      ASSERT_EQ(KluCreateShellPathFromPath(listed->PathString().c_str(), fresh.Put()), S_OK);
      kp::ComPtr<IKdaItem> freshItem;
      ASSERT_EQ(fresh->CreateItem(context_, freshItem.Put(), KDA_ITEM_OPTIONS_FOLDER, nullptr), S_OK);
      EXPECT_EQ(Described(item.Get()), Described(freshItem.Get()));
    }
  }
  KimSetReadFromAdobeXMP(readFromXmp);
}

// A path handed another status than its entry was listed with (its file changed since) makes
// its item from that status, not from the record made ahead.
TEST_F(PreparedListing, AnItemTakesTheStatusItsPathIsHanded) {
  Prepare(dir_, dir_);
  std::vector<KluListedEntry> entries;
  ASSERT_TRUE(KluTakePreparedListing(Wide(dir_), &entries));
  const auto photo = std::find_if(entries.begin(), entries.end(), [&](const KluListedEntry& entry) {
    return KluShellPathOf(entry.path.Get())->PathString() == Wide(dir_ / "b.jpg");
  });
  ASSERT_NE(photo, entries.end());
  WIN32_FILE_ATTRIBUTE_DATA changed = photo->data;
  changed.nFileSizeLow = 12345;
  changed.ftLastWriteTime.dwLowDateTime += 1;
  KluShellPathOf(photo->path.Get())->SetListedAttributes(changed, false);
  kp::ComPtr<IKdaItem> item;
  ASSERT_EQ(photo->path->CreateItem(context_, item.Put(), KDA_ITEM_OPTIONS_FOLDER, nullptr), S_OK);
  uint32_t low = 0, high = 0;
  item->GetFileSize(&low, &high);
  EXPECT_EQ(low, 12345u);
  FILETIME date{}, modified{};
  item->GetFileTimes(&date, &modified);
  EXPECT_EQ(modified.dwLowDateTime, changed.ftLastWriteTime.dwLowDateTime);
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
  FolderWatch end(dir_, IN_CLOSE_NOWRITE);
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
