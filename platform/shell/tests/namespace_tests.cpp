// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/namespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>
#include <thread>

#include "platform/com/hresult.h"
#include "platform/shell/file_info.h"
#include "platform/shell/shell_folder.h"
#include "platform/shell/system_image_list.h"
#include "platform/win/errors.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace {

// Exercises item lists, file information, the shared image lists and folder objects together,
// since each leans on the others. Lists are held in List, which frees them through this deleter,
// and PathOf and Names turn lists and enumerators into text that can be compared. The folder test
// works on a real directory under the temporary folder, and the image list tests share lists that
// live as long as the process, so they must not destroy them.
struct ListDeleter {
  void operator()(ITEMIDLIST* list) const { ILFree(list); }
};
using List = std::unique_ptr<ITEMIDLIST, ListDeleter>;

std::wstring PathOf(PCIDLIST_ABSOLUTE list) {
  wchar_t path[MAX_PATH] = {L'?'};
  return SHGetPathFromIDListW(list, path) ? std::wstring(path) : L"<none> " + std::wstring(path);
}

TEST(ShellNamespace, PathsMakeListsAndBack) {
  for (const wchar_t* path : {L"/", L"/home/user/Bilder/été 1.jpg", L"/a//b/"}) {
    const List list(ILCreateFromPathW(path));
    ASSERT_NE(list, nullptr);
    std::wstring expected = path;
    // Doubled and trailing separators vanish, because a list keeps only the components.
    if (expected == L"/a//b/") expected = L"/a/b";
    EXPECT_EQ(PathOf(list.get()), expected);
  }
  EXPECT_EQ(ILCreateFromPathW(L"relative/path"), nullptr);
  EXPECT_EQ(ILCreateFromPathW(nullptr), nullptr);
  // A path that does not fit MAX_PATH has no path string.
  const List longList(ILCreateFromPathW((L"/" + std::wstring(300, L'x')).c_str()));
  EXPECT_EQ(PathOf(longList.get()), L"<none> ");
}

TEST(ShellNamespace, SpecialFoldersAndListOperations) {
  PIDLIST_ABSOLUTE raw = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &raw), S_OK);
  // The list is owned from here on, so raw can be reused for the next call.
  const List drives(raw);
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &raw), S_OK);
  const List desktop(raw);
  EXPECT_TRUE(ILIsEmpty(desktop.get()));
  // The desktop's list is empty and still has a path, unlike the computer folder's.
  EXPECT_EQ(PathOf(desktop.get()), kp::shell::DesktopFolder());
  EXPECT_EQ(PathOf(drives.get()), L"<none> ") << "the computer folder has no path";
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 0x26, &raw), E_INVALIDARG);

  const List photos(ILCreateFromPathW(L"/photos"));
  const List photo(ILCreateFromPathW(L"/photos/a.jpg"));
  EXPECT_TRUE(ILIsEqual(photo.get(), List(ILCreateFromPathW(L"/photos/a.jpg")).get()));
  EXPECT_FALSE(ILIsEqual(photo.get(), photos.get()));
  // The computer folder begins every path's list; a child is found below its parent.
  EXPECT_NE(ILFindChild(drives.get(), photo.get()), nullptr);
  // This points into photo's list, so it must not be freed or outlive it.
  PUIDLIST_RELATIVE child = ILFindChild(photos.get(), photo.get());
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(ILFindChild(photo.get(), photos.get()), nullptr);
  const List combined(ILCombine(photos.get(), child));
  EXPECT_TRUE(ILIsEqual(combined.get(), photo.get()));
  // ILRemoveLastID shortens the list in place, hence the copy.
  const List cut(ILClone(photo.get()));
  EXPECT_TRUE(ILRemoveLastID(cut.get()));
  EXPECT_TRUE(ILIsEqual(cut.get(), photos.get()));
  // An empty list has no last item to remove.
  EXPECT_FALSE(ILRemoveLastID(desktop.get()));
}

TEST(ShellNamespace, ComputerFolderHoldsTheRootHomeAndRemovableVolumes) {
  // "/media/old/" appears twice: the later fixed mount covers the removable one, so neither is
  // expected.
  const std::vector<kp::MountedVolume> mounted = {
      {L"/", DRIVE_FIXED, "/dev/sda1", true},          {L"/media/stick/", DRIVE_REMOVABLE, "/dev/sdb1", true},
      {L"/boot/", DRIVE_FIXED, "/dev/sda2", true},     {L"/media/disc/", DRIVE_CDROM, "/dev/sr0", true},
      {L"/mnt/share/", DRIVE_REMOTE, "server:/", false}, {L"/media/old/", DRIVE_REMOVABLE, "/dev/sdc1", true},
      {L"/media/old/", DRIVE_FIXED, "/dev/sda3", true},
  };
  const std::vector<std::wstring> volumes = kp::shell::ComputerVolumes(mounted);
  // Only the first and the last two entries are pinned down; what may lie between them is left
  // open.
  ASSERT_GE(volumes.size(), 3u);
  EXPECT_EQ(volumes.front(), L"/");
  EXPECT_EQ(std::vector<std::wstring>(volumes.end() - 2, volumes.end()),
            (std::vector<std::wstring>{L"/media/stick", L"/media/disc"}))
      << "fixed, network and covered mounts are not listed";
}

