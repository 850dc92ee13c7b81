// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/folder_browser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/shell/namespace.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog/tests/dialog_test_support.h"
#include "platform/ui/list_view.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

using namespace dialog_test;
namespace fs = std::filesystem;

// Browses a small folder tree under TMPDIR with SHBrowseForFolderW and checks the folder it
// returns. The call blocks, so the tests work the dialog from the OnIdle hook, which the owner's
// WM_ENTERIDLE runs inside it. In the first test the browser also reports to Callback, which notes
// each event in a Heard and sends commands back. Results arrive as item id lists; PathOf turns
// them into paths, giving an empty string for null or a list without a file system path.
std::wstring PathOf(PCIDLIST_ABSOLUTE list) {
  wchar_t path[MAX_PATH] = {};
  return list && SHGetPathFromIDListW(list, path) ? path : L"";
}

// What the callback heard, and where it moves the start.
struct Heard {
  std::wstring start;
  std::vector<std::wstring> events;
};

int Callback(HWND browser, UINT message, LPARAM lParam, LPARAM data) {
  // The browser passes on the lParam of BROWSEINFOW untouched, so it must point to a Heard that
  // lives as long as the call.
  auto& heard = *reinterpret_cast<Heard*>(data);
  if (message == BFFM_INITIALIZED) {
    heard.events.push_back(L"initialized");
    // TRUE says that lParam is a path, not an id list. The event is noted before this is sent,
    // since the move itself reports a selection change.
    SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(heard.start.c_str()));
  } else if (message == BFFM_SELCHANGED) {
    const std::wstring path = PathOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam));
    heard.events.push_back(path);
    SendMessageW(browser, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path.c_str()));
    // The flag travels in lParam: a path ending in /empty turns OK off, another turns it on again.
    SendMessageW(browser, BFFM_ENABLEOK, 0, path.ends_with(L"/empty") ? 0 : 1);
  }
  return 0;
}

class FolderBrowser : public OwnerTest {
 protected:
  void SetUp() override {
    OwnerTest::SetUp();
    // TMPDIR must be set, as there is no fallback. The folder name is fixed, so TearDown removes
    // the tree before the next test builds it.
    root_ = fs::path(std::getenv("TMPDIR")) / "browse";
    fs::create_directories(root_ / "Albums" / "2024");
    fs::create_directories(root_ / "empty");
    // A file among the folders, there to be absent from the browser's list.
    std::fclose(std::fopen((root_ / "photo.jpg").c_str(), "w"));
  }
  void TearDown() override {
    fs::remove_all(root_);
    OwnerTest::TearDown();
  }
  std::wstring Path(const char* below = nullptr) const {
    return kp::Utf8ToWide((below ? root_ / below : root_).string());
  }
  static std::vector<std::wstring> Listed(HWND dialog) {
    const HWND list = GetDlgItem(dialog, kFileListId);
    std::vector<std::wstring> names;
    for (int i = 0; i < SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++i) {
      wchar_t text[256] = {};
      LVITEMW cell{};
      cell.pszText = text;
      cell.cchTextMax = 256;
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&cell));
      names.push_back(text);
    }
    return names;
  }
  static void Pick(HWND dialog, int item) {
    LVITEMW state{};
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendDlgItemMessageW(dialog, kFileListId, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
  }
  fs::path root_;
};

TEST_F(FolderBrowser, TheCallbackMovesTheStartHearsEachSelectionAndSetsTheStatus) {
  Heard heard{Path(), {}};
  wchar_t name[MAX_PATH] = {};
  // The image index starts at -1 so that the 0 expected afterwards shows the call wrote it.
  BROWSEINFOW info{owner_, nullptr, name, L"Choose the folder of the photos", BIF_STATUSTEXT | BIF_RETURNONLYFSDIRS,
                   Callback, reinterpret_cast<LPARAM>(&heard), -1};
  std::vector<std::wstring> listed;
  std::wstring status, title;
  bool ok_on_empty = true;
  OnIdle() = [&](HWND dialog) {
    // The filled list marks the steps as done, so later idle messages pass by.
    if (!listed.empty()) return;
    listed = Listed(dialog);
    title = TextOf(GetDlgItem(dialog, kBrowseTitleId));
    Pick(dialog, 1);  // "empty": the callback disables OK
    ok_on_empty = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
    // Picked last because the callback then enables OK again, which the click below needs.
    Pick(dialog, 0);  // "Albums"
    status = TextOf(GetDlgItem(dialog, kBrowseStatusId));
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  };
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(PathOf(chosen), Path("Albums"));
  // The returned id list belongs to the caller and has to be freed.
  ILFree(chosen);
  EXPECT_EQ(std::wstring(name), L"Albums");
  EXPECT_EQ(info.iImage, 0);
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"Albums", L"empty"})) << "folders only";
  EXPECT_EQ(title, L"Choose the folder of the photos");
  EXPECT_FALSE(ok_on_empty);
  EXPECT_EQ(status, Path("Albums"));
  // Only a minimum is checked, together with the first two events and the last.
  ASSERT_GE(heard.events.size(), 3u);
  EXPECT_EQ(heard.events[0], L"initialized");
  EXPECT_EQ(heard.events[1], Path()) << "the folder the callback moved to";
  EXPECT_EQ(heard.events.back(), Path("Albums"));
}

TEST_F(FolderBrowser, TheEditBoxTakesATypedFolderAndTheRootBoundsTheBrowser) {
  PIDLIST_ABSOLUTE root = ILCreateFromPathW(Path().c_str());
  BROWSEINFOW info{owner_, root, nullptr, nullptr, BIF_EDITBOX | BIF_NEWDIALOGSTYLE, nullptr, 0, 0};
  std::wstring field, shown;
  bool up_enabled = true;
  int idles = 0;
  BoxAnswer outside{IDOK, {}, 0};
  OnIdle() = [&](HWND dialog) {
    // Counted up before the steps, so an idle message during the message box does not repeat them.
    if (idles++ > 0) return;
    up_enabled = IsWindowEnabled(GetDlgItem(dialog, kFolderUpId)) != FALSE;
    field = TextOf(GetDlgItem(dialog, kFileNameId));
    SetDlgItemTextW(dialog, kFolderFieldId, L"/");  // above the root: refused
    ClickAnswering(dialog, IDOK, outside);
    shown = TextOf(GetDlgItem(dialog, kFolderFieldId));
    // A relative name is taken from the folder shown, which must still be the root after the
    // refusal.
    SetDlgItemTextW(dialog, kFileNameId, L"Albums/2024");
    SetFocus(GetDlgItem(dialog, kFileNameId));
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  };
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  ILFree(root);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(PathOf(chosen), Path("Albums/2024"));
  ILFree(chosen);
  EXPECT_FALSE(up_enabled) << "the root is the top";
  EXPECT_EQ(outside.shown, 1);
  EXPECT_NE(outside.text.find(L"lies outside"), std::wstring::npos);
  EXPECT_EQ(shown, Path());
  EXPECT_EQ(field, L"browse") << "the selected folder's name";

  // The old hook does nothing after its first run, so a new one is needed to close the next
  // dialog.
  OnIdle() = [](HWND dialog) { SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0); };
  BROWSEINFOW cancelled{owner_, nullptr, nullptr, nullptr, 0, nullptr, 0, 0};
  EXPECT_EQ(SHBrowseForFolderW(&cancelled), nullptr);
  EXPECT_EQ(SHBrowseForFolderW(nullptr), nullptr);
}

}  // namespace
