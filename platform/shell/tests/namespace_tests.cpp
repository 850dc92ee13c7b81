// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/namespace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/com/hresult.h"
#include "platform/shell/file_info.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace {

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
  const List drives(raw);
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &raw), S_OK);
  const List desktop(raw);
  EXPECT_TRUE(ILIsEmpty(desktop.get()));
  EXPECT_EQ(PathOf(desktop.get()), kp::shell::DesktopFolder());
  EXPECT_EQ(PathOf(drives.get()), L"<none> ") << "the computer folder has no path";
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 0x26, &raw), E_INVALIDARG);

  const List photos(ILCreateFromPathW(L"/photos"));
  const List photo(ILCreateFromPathW(L"/photos/a.jpg"));
  EXPECT_TRUE(ILIsEqual(photo.get(), List(ILCreateFromPathW(L"/photos/a.jpg")).get()));
  EXPECT_FALSE(ILIsEqual(photo.get(), photos.get()));
  // The computer folder begins every path's list; a child is found below its parent.
  EXPECT_NE(ILFindChild(drives.get(), photo.get()), nullptr);
  PUIDLIST_RELATIVE child = ILFindChild(photos.get(), photo.get());
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(ILFindChild(photo.get(), photos.get()), nullptr);
  const List combined(ILCombine(photos.get(), child));
  EXPECT_TRUE(ILIsEqual(combined.get(), photo.get()));
  const List cut(ILClone(photo.get()));
  EXPECT_TRUE(ILRemoveLastID(cut.get()));
  EXPECT_TRUE(ILIsEqual(cut.get(), photos.get()));
  EXPECT_FALSE(ILRemoveLastID(desktop.get()));
}

TEST(ShellFileInfo, NamesTypesAndIconSlots) {
  SHFILEINFOW info{};
  EXPECT_EQ(SHGetFileInfoW(L"/photos/a.jpg", FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                           SHGFI_USEFILEATTRIBUTES | SHGFI_DISPLAYNAME | SHGFI_TYPENAME),
            1u);
  EXPECT_STREQ(info.szDisplayName, L"a.jpg");
  EXPECT_NE(kp::WideToUtf8(info.szTypeName).find("JPEG"), std::string::npos) << kp::WideToUtf8(info.szTypeName);
  EXPECT_EQ(SHGetFileInfoW(L"/photos", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof(info),
                           SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_OPENICON),
            0u) << "the system image list has no handle here";
  EXPECT_EQ(info.iIcon, KP_ICON_FOLDER_OPEN);
  EXPECT_EQ(SHGetFileInfoW(L"/no/such/file.jpg", 0, &info, sizeof(info), SHGFI_DISPLAYNAME), 0u);
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  EXPECT_EQ(SHGetFileInfoW(kp::Utf8ToWide(temp.string()).c_str(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX), 0u);
  EXPECT_EQ(info.iIcon, KP_ICON_FOLDER);
}

}  // namespace
