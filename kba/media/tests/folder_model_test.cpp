// SPDX-License-Identifier: GPL-3.0-or-later
// The folder model end to end on a real folder, through the flat folder functions: opened by
// path, listed, filtered, sorted and selected; thumbnails of visible items arrive through the
// media worker and come back from the disk cache; changes another process makes arrive.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kba/album.h"
#include "kba/cache_manager.h"
#include "kba/folder_api.h"
#include "kba/folder_items.h"
#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_saving.h"
#include "kba/media/media_context.h"
#include "kba/media/media_worker.h"
#include "kba/media/notify.h"
#include "kba/media/tests/journal_listener.h"
#include "kba/media/virtual_folder.h"
#include "kba/media_events.h"
#include "kba/runtime/cross_thread_calls.h"
#include "kba/thread_calls.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kFilesOnly = 0x3E;
constexpr int32_t kSortByName = 2;
constexpr int32_t kSortBySize = 3;
constexpr int32_t kSortByModified = -6;  // newest first

void SavePicture(const fs::path& path, int width, int height) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  const tagKbaFormatInfo settings{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
  ASSERT_TRUE(KimSaveImageToFileW(kp::Utf8ToWide(path.string()).c_str(), image, &settings, nullptr, nullptr,
                                  nullptr));
  KIMDeleteImage(image);
}

std::string NameOf(IKdaFolder* folder, KDAITEM node) {
  kp::ComPtr<IKdaItem> item;
  if (!node || FAILED(folder->GetItem(node, item.Put(), 5))) return "?";
  wchar_t name[MAX_PATH] = {};
  item->GetDisplayName(name, MAX_PATH);
  return kp::WideToUtf8(name);
}

// The events of the folder as "code name" lines.
struct Events {
  std::vector<std::string> lines;
  static HRESULT Callback(void* user, tagKdaContext*, int32_t code, KdaOperation*, void* data) {
    std::string line = std::to_string(code);
    if (code >= KDA_FOLDER_ITEM_ADDED && code <= KDA_FOLDER_THUMBNAIL) {
      const auto* change = static_cast<KdaFolderItemChange*>(data);
      line += " " + NameOf(change->folder, change->item);
    }
    static_cast<Events*>(user)->lines.push_back(line);
    return S_OK;
  }
};

class FolderModel : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    sink_ = KdaNotifyCreateFromCallback(context_, &Events::Callback, &events_);
  }
  void TearDown() override {
    KdaFolderClose(folder_);
    KdaNotifyClose(sink_);
    StartedMedia::TearDown();
    fs::remove(kelvo::test::JournalPath());
    fs::remove_all(dir_);
    fs::remove_all(cache_);
  }
  IKdaFolder* Object() {
    kp::ComPtr<IKdaFolder> object;
    folder_->QueryInterface(IID_IKdaFolder, object.PutVoid());
    return object.Get();  // the handle holds it
  }
  std::vector<std::string> Names(int32_t list = KDA_LIST_ITEMS) {
    std::vector<std::string> names;
    kp::ComPtr<IKdaFolderEnum> walk;
    EXPECT_EQ(Object()->EnumItems(list, TRUE, walk.Put()), S_OK);
    for (KDAITEM node = nullptr; walk->Next(&node) == S_OK;) names.push_back(NameOf(Object(), node));
    return names;
  }
  KDAITEM Node(const std::string& name) {
    for (KDAITEM node = KdaFolderGetNextItem(folder_, nullptr); node; node = KdaFolderGetNextItem(folder_, node)) {
      if (NameOf(Object(), node) == name) return node;
    }
    return nullptr;
  }
  // Runs the event checks until every wanted line arrived (or 15 s passed); the lines seen.
  std::vector<std::string> WaitFor(const std::vector<std::string>& wanted) {
    std::vector<std::string> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    auto complete = [&] {
      return std::all_of(wanted.begin(), wanted.end(),
                         [&](const std::string& w) { return std::count(seen.begin(), seen.end(), w) > 0; });
    };
    while (!complete() && std::chrono::steady_clock::now() < deadline) {
      tcWaitForCall(50);
      KdaCheckForEvents(0);
      seen.insert(seen.end(), events_.lines.begin(), events_.lines.end());
      events_.lines.clear();
    }
    return seen;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("folder_model");
  const fs::path cache_ = kelvo::test::MakeTempDir("folder_model_cache");
  Events events_;
  KdaNotify* sink_ = nullptr;
  IUnknown* folder_ = nullptr;
};

