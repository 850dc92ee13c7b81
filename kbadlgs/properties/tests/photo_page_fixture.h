// SPDX-License-Identifier: GPL-3.0-or-later
// Pages of the properties tests on real photos, on the headless window host.
#pragma once

#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/media/tests/started_media.h"
#include "kba/registry.h"
#include "kbadlgs/properties/tests/page_fixtures.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

// Pages on real photos: the support library and media layer started, the headless window host,
// the library's resource module as resource handle, a registry root of the test's own and a
// folder of photos that ImageMagick makes and exiftool tags. The resource handle is set before
// the derived fixture's pages are made, since a page takes its template's module when made.
class PhotoPageTest : public StartedMedia {
 protected:
  PhotoPageTest()
      : resources_(LoadLibraryW((kelvo::test::BinDir() / "KBARes.res").wstring().c_str())),
        previous_(AfxGetResourceHandle()) {
    AfxSetResourceHandle(resources_);
  }
  ~PhotoPageTest() override {
    AfxSetResourceHandle(previous_);
    if (resources_) FreeLibrary(resources_);
  }
  void SetUp() override {
    ASSERT_TRUE(resources_) << "the resource module is missing";
    StartedMedia::SetUp();
    KbaSetRegRoot("Software\\KelvoPhotoPageTest");
    KbaDeleteRegKeyRecursiveW(L"", 0);
  }
  void TearDown() override {
    StartedMedia::TearDown();
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(dir_);
  }
  // A photo made by ImageMagick and tagged by exiftool with the arguments.
  std::filesystem::path Photo(const std::string& name, const std::vector<std::string>& tags) {
    const std::filesystem::path path = dir_ / name;
    const auto made = kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "64x48", "gradient:navy-orange",
                                                                         path.string()});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    std::vector<std::string> args{"-q", "-overwrite_original"};
    args.insert(args.end(), tags.begin(), tags.end());
    args.push_back(path.string());
    const auto tagged = kelvo::test::RunProgram("/usr/bin/exiftool", args);
    EXPECT_EQ(tagged.exit_code, 0) << tagged.err;
    return path;
  }
  kp::ComPtr<IKdaItem> Item(const std::filesystem::path& path) {
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(path.string()).c_str(), 0));
    return item;
  }
  // The tag's value as exiftool prints it alone (-s3), without the line end.
  static std::string Exif(const std::filesystem::path& file, const std::string& tag) {
    const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-" + tag, file.string()});
    EXPECT_EQ(tool.exit_code, 0) << tool.err;
    std::string out = tool.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  static void MakeReadOnly(const std::filesystem::path& file) {
    std::filesystem::permissions(file, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                           std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  }

  kp::ui::null_host::Scope host_;
  const std::filesystem::path dir_ = kelvo::test::MakeTempDir("photo_page");

 private:
  HMODULE resources_;
  HMODULE previous_;
};

// A history combo box's list, top first.
inline std::vector<std::wstring> HistoryEntries(HWND combo) {
  std::vector<std::wstring> entries;
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::wstring text(static_cast<size_t>(::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) + 1,
                      L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::wcslen(text.c_str()));
    entries.push_back(text);
  }
  return entries;
}

// A control's text (up to 1023 characters).
inline std::wstring DlgItemText(HWND page, int id) {
  wchar_t text[1024] = {};
  ::GetDlgItemTextW(page, id, text, 1024);
  return text;
}