TEST(ShellFileInfo, NamesTypesAndIconSlots) {
  SHFILEINFOW info{};
  // With SHGFI_USEFILEATTRIBUTES the answer comes from the name and the attributes given, so the
  // file need not exist.
  EXPECT_EQ(SHGetFileInfoW(L"/photos/a.jpg", FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                           SHGFI_USEFILEATTRIBUTES | SHGFI_DISPLAYNAME | SHGFI_TYPENAME),
            1u);
  EXPECT_STREQ(info.szDisplayName, L"a.jpg");
  // Only a part of the type name is checked, as the full wording may differ between systems.
  EXPECT_NE(kp::WideToUtf8(info.szTypeName).find("JPEG"), std::string::npos) << kp::WideToUtf8(info.szTypeName);
  void* small = nullptr;
  ASSERT_EQ(SHGetImageList(SHIL_SMALL, IID_IImageList, &small), S_OK);
  EXPECT_EQ(SHGetFileInfoW(L"/photos", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof(info),
                           SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_OPENICON | SHGFI_SMALLICON),
            reinterpret_cast<DWORD_PTR>(small)) << "icon requests answer the system image list";
  EXPECT_EQ(info.iIcon, KP_ICON_FOLDER_OPEN);
  // Without SHGFI_USEFILEATTRIBUTES the file is looked up, and a missing one gives 0.
  EXPECT_EQ(SHGetFileInfoW(L"/no/such/file.jpg", 0, &info, sizeof(info), SHGFI_DISPLAYNAME), 0u);
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  void* large = nullptr;
  ASSERT_EQ(SHGetImageList(SHIL_LARGE, IID_IImageList, &large), S_OK);
  // The attributes passed are 0, so the folder icon can only come from looking at the real
  // directory. Without SHGFI_SMALLICON the large list is the one answered.
  EXPECT_EQ(SHGetFileInfoW(kp::Utf8ToWide(temp.string()).c_str(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX),
            reinterpret_cast<DWORD_PTR>(large));
  EXPECT_EQ(info.iIcon, KP_ICON_FOLDER);
}

TEST(ShellImageLists, FourSizesMadeOnceWithEveryIconSlot) {
  const struct {
    int which, size;
  } cases[] = {{SHIL_SMALL, 16}, {SHIL_LARGE, 32}, {SHIL_EXTRALARGE, 48}, {SHIL_JUMBO, 256}};
  for (const auto& c : cases) {
    void* list = nullptr;
    ASSERT_EQ(SHGetImageList(c.which, IID_IImageList, &list), S_OK) << c.which;
    void* again = nullptr;
    SHGetImageList(c.which, IID_IImageList, &again);
    EXPECT_EQ(again, list) << "kept for the process";
    int cx = 0, cy = 0;
    ImageList_GetIconSize(static_cast<HIMAGELIST>(list), &cx, &cy);
    EXPECT_EQ(cx, c.size);
    EXPECT_EQ(cy, c.size);
    // Slots count from 0, so the highest one exists only if the count is greater than its number.
    EXPECT_GT(ImageList_GetImageCount(static_cast<HIMAGELIST>(list)), KP_ICON_FOLDER_OPEN);
  }
  // Starting from a non-null value shows that a failed call clears the pointer.
  void* list = reinterpret_cast<void*>(1);
  EXPECT_EQ(SHGetImageList(3, IID_IImageList, &list), E_INVALIDARG);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(SHGetImageList(SHIL_SMALL, IID_IUnknown, &list), E_NOINTERFACE);
}

// A list made ahead on a thread is the one list of its size: the threads that ask for it while
// it is made wait for it and get it whole.
TEST(ShellImageLists, MadeAheadIsTheOneListEveryThreadGets) {
  const struct {
    int which, size;
  } cases[] = {{SHIL_JUMBO, 256}, {SHIL_EXTRALARGE, 48}};
  // These calls return at once, so the threads below may ask before, during or after the drawing.
  for (const auto& c : cases) kp::shell::MakeSystemImageListAhead(c.which);
  kp::shell::MakeSystemImageListAhead(3);  // no such size: nothing is made
  constexpr int kThreads = 8;
  // Each thread writes only its own column, so no lock is needed, and the results are read after
  // the joins.
  void* got[std::size(cases)][kThreads] = {};
  std::vector<std::thread> askers;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while the threads run.
    askers.emplace_back([&, t] {
      for (size_t i = 0; i < std::size(cases); ++i) SHGetImageList(cases[i].which, IID_IImageList, &got[i][t]);
    });
  }
  for (std::thread& asker : askers) asker.join();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto list = static_cast<HIMAGELIST>(got[i][0]);
    ASSERT_NE(list, nullptr) << cases[i].which;
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(got[i][t], list) << cases[i].which << " thread " << t;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, cases[i].size);
    EXPECT_EQ(cy, cases[i].size);
    // The count is exact here, so a strip added a second time would show.
    EXPECT_EQ(ImageList_GetImageCount(list), KP_ICON_FOLDER_OPEN + 1) << "every slot once";
  }
  void* list = reinterpret_cast<void*>(1);
  EXPECT_EQ(SHGetImageList(3, IID_IImageList, &list), E_INVALIDARG);
}

