// SPDX-License-Identifier: GPL-3.0-or-later
// The flat folder functions over real folders: opening, forwarding, path classes, file lists
// and data objects.
#include "kba/folder_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/media/clipboard_formats.h"
#include "kba/media/tests/journal_listener.h"
#include "kba/media_context.h"
#include "platform/shell/namespace.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ole.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

class FolderApi : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
  }
  void TearDown() override {
    KdaFolderClose(folder_);
    KdaContextClose(context_);
    KdaDone();
    fs::remove(kelvo::test::JournalPath());
  }
  // Opens a folder and lists it once.
  IUnknown* OpenListed(const fs::path& path) {
    IUnknown* folder = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(path.string()).c_str());
    EXPECT_NE(folder, nullptr) << path;
    if (folder) Relist(folder);
    return folder;
  }
  static void Relist(IUnknown* folder) {
    KdaFolderForceRescan(folder);
    kp::ComPtr<IKdaFolder> object;
    folder->QueryInterface(IID_IKdaFolder, object.PutVoid());
    object->CheckForEvents();
  }
  std::vector<KDAITEM> Nodes(IUnknown* folder) {
    std::vector<KDAITEM> nodes;
    for (KDAITEM node = KdaFolderGetNextItem(folder, nullptr); node; node = KdaFolderGetNextItem(folder, node)) {
      nodes.push_back(node);
    }
    return nodes;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("folder_api");
  tagKdaContext* context_ = nullptr;
  IUnknown* folder_ = nullptr;
};

TEST_F(FolderApi, OpensAndForwards) {
  kelvo::test::WriteFileBytes(dir_ / "a.jpg", "x");
  kelvo::test::WriteFileBytes(dir_ / "b.jpg", "y");
  fs::create_directory(dir_ / "sub");
  EXPECT_EQ(KdaFolderOpenFromPathW(context_, L""), nullptr);
  EXPECT_EQ(KdaFolderOpenFromPathW(nullptr, L"/"), nullptr);
  EXPECT_EQ(KdaFolderOpenFromPathW(context_, kp::Utf8ToWide((dir_ / "missing").string()).c_str()), nullptr);
  folder_ = OpenListed(dir_);
  ASSERT_NE(folder_, nullptr);
  EXPECT_EQ(KdaFolderGetItemCount(folder_), 3);
  const std::vector<KDAITEM> nodes = Nodes(folder_);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(KdaFolderGetPrevItem(folder_, nodes[2]), nodes[1]);
  EXPECT_EQ(KdaFolderGetPrevItem(folder_, nodes[0]), nullptr);

  // Folders only: the previous mask comes back, and while the folder follows its location the
  // prepared filter lists it again by itself, keeping the folder alone.
  EXPECT_TRUE(KdaFolderSetChangeScanning(folder_, 1));
  kp::ComPtr<IKdaFolder> object;
  folder_->QueryInterface(IID_IKdaFolder, object.PutVoid());
  object->CheckForEvents();
  const uint32_t all = KdaFolderGetFilter(folder_);
  EXPECT_EQ(KdaFolderSetFilter(folder_, 1), all);
  EXPECT_EQ(KdaFolderGetFilter(folder_), 1u);
  object->CheckForEvents();
  EXPECT_EQ(KdaFolderGetItemCount(folder_), 1);

  // A duplicate takes the state over; a folder opened on an item lists that folder.
  IUnknown* twin = KdaFolderDuplicate(folder_, TRUE);
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(KdaFolderGetFilter(twin), 1u);
  Relist(twin);
  IUnknown* sub = KdaFolderOpenFromItem(twin, KdaFolderGetNextItem(twin, nullptr), FALSE);
  ASSERT_NE(sub, nullptr);
  Relist(sub);
  EXPECT_EQ(KdaFolderGetItemCount(sub), 0);
  KdaFolderClose(sub);
  KdaFolderClose(twin);

  // A handle that is not a folder answers the failure values; nothing is thrown.
  kp::ComPtr<IKluPath> path;
  ASSERT_EQ(KluCreateShellPathFromPath(L"/", path.Put()), S_OK);
  IUnknown* notFolder = path.Get();
  EXPECT_EQ(KdaFolderGetItemCount(notFolder), -1);
  EXPECT_EQ(KdaFolderGetFilter(notFolder), 0xFFFFFFFFu);
  EXPECT_EQ(KdaFolderForceRescan(notFolder), FALSE);
  EXPECT_EQ(KdaFolderGetNextItem(notFolder, nullptr), nullptr);
  EXPECT_EQ(KdaFolderGetItemCount(nullptr), -1);
}