TEST_F(FolderModel, OpensListsFiltersSortsSelectsShowsThumbnailsAndFollowsAnotherProcess) {
  ASSERT_EQ(KdaContextCacheManager(context_)->Open(kp::Utf8ToWide((cache_ / "cache").string()).c_str(), FALSE, 100),
            S_OK);
  // Sizes grow with the pictures; times run the other way.
  const std::vector<std::string> photos = {"b.jpg", "a10.jpg", "a2.jpg"};
  for (size_t i = 0; i < photos.size(); ++i) {
    SavePicture(dir_ / photos[i], 320 << i, 240 << i);
    fs::last_write_time(dir_ / photos[i], fs::file_time_type::clock::now() - std::chrono::hours(1 + i));
  }
  fs::create_directory(dir_ / "sub");

  folder_ = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(dir_.string()).c_str());
  ASSERT_NE(folder_, nullptr);
  KdaFolderAdvise(folder_, sink_);
  ASSERT_TRUE(KdaFolderSetChangeScanning(folder_, 1));
  WaitFor({"204"});
  EXPECT_EQ(KdaFolderGetItemCount(folder_), 4);

  // Files only; then the three sort keys.
  KdaFolderSetFilter(folder_, kFilesOnly);
  WaitFor({"204"});
  ASSERT_EQ(KdaFolderGetItemCount(folder_), 3);
  const struct {
    int32_t mode;
    std::vector<std::string> order;
  } sorts[] = {{kSortByName, {"a2.jpg", "a10.jpg", "b.jpg"}},
               {kSortBySize, {"b.jpg", "a10.jpg", "a2.jpg"}},
               {kSortByModified, {"b.jpg", "a10.jpg", "a2.jpg"}}};
  for (const auto& sort : sorts) {
    EXPECT_EQ(Object()->SetSortMode(sort.mode), S_OK);
    EXPECT_EQ(Names(), sort.order) << sort.mode;
  }
  Object()->SetSortMode(kSortByName);

  // Selection by pattern, then one more item.
  EXPECT_EQ(Object()->SelectByPatternSimple(0, L"a*.jpg"), S_OK);
  EXPECT_EQ(Names(KDA_LIST_SELECTION_ORDERED), (std::vector<std::string>{"a2.jpg", "a10.jpg"}));
  Object()->SelectItem(Node("b.jpg"));
  EXPECT_EQ(Names(KDA_LIST_SELECTION_ORDERED).size(), 3u);

  // Visible items get their thumbnails from the worker, which fills the disk cache.
  for (const std::string& photo : photos) KdaFolderSetItemVisible(folder_, Node(photo), TRUE);
  WaitFor({"203 a2.jpg", "203 a10.jpg", "203 b.jpg"});
  HIMAGE thumbnail = 0;
  ASSERT_EQ(Object()->GetItemThumbnail(Node("a2.jpg"), &thumbnail), S_OK);
  EXPECT_EQ(KIMWidth(thumbnail), 160);
  int capacity = 0, used = 0;
  ASSERT_EQ(KdaContextCacheManager(context_)->GetCounts(&capacity, &used), S_OK);
  EXPECT_GE(used, 3);
  // A second folder on the same place takes them from the cache alone: the worker is paused,
  // so a thumbnail that missed the cache could not come.
  KdaThreadPause(TRUE, FALSE);
  IUnknown* twin = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(dir_.string()).c_str());
  ASSERT_NE(twin, nullptr);
  kp::ComPtr<IKdaFolder> twinObject;
  twin->QueryInterface(IID_IKdaFolder, twinObject.PutVoid());
  twinObject->Refresh();
  twinObject->CheckForEvents();
  KDAITEM cached = nullptr;
  for (KDAITEM node = KdaFolderGetNextItem(twin, nullptr); node; node = KdaFolderGetNextItem(twin, node)) {
    if (NameOf(twinObject.Get(), node) == "b.jpg") cached = node;
  }
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(twinObject->SetItemVisible(cached, TRUE, TRUE), S_OK);
  KdaFolderAdvise(twin, sink_);
  const std::vector<std::string> fromCache = WaitFor({"203 b.jpg"});
  EXPECT_NE(std::find(fromCache.begin(), fromCache.end(), "203 b.jpg"), fromCache.end());
  HIMAGE fromTwin = 0;
  EXPECT_EQ(twinObject->GetItemThumbnail(cached, &fromTwin), S_OK);
  EXPECT_EQ(KIMWidth(fromTwin), 160);
  KdaFolderClose(twin);
  KdaThreadPause(FALSE, FALSE);

  // Another process adds, renames and deletes files.
  const auto shell = kelvo::test::RunProgram(
      "/bin/sh", {"-c", "cd '" + dir_.string() + "' && cp b.jpg c.jpg && mv a10.jpg z.jpg && rm a2.jpg"});
  ASSERT_EQ(shell.exit_code, 0) << shell.err;
  const std::vector<std::string> changes = WaitFor({"200 c.jpg", "200 z.jpg", "201 a2.jpg"});
  for (const char* line : {"200 c.jpg", "200 z.jpg", "201 a2.jpg"}) {
    EXPECT_NE(std::find(changes.begin(), changes.end(), line), changes.end()) << line;
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"b.jpg", "c.jpg", "z.jpg"}));
  EXPECT_EQ(Names(KDA_LIST_SELECTION_ORDERED), (std::vector<std::string>{"b.jpg"})) << "gone items leave the selection";
}

