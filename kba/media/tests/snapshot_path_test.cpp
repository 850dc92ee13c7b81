// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshot paths made by a folder from one of its lists, and the folders they bind to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/components.h"
#include "kba/media/folder_source.h"
#include "kba/media/snapshot_path.h"
#include "kba/media/tests/journal_listener.h"
#include "platform/com/com.h"
#include "platform/win/text.h"
#include "tests/support/folder_names.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Makes snapshot paths from the lists of an opened folder and opens them as folders in turn, to
// see which items they show. Set-up writes four files and opens their folder; tests select items
// in it, take a snapshot and pass that path to the same Open helper as an ordinary path. Item
// handles come from folder_, so they serve calls on that folder and not on one opened from a
// snapshot.
class Snapshot : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) kelvo::test::WriteFileBytes(dir_ / name, name);
    folder_ = Open(PathOf(dir_).Get());
  }
  void TearDown() override {
    // The folder is released before the base class tears down what it was opened with.
    folder_.Reset();
    StartedMedia::TearDown();
    fs::remove(kelvo::test::JournalPath());
  }
  static kp::ComPtr<IKluPath> PathOf(const fs::path& path) {
    kp::ComPtr<IKluPath> made;
    EXPECT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(path.string()).c_str(), made.Put()), S_OK);
    return made;
  }
  kp::ComPtr<IKdaFolder> Open(IKluPath* path) {
    kp::ComPtr<IKdaFolder> folder;
    EXPECT_EQ(path->BindToObject(context_, IID_IKdaFolder, folder.PutVoid()), S_OK);
    // Callers read the listing at once, so it is refreshed and its pending events are taken in
    // before the folder is handed out.
    folder->Refresh();
    folder->CheckForEvents();
    return folder;
  }
  KDAITEM Find(const char* name) {
    KDAITEM item = nullptr;
    EXPECT_EQ(folder_->FindItem(PathOf(dir_ / name).Get(), &item), S_OK);
    return item;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("snapshot");
  kp::ComPtr<IKdaFolder> folder_;
};

TEST_F(Snapshot, FolderOfASelectionListsExactlyThoseItems) {
  folder_->SelectItem(Find("d.jpg"));
  // The items are selected as d, then b, but the expected names read b, d: the order of selecting
  // does not show.
  folder_->SelectItem(Find("b.jpg"));
  kp::ComPtr<IKluPath> snapshot;
  ASSERT_EQ(folder_->CreateSnapshotPath(KDA_LIST_SELECTION_ORDERED, snapshot.Put()), S_OK);
  kp::ComPtr<IKdaFolder> shown = Open(snapshot.Get());
  EXPECT_EQ(ListedNames(shown.Get()), (std::vector<std::string>{"b.jpg", "d.jpg"}));

  kp::ComPtr<IKdaItem> item;
  // The path can also make an item for itself, which shows a fixed name instead of a file's.
  ASSERT_EQ(snapshot->CreateItem(context_, item.Put(), 0, nullptr), S_OK);
  wchar_t name[MAX_PATH] = {};
  EXPECT_EQ(item->GetDisplayName(name, MAX_PATH), S_OK);
  EXPECT_STREQ(name, L"#Snapshot#");

  kp::ComPtr<IKluPath> again;
  ASSERT_EQ(folder_->CreateSnapshotPath(KDA_LIST_SELECTION_ORDERED, again.Put()), S_OK);
  // Equality goes by the snapshot and not by its contents, so a path equals itself but not a
  // second one taken from an unchanged selection.
  EXPECT_EQ(snapshot->IsEqual(snapshot.Get()), S_OK);
  EXPECT_EQ(snapshot->IsEqual(again.Get()), S_FALSE);  // the same list, another snapshot
  ULARGE_INTEGER size{};
  EXPECT_EQ(snapshot->GetSizeMax(&size), E_NOTIMPL);
}

TEST_F(Snapshot, EmptySnapshotListsNothingAndIsMadeByClass) {
  kp::ComPtr<IKluPath> empty;
  // Made directly by class, the path has no list behind it, yet it must still bind to a folder
  // source.
  ASSERT_EQ(KgiCreateInstance(CLSID_KluPath_Snapshot, nullptr, CLSCTX_INPROC_SERVER, IID_IKluPath, empty.PutVoid()),
            S_OK);
  kp::ComPtr<IKluFolderSource> source;
  ASSERT_EQ(empty->BindToObject(context_, IID_IKluFolderSource, source.PutVoid()), S_OK);
  kp::ComPtr<IKluFolderUpdater> updater;
  ASSERT_EQ(folder_->QueryInterface(IID_IKluFolderUpdater, updater.PutVoid()), S_OK);
  // Having nothing to list is reported as S_FALSE, apart from the error for a null updater.
  EXPECT_EQ(source->Enumerate(updater.Get(), nullptr, 0), S_FALSE);
  EXPECT_EQ(source->Enumerate(nullptr, nullptr, 0), E_INVALIDARG);
  kp::ComPtr<IKluPath> all;
  ASSERT_EQ(folder_->CreateSnapshotPath(KDA_LIST_ITEMS, all.Put()), S_OK);
  // The full list holds the four files from set-up, whatever is selected.
  EXPECT_EQ(ListedNames(Open(all.Get()).Get()).size(), 4u);
}

}  // namespace
