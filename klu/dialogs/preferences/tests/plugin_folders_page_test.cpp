// SPDX-License-Identifier: GPL-3.0-or-later
// The filter plug-in folders page: folders added through the folder picker, a folder listed
// already refused with a message while the picker still remembers it, removing after the
// question, and a committed list written at once, the plug-in menu marked for rebuilding and
// the scanner started over it; an emptied list starts no scan.
#include "klu/dialogs/preferences/plugin_folders_page.h"

#include <filesystem>
#include <functional>
#include <vector>

#include "klu/editor/plugin_cache.h"
#include "klu/dialogs/preferences/tests/one_page_sheet.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/list_view.h"
#include "platform/ui/listbox.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using P = CSetupPluginsPage;
using PluginFoldersPageTest = PreferencePageTest;

// The folders of a double-zero list.
std::vector<std::wstring> Folders(const wchar_t* list) {
  std::vector<std::wstring> folders;
  for (const wchar_t* at = list; at && *at; at += std::wcslen(at) + 1) folders.emplace_back(at);
  return folders;
}

// The button answers the message box that shows next; its text is kept.
void AnswerNext(int button, std::wstring* message = nullptr) {
  null_host::WhenIdle([=] {
    const HWND box = ActiveMessageBox();
    if (message && box) *message = ItemText(box, 0xFFFF);
    Press(box ? box : ::GetActiveWindow(), button);
  });
}

// The folder picker, once it shows, takes the first folder inside the one it starts in; then
// `next` runs.
void PickFirstFolder(std::function<void()> next = nullptr) {
  null_host::WhenIdle([next] {
    const HWND picker = ::GetActiveWindow();
    LVITEMW state{};
    state.state = state.stateMask = LVIS_SELECTED;
    ::SendDlgItemMessageW(picker, kFileListId, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    if (next) next();
    ::SendDlgItemMessageW(picker, IDOK, BM_CLICK, 0, 0);
  });
}

TEST_F(PluginFoldersPageTest, FoldersAreAddedOnceRemovedAfterTheQuestionAndCommittedWithAScan) {
  // Each folder alone in its parent, where the picker starts.
  const fs::path parentOne = kelvo::test::MakeTempDir("plugins one"), parentTwo = kelvo::test::MakeTempDir("plugins two");
  fs::create_directories(parentOne / "filters one");
  fs::create_directories(parentTwo / "filters two");
  const std::wstring first = kp::Utf8ToWide((parentOne / "filters one").string());
  const std::wstring second = kp::Utf8ToWide((parentTwo / "filters two").string());
  const std::wstring list = first + L'\0';
  coordinator_->SetPluginPathList(list.c_str());
    OpenOnRecord<P>();
  EXPECT_FALSE(Enabled(P::kRemoveId)) << "nothing selected";
  EXPECT_TRUE(Enabled(P::kRemoveAllId));

  KbaSaveRegStringW(L"Preferences\\Plugins", L"LastPath", kp::Utf8ToWide(parentOne.string()).c_str(), 0);
  std::wstring message;
  PickFirstFolder([&] { AnswerNext(IDOK, &message); });
  Click(P::kAddId);
  EXPECT_EQ(message, LoadText(P::kAlreadyListed));
  EXPECT_FALSE(Modified());
  EXPECT_EQ(StoredText(L"Preferences\\Plugins", L"LastPath"), first) << "remembered all the same";

  KbaSaveRegStringW(L"Preferences\\Plugins", L"LastPath", kp::Utf8ToWide(parentTwo.string()).c_str(), 0);
  PickFirstFolder();
  Click(P::kAddId);
  EXPECT_TRUE(Modified());
  EXPECT_EQ(StoredText(L"Preferences\\Plugins", L"LastPath"), second);

  ::SendDlgItemMessageW(page_, P::kListId, LB_SETCURSEL, 0, 0);
  ::SendMessageW(page_, WM_COMMAND, MAKEWPARAM(P::kListId, LBN_SELCHANGE), 0);
  EXPECT_TRUE(Enabled(P::kRemoveId));
  AnswerNext(IDNO);
  Click(P::kRemoveId);
  EXPECT_EQ(::SendDlgItemMessageW(page_, P::kListId, LB_GETCOUNT, 0, 0), 2) << "answered No";
  AnswerNext(IDYES);
  Click(P::kRemoveId);
  Apply();
  EXPECT_FALSE(Modified());
  EXPECT_EQ(Folders(coordinator_->GetPluginPathList()), std::vector<std::wstring>{second});
  wchar_t* stored = KbaLoadRegDNTStringW(L"Preferences\\General", L"8bfPluginPathList", nullptr, 0);
  EXPECT_EQ(Folders(stored), std::vector<std::wstring>{second}) << "written at once";
  KbaFreeLoadedStringW(stored);
  EXPECT_TRUE(IsPlugInMenuOutOfDate());
  EXPECT_EQ(StoredInt(L"PlugIns", L"ScanState"), 0) << "the scanner was started";
}

TEST_F(PluginFoldersPageTest, RemovingTheLastFolderStoresAnEmptyListAndStartsNoScan) {
  coordinator_->SetPluginPathList(L"/plug-ins/only\0");
    OpenOnRecord<P>();
  AnswerNext(IDYES);
  Click(P::kRemoveAllId);
  EXPECT_TRUE(Modified());
  EXPECT_FALSE(Enabled(P::kRemoveAllId));
  Apply();
  EXPECT_EQ(coordinator_->GetPluginPathList(), nullptr);
  EXPECT_EQ(StoredInt(L"PlugIns", L"ScanState"), -7);
}

}  // namespace