// A listed folder lies in an album as a folder read afresh does: the listing's answer for the
// listed folder is reused, and a folder that is an album root itself counts too.
TEST_F(FolderModel, ListedFoldersAnswerTheAlbumFlagAsFreshItemsDo) {
  const GUID kind = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  // Album data in every marked folder; only a root keeps its read-only mark. A folder of
  // another kind cannot be opened, so the listed folders are plain albums.
  const auto mark = [&](const fs::path& folder, bool root, bool kindMarked) {
    fs::create_directories(folder);
    const std::wstring wide = kp::Utf8ToWide(folder.string());
    ASSERT_TRUE(KdaAlbumMakeSystemFolderW(wide.c_str()));
    tagKdaAlbumAttr attributes{};
    attributes.mask = KDA_ALBUM_NAMESPACE_EXTENSION;
    if (kindMarked) attributes.namespaceExtension = kind;
    ASSERT_TRUE(KdaAlbumSetAlbumAttrW(wide.c_str(), &attributes));
    if (!root) {
      ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL));
    }
  };
  mark(dir_ / "Album", true, false);
  mark(dir_ / "Album/Inner", false, true);
  mark(dir_ / "Album/Deep/Nested", false, true);
  mark(dir_ / "Root", true, true);
  mark(dir_ / "Loose", false, true);
  fs::create_directories(dir_ / "Album/Plain");
  fs::create_directories(dir_ / "Plain");

  const struct {
    fs::path listed;
    std::string name;
    bool album;
  } cases[] = {
      {dir_, "Root", true},           {dir_, "Loose", false},           {dir_, "Plain", false},
      {dir_, "Album", false},         {dir_ / "Album", "Inner", true},  {dir_ / "Album", "Plain", false},
      {dir_ / "Album/Deep", "Nested", true},
  };
  for (const auto& c : cases) {
    KdaFolderClose(std::exchange(folder_, KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(c.listed.string()).c_str())));
    ASSERT_NE(folder_, nullptr);
    KdaFolderAdvise(folder_, sink_);
    ASSERT_TRUE(KdaFolderSetChangeScanning(folder_, 1));
    WaitFor({"204"});
    kp::ComPtr<IKdaItem> listed;
    ASSERT_EQ(Object()->GetItem(Node(c.name), listed.Put(), 5), S_OK) << c.name;
    kp::ComPtr<IKdaItem> fresh;
    fresh.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide((c.listed / c.name).string()).c_str(), 0));
    ASSERT_TRUE(fresh) << c.name;
    uint32_t listedFlags = 0, freshFlags = 0;
    listed->TestFlags(KDA_ITEM_ALBUM, &listedFlags);
    fresh->TestFlags(KDA_ITEM_ALBUM, &freshFlags);
    EXPECT_EQ((listedFlags & KDA_ITEM_ALBUM) != 0, c.album) << c.listed << " " << c.name;
    EXPECT_EQ(listedFlags & KDA_ITEM_ALBUM, freshFlags & KDA_ITEM_ALBUM) << c.listed << " " << c.name;
  }
}

}  // namespace
