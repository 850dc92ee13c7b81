// SPDX-License-Identifier: GPL-3.0-or-later
// Aggregator paths: stored data read back through the component engine, equality as sets,
// the item's joined name, flat aggregators of folder trees and folders over several places.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/components.h"
#include "kba/media/aggregator_path.h"
#include "kba/media/tests/journal_listener.h"
#include "kba/media/tests/persisted_bytes.h"
#include "platform/com/com.h"
#include "platform/shell/file_info.h"
#include "platform/win/files.h"
#include "platform/win/text.h"
#include "tests/support/folder_names.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

class Aggregator : public StartedMedia {
 protected:
  void TearDown() override {
    StartedMedia::TearDown();
    fs::remove(kelvo::test::JournalPath());
  }
  kp::ComPtr<IKluPath> Disk(const std::string& relative) {
    fs::create_directories(root_ / relative);
    kp::ComPtr<IKluPath> made;
    EXPECT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide((root_ / relative).string()).c_str(), made.Put()), S_OK);
    return made;
  }
  static kp::ComPtr<IKluPath> Of(std::vector<kp::ComPtr<IKluPath>> parts) {
    std::vector<IKluPath*> pointers;
    for (auto& part : parts) pointers.push_back(part.Get());
    kp::ComPtr<IKluPath> made;
    EXPECT_EQ(KluCreateAggregatorPath(pointers.data(), static_cast<int>(pointers.size()), made.Put()), S_OK);
    return made;
  }
  std::string NameOf(IKluPath* path) {
    kp::ComPtr<IKdaItem> item;
    EXPECT_EQ(path->CreateItem(context_, item.Put(), 0, nullptr), S_OK);
    wchar_t name[1024] = {};
    if (item) item->GetDisplayName(name, 1024);
    return kp::WideToUtf8(name);
  }
  static kp::ComPtr<IKluPath> NewByClass() {
    kp::ComPtr<IKluPath> path;
    EXPECT_EQ(KgiCreateInstance(CLSID_KluPath_Aggregator, nullptr, CLSCTX_INPROC_SERVER, IID_IKluPath, path.PutVoid()),
              S_OK);
    return path;
  }

  const fs::path root_ = kelvo::test::MakeTempDir("aggregated");
};

TEST_F(Aggregator, StoredDataRoundTripsAndOtherVersionsFail) {
  kp::ComPtr<IKluPath> path = Of({Disk("Photos"), Disk("Scans")});
  const std::string bytes = SavedBytes(path.Get());
  ULARGE_INTEGER size{};
  ASSERT_EQ(path->GetSizeMax(&size), S_OK);
  EXPECT_EQ(size.QuadPart, bytes.size());
  kp::ComPtr<IKluPath> loaded = NewByClass();
  ASSERT_EQ(LoadBytes(loaded.Get(), bytes), S_OK);
  EXPECT_EQ(loaded->IsEqual(path.Get()), S_OK);
  EXPECT_EQ(LoadBytes(loaded.Get(), bytes), E_UNEXPECTED);

  std::string other = bytes;
  other[0] = 2;
  kp::ComPtr<IKluPath> refused = NewByClass();
  EXPECT_EQ(LoadBytes(refused.Get(), other), E_FAIL);
  EXPECT_EQ(refused->GetSizeMax(&size), E_UNEXPECTED);  // left empty
  EXPECT_EQ(LoadBytes(refused.Get(), bytes.substr(0, bytes.size() - 2)), E_FAIL);
  IKluPath* out = nullptr;
  EXPECT_EQ(KluCreateAggregatorPath(nullptr, 1, &out), E_INVALIDARG);
}

TEST_F(Aggregator, EqualityComparesTheLocationsAsSets) {
  const auto a = Disk("A"), b = Disk("B");
  const struct {
    std::vector<kp::ComPtr<IKluPath>> left, right;
    HRESULT expected;
  } cases[] = {
      {{a, b}, {b, a}, S_OK},
      {{a, a}, {a, b}, S_OK},
      {{a, b}, {a, a}, S_FALSE},
      {{a}, {a, b}, S_FALSE},
  };
  for (const auto& c : cases) EXPECT_EQ(Of(c.left)->IsEqual(Of(c.right).Get()), c.expected);
  EXPECT_EQ(Of({a})->IsEqual(a.Get()), S_FALSE);
}

TEST_F(Aggregator, ItemJoinsTheNamesOfItsParts) {
  kp::ComPtr<IKluPath> path = Of({Disk("Photos"), Disk("Scans")});
  EXPECT_EQ(NameOf(path.Get()), "Photos, Scans");
  // The icons of a generic folder, as the shell names them for any folder.
  kp::ComPtr<IKdaItem> item;
  ASSERT_EQ(path->CreateItem(context_, item.Put(), 0, nullptr), S_OK);
  int32_t icon = 0, open = 0, overlay = 0, overlayIndex = 1;
  EXPECT_EQ(item->GetIconInfo(&icon, &open, &overlay, &overlayIndex), S_OK);
  SHFILEINFOW folder{};
  SHGetFileInfoW(L"x", FILE_ATTRIBUTE_DIRECTORY, &folder, sizeof folder, SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES);
  EXPECT_EQ(icon, folder.iIcon);
  EXPECT_NE(open, -1);
  EXPECT_EQ(overlay, -1);
  EXPECT_EQ(overlayIndex, 0);
}

TEST_F(Aggregator, FlatAggregatorTakesEveryVisibleFolderDepthFirst) {
  Disk("top/X/Y");
  Disk("top/.H");
  kelvo::test::WriteFileBytes(root_ / "top" / "file.jpg", "x");
  kp::ComPtr<IKluPath> flat;
  ASSERT_EQ(KluCreateFlatAggregatorPath(context_, Disk("top").Get(), flat.Put()), S_OK);
  EXPECT_EQ(NameOf(flat.Get()), "top, X, Y");
}

TEST_F(Aggregator, FolderListsTheItemsOfEveryPlaceEvenWhenOneIsGone) {
  kp::ComPtr<IKluPath> path = Of({Disk("one"), Disk("two")});
  kelvo::test::WriteFileBytes(root_ / "one" / "a.jpg", "a");
  kelvo::test::WriteFileBytes(root_ / "two" / "b.jpg", "b");
  kp::ComPtr<IKdaFolder> folder;
  ASSERT_EQ(path->BindToObject(context_, IID_IKdaFolder, folder.PutVoid()), S_OK);
  const auto listing = [&folder] {
    folder->Refresh();
    folder->CheckForEvents();
    std::vector<std::string> listed = ListedNames(folder.Get());
    std::sort(listed.begin(), listed.end());
    return listed;
  };
  EXPECT_EQ(listing(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  fs::remove_all(root_ / "one");
  EXPECT_EQ(listing(), (std::vector<std::string>{"b.jpg"}));
}

}  // namespace