TEST_F(FolderApi, RootLeadsToTheVolumes) {
  folder_ = KdaFolderOpenRoot(context_);
  ASSERT_NE(folder_, nullptr);
  Relist(folder_);
  // The desktop holds the computer folder first among its folders; it holds "/".
  IUnknown* computer = nullptr;
  for (KDAITEM node : Nodes(folder_)) {
    IUnknown* opened = KdaFolderOpenFromItem(folder_, node, FALSE);
    kp::ComPtr<IKdaFolder> object;
    kp::ComPtr<IKdaItem> item;
    opened->QueryInterface(IID_IKdaFolder, object.PutVoid());
    object->GetItem(nullptr, item.Put(), 5);
    uint32_t flags = 0;
    item->TestFlags(KDA_ITEM_NO_FILE_PATH, &flags);
    if (flags & KDA_ITEM_NO_FILE_PATH) {
      computer = opened;
      break;
    }
    KdaFolderClose(opened);
  }
  ASSERT_NE(computer, nullptr);
  Relist(computer);
  std::vector<std::wstring> volumes;
  kp::ComPtr<IKdaFolder> object;
  computer->QueryInterface(IID_IKdaFolder, object.PutVoid());
  for (KDAITEM node : Nodes(computer)) {
    kp::ComPtr<IKdaItem> item;
    object->GetItem(node, item.Put(), 5);
    wchar_t path[MAX_PATH] = {};
    item->GetFilePath(path, MAX_PATH);
    volumes.push_back(path);
  }
  EXPECT_NE(std::find(volumes.begin(), volumes.end(), L"/"), volumes.end());
  KdaFolderClose(computer);
}