// The names a shell folder lists, as the last component of each child's list.
std::vector<std::wstring> Names(IShellFolder* folder, DWORD flags, PCIDLIST_ABSOLUTE base) {
  std::vector<std::wstring> names;
  IEnumIDList* children = nullptr;
  // A marker in place of an empty vector keeps a failed call apart from an empty folder.
  if (folder->EnumObjects(nullptr, flags, &children) != S_OK) return {L"<failed>"};
  PITEMID_CHILD child = nullptr;
  while (children->Next(1, &child, nullptr) == S_OK) {
    // The children are relative, so each needs its folder's list in front before it has a path.
    const List full(ILCombine(base, child));
    ILFree(child);
    const std::wstring path = PathOf(full.get());
    names.push_back(path.substr(path.rfind(L'/') + 1));
  }
  children->Release();
  // Directory order is not defined, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ShellFolders, BindFromTheDesktopOneItemAtATimeAndList) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "kelvo-shell-folder";
  // The folder name is fixed, so leftovers of an earlier run are cleared first.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "sub");
  for (const char* name : {"a.jpg", ".hidden"}) std::ofstream(root / name) << "x";
  const List list(ILCreateFromPathW(kp::Utf8ToWide(root.string()).c_str()));

  IShellFolder* folder = nullptr;
  ASSERT_EQ(SHGetDesktopFolder(&folder), S_OK);
  for (PCUIDLIST_RELATIVE item = list.get(); !ILIsEmpty(item); item = ILGetNext(item)) {
    const List one(ILClone(item));
    // The clone runs from this item to the end of the list; a zero size in the next item cuts it
    // there. For the last item, that next one is already the terminator.
    ILGetNext(one.get())->mkid.cb = 0;  // just this item
    IShellFolder* child = nullptr;
    ASSERT_EQ(folder->BindToObject(one.get(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&child)), S_OK);
    // The child holds its own combined list, so its parent can be released straight away.
    folder->Release();
    folder = child;
  }
  using Names_ = std::vector<std::wstring>;
  EXPECT_EQ(Names(folder, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, list.get()), (Names_{L"a.jpg", L"sub"}));
  // ".hidden" comes first because a dot sorts before letters.
  EXPECT_EQ(Names(folder, SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, list.get()), (Names_{L".hidden", L"a.jpg"}));
  EXPECT_EQ(Names(folder, SHCONTF_FOLDERS, list.get()), (Names_{L"sub"}));

  // A file is no folder to bind; a folder deleted since cannot be listed.
  const List file(ILCreateFromPathW(kp::Utf8ToWide((root / "a.jpg").string()).c_str()));
  void* none = nullptr;
  EXPECT_EQ(folder->BindToObject(ILFindLastID(file.get()), nullptr, IID_IShellFolder, &none),
            HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(folder->BindToObject(ILFindLastID(file.get()), nullptr, IID_IUnknown, &none), E_NOINTERFACE);
  // The folder object stays alive while its directory goes, and EnumObjects opens the directory
  // only when called, so the loss shows up there.
  std::filesystem::remove_all(root);
  IEnumIDList* children = nullptr;
  EXPECT_EQ(folder->EnumObjects(nullptr, SHCONTF_FOLDERS, &children), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(children, nullptr);
  folder->Release();

  // The desktop lists the computer folder, which lists the volume "/".
  ASSERT_EQ(SHGetDesktopFolder(&folder), S_OK);
  IEnumIDList* top = nullptr;
  ASSERT_EQ(folder->EnumObjects(nullptr, SHCONTF_FOLDERS, &top), S_OK);
  PITEMID_CHILD first = nullptr;
  ASSERT_EQ(top->Next(1, &first, nullptr), S_OK);
  // The desktop's own list is empty, so its child's relative list is also an absolute one and can
  // serve as the base for Names below.
  EXPECT_TRUE(kp::shell::IsComputerFolder(first));
  IShellFolder* computer = nullptr;
  ASSERT_EQ(folder->BindToObject(first, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&computer)), S_OK);
  EXPECT_EQ(Names(computer, SHCONTF_FOLDERS, first).front(), L"");  // "/" ends in its separator
  ILFree(first);
  top->Release();
  computer->Release();
  folder->Release();
}

}  // namespace
