// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace dialogs on the headless host, driven through their controls: the name dialog
// refuses an empty name and stays open, the delete dialog lists the stored names in order and
// gives back the chosen index.
#include "klu/dialogs/workspaces/workspace_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// Scripts modal dialogs with callbacks queued before DoModal, because DoModal does not return
// until the dialog closes. A callback runs when a modal loop goes idle, finds its window with
// GetActiveWindow, acts as the user would and records what it saw. The checks come after DoModal
// has returned, on those records and on the dialog object's public result.
class WorkspaceDialogsTest : public OwnedDialogTest {
 protected:
  WorkspaceDialogsTest() : OwnedDialogTest("Software\\KelvoWorkspaceDialogsTest", L"WorkspaceOwner") {}
};

TEST_F(WorkspaceDialogsTest, TheNameDialogOffersTheProposalAndRefusesAnEmptyName) {
  CWorkspaceNameDlg dialog(&ownerWnd_, L"Workspace 3");
  struct Seen {
    std::wstring shown;
    DWORD selection = 0;
    bool editFocused = false;
    std::wstring message;
    bool openAfterMessage = false;
    bool editFocusedAfterMessage = false;
  } seen;
  // Kept for the third step, since the message box becomes the active window in between.
  HWND shown = nullptr;
  null_host::WhenIdle([&] {
    shown = GetActiveWindow();
    const HWND edit = GetDlgItem(shown, CWorkspaceNameDlg::kNameId);
    seen.shown = ItemText(shown, CWorkspaceNameDlg::kNameId);
    seen.selection = static_cast<DWORD>(SendMessageW(edit, EM_GETSEL, 0, 0));
    seen.editFocused = GetFocus() == edit;
    SetWindowTextW(edit, L"");
    Press(shown, IDOK);
  });
  // Pressing OK on the empty name opens the message box in a nested modal loop, where this step
  // runs. Item 0xFFFF is read as the box's message.
  null_host::WhenIdle([&] {
    const HWND box = GetActiveWindow();
    seen.message = ItemText(box, 0xFFFF);
    Press(box, IDOK);
  });
  // Runs in the dialog's own loop again once the box is closed, and ends it with a name that is
  // accepted.
  null_host::WhenIdle([&] {
    const HWND edit = GetDlgItem(shown, CWorkspaceNameDlg::kNameId);
    seen.openAfterMessage = IsWindow(shown) && GetActiveWindow() == shown;
    seen.editFocusedAfterMessage = GetFocus() == edit;
    SetWindowTextW(edit, L"Evening light");
    Press(shown, IDOK);
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(seen.shown, L"Workspace 3");
  EXPECT_EQ(LOWORD(seen.selection), 0);
  // EM_GETSEL packs the start into the low word and the end into the high one. The proposal has 11
  // characters, so 0 to 11 is the whole text.
  EXPECT_EQ(HIWORD(seen.selection), 11);
  EXPECT_TRUE(seen.editFocused);
  EXPECT_EQ(seen.message, Text(CWorkspaceNameDlg::kEmptyNameText));
  // Rules out a match between two empty texts, which the comparison above would accept.
  EXPECT_FALSE(seen.message.empty());
  EXPECT_TRUE(seen.openAfterMessage);
  EXPECT_TRUE(seen.editFocusedAfterMessage);
  EXPECT_EQ(std::wstring(dialog.m_strName.GetString()), L"Evening light");

  // Cancel leaves the proposal as it was.
  CWorkspaceNameDlg cancelled(&ownerWnd_, L"Workspace 3");
  null_host::WhenIdle([] {
    const HWND active = GetActiveWindow();
    SetDlgItemTextW(active, CWorkspaceNameDlg::kNameId, L"Other");
    Press(active, IDCANCEL);
  });
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(std::wstring(cancelled.m_strName.GetString()), L"Workspace 3");
}

TEST_F(WorkspaceDialogsTest, TheDeleteDialogListsTheStoredNamesAndGivesTheChosenIndex) {
  struct Case {
    const char* what;
    std::vector<const wchar_t*> names;  // null: the entry has no name
    int pick;                           // -2: leave the first selection
    std::vector<std::wstring> listed;
    int chosen;
  };
  // The picks use -2 for no change because -1 already has a meaning: it is the index expected from
  // an empty list.
  const Case cases[] = {
      {"no workspaces", {}, -2, {}, -1},
      {"first selected", {L"Portraits", L"Landscapes"}, -2, {L"Portraits", L"Landscapes"}, 0},
      {"a name missing", {L"Portraits", nullptr, L"Night"}, 2, {L"Portraits", L"", L"Night"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the keys of the case before. Otherwise the third case, which writes no name for
    // index 1, would find Landscapes there from the second.
    KbaDeleteRegKeyRecursiveW(L"Workspaces", 0);
    KbaSaveRegIntW(L"Workspaces\\Manager", L"count", static_cast<int>(c.names.size()), 0);
    for (size_t i = 0; i < c.names.size(); ++i) {
      const std::wstring key = L"Workspaces\\Manager\\" + std::to_wstring(i);
      KbaSaveRegStringW(key.c_str(), L"keyName", (L"Workspace" + std::to_wstring(i)).c_str(), 0);
      // A null name leaves the value unwritten. The entry still counts and is expected as an empty
      // line, so Night keeps index 2.
      if (c.names[i] != nullptr) KbaSaveRegStringW(key.c_str(), L"name", c.names[i], 0);
    }
    std::vector<std::wstring> listed;
    null_host::WhenIdle([&] {
      const HWND dialog = GetActiveWindow();
      const HWND list = GetDlgItem(dialog, CWorkspaceDeleteDlg::kListId);
      const int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        listed.emplace_back(text);
      }
      // CB_SETCURSEL sends no selection notification, so the dialog has to ask the list for its
      // index when OK is pressed.
      if (c.pick != -2) SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(c.pick), 0);
      Press(dialog, IDOK);
    });
    const std::vector<WorkspaceEntry> entries = workspaces::List();
    CWorkspaceDeleteDlg dialog(&ownerWnd_, entries);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(dialog.m_nChosen, c.chosen);
  }
}

}  // namespace