TEST(FolderPaths, Classes) {
  struct Case {
    const wchar_t* path;
    BOOL disk, network, pureNetwork, server;
  } cases[] = {
      {L"C:\\", 1, 0, 0, 0},        {L"C:/", 1, 0, 0, 0},
      {L"C:", 0, 0, 0, 0},          {L"C:\\a", 0, 0, 0, 0},
      {L"\\\\", 0, 1, 1, 1},        {L"\\\\server", 0, 1, 1, 1},
      {L"\\\\server\\", 0, 1, 1, 1}, {L"\\\\server\\share", 0, 1, 1, 0},
      {L"\\\\server\\share\\", 0, 1, 1, 0}, {L"\\\\server\\share\\dir", 0, 1, 0, 0},
      {L"//server/share", 0, 1, 1, 0}, {L"/home", 0, 0, 0, 0},
      {nullptr, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string name = c.path ? kp::WideToUtf8(c.path) : "null";
    EXPECT_EQ(KdaFolderIsPureDiskPathW(c.path), c.disk) << name;
    EXPECT_EQ(KdaFolderIsNetworkPathW(c.path), c.network) << name;
    EXPECT_EQ(KdaFolderIsPureNetworkPathW(c.path), c.pureNetwork) << name;
    EXPECT_EQ(KdaFolderIsPureNetworkServerPathW(c.path), c.server) << name;
  }
}

TEST_F(FolderApi, FileListsAndDataObjects) {
  kelvo::test::WriteFileBytes(dir_ / "a.jpg", "x");
  kelvo::test::WriteFileBytes(dir_ / "b.jpg", "y");
  folder_ = OpenListed(dir_);
  std::vector<KDAITEM> nodes = Nodes(folder_);
  ASSERT_EQ(nodes.size(), 2u);
  const std::wstring a = kp::Utf8ToWide((dir_ / "a.jpg").string());
  const std::wstring b = kp::Utf8ToWide((dir_ / "b.jpg").string());
  int effects = -1;
  const size_t size = KdaFolderGenerateFileListW(folder_, nodes.data(), 2, &effects, nullptr, 0);
  EXPECT_EQ(size, a.size() + b.size() + 3);
  EXPECT_EQ(effects, 7);
  std::vector<wchar_t> list(size, L'?');
  EXPECT_EQ(KdaFolderGenerateFileListW(folder_, nodes.data(), 2, nullptr, list.data(), size), size);
  EXPECT_EQ(std::wstring(list.data(), size), a + L'\0' + b + L'\0' + L'\0');
  // A buffer too short for both keeps whole paths and the list's terminators.
  std::vector<wchar_t> small(a.size() + 4, L'?');
  EXPECT_EQ(KdaFolderGenerateFileListW(folder_, nodes.data(), 2, nullptr, small.data(), small.size()), a.size() + 2);
  EXPECT_EQ(std::wstring(small.data(), a.size() + 2), a + L'\0' + L'\0');
  EXPECT_EQ(KdaFolderGenerateFileListW(nullptr, nodes.data(), 2, &effects, nullptr, 0), 0u);

  kp::ComPtr<IDataObject> data = kp::ui::MakeItemsDataObject({});
  EXPECT_EQ(KdaFolderFillDataObject(data.Get(), folder_, nodes.data(), 2, &effects), S_OK);
  std::vector<UINT> formats;
  std::vector<uint8_t> wideName;
  for (const kp::ui::ClipboardItem& item : kp::ui::DataObjectItems(data.Get())) {
    formats.push_back(item.format);
    if (item.format == KdaFormats().fileNameW) wideName = item.bytes;
  }
  EXPECT_EQ(std::count(formats.begin(), formats.end(), CF_HDROP), 1);
  EXPECT_EQ(std::count(formats.begin(), formats.end(), KdaFormats().fileNameA), 1);
  EXPECT_EQ(std::count(formats.begin(), formats.end(), KdaFormats().shellIdList), 0);
  ASSERT_GE(wideName.size(), (a.size() + 1) * sizeof(wchar_t));
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(wideName.data())), a);

  // The shell item list: the parent, then each node below it.
  kp::ComPtr<IDataObject> ids = kp::ui::MakeItemsDataObject({});
  EXPECT_EQ(KdaFolderFillDataObjectWith_CFSTR_SHELLIDLIST(ids.Get(), folder_, nodes.data(), 2, &effects), S_OK);
  EXPECT_EQ(effects, 1);
  const std::vector<kp::ui::ClipboardItem> items = kp::ui::DataObjectItems(ids.Get());
  ASSERT_EQ(items.size(), 1u);
  const std::vector<uint8_t>& block = items[0].bytes;
  UINT count = 0;
  UINT offsets[3] = {};
  std::memcpy(&count, block.data(), 4);
  std::memcpy(offsets, block.data() + 4, 12);
  EXPECT_EQ(count, 2u);
  const PIDLIST_ABSOLUTE parent = ILCreateFromPathW(kp::Utf8ToWide(dir_.string()).c_str());
  EXPECT_TRUE(ILIsEqual(reinterpret_cast<PCIDLIST_ABSOLUTE>(block.data() + offsets[0]), parent));
  const PIDLIST_ABSOLUTE second = ILCombine(parent, reinterpret_cast<PCUIDLIST_RELATIVE>(block.data() + offsets[2]));
  wchar_t path[MAX_PATH] = {};
  EXPECT_TRUE(SHGetPathFromIDListW(second, path));
  EXPECT_EQ(std::wstring(path), b);
  ILFree(second);
  ILFree(parent);
}

}  // namespace
