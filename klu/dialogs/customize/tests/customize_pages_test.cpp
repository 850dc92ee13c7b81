// SPDX-License-Identifier: GPL-3.0-or-later
// The customize sheet's pages on the headless host, driven from inside the sheet's modal
// loop: Cancel puts back the stored hot keys, hidden commands and tool-bar layouts byte for
// byte, a key in use is refused with its holder named, a new key runs its command at once,
// the icon size reaches every window's tool bars, and the presets save and apply.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/acquire/preset_save_dialog.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/customize/customize_ui_sheet.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/editor/editor_frame.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_log.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/user.h"
#include "platform/win/registry.h"

namespace {

namespace host = kp::ui::null_host;

// The tests rely on the keys and menu places noted beside these ids, for instance on Ctrl+C being
// held by kCopy. If the command table's defaults change, the expected texts and key lists below
// have to change with them.
constexpr int kCopy = 10386;      // IDM_GLOBAL_COPY, Ctrl+C everywhere
constexpr int kRename = 10434;    // IDM_GLOBAL_RENAME, in the browser's menu
constexpr int kDelete = 10393;    // IDM_GLOBAL_DELETEFILE: Delete fixed, Ctrl+Delete in the editors
constexpr int kCurves = 10389;    // IDM_GLOBAL_CURVES, in the editor's menu
constexpr int kEditPhoto = 10029;  // IDM_BROWSE_EDITIMAGE, the browser's only
constexpr int kExport = 10182;     // IDM_EDITOR_EXPORT: Ctrl+Shift+E, in no menu, so without a text

// Every value below the key, recursively, as "path\name" -> type and bytes.
using RegistryDump = std::map<std::wstring, std::string>;

// Appends to the dump and calls itself for each subkey, so the path grows by one name per level.
// The type goes in front of the bytes: a REG_DWORD of 1 becomes "4:" followed by the bytes 01 00
// 00 00, and a value that keeps its bytes but changes its type still counts as different.
void DumpKey(HKEY key, const std::wstring& path, RegistryDump* dump) {
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    // Set again on every pass, because the call takes the buffer's capacity in these variables and
    // overwrites it with the length found. Left alone, a short name would shrink the room for the
    // next one. The same holds for the data size and for the subkey names below.
    DWORD nameLength = 256;
    BYTE data[8192];
    DWORD size = sizeof(data);
    DWORD type = 0;
    if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    (*dump)[path + L"\\" + name] = std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data), size);
  }
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD nameLength = 256;
    if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY child = nullptr;
    if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
    DumpKey(child, path + L"\\" + name, dump);
    RegCloseKey(child);
  }
}

// Gives an empty map when the key does not exist. Two empty dumps compare equal, so a test that
// compares dumps should first make sure that the one it starts from holds something.
RegistryDump Dump(const wchar_t* subkey) {
  RegistryDump dump;
  HKEY root = KbaGetRegRootKey(0, 1);
  HKEY key = nullptr;
  if (root != nullptr && RegOpenKeyExW(root, subkey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DumpKey(key, subkey, &dump);
    RegCloseKey(key);
  }
  if (root != nullptr) RegCloseKey(root);
  return dump;
}

// The stored state a customize sheet may change: the command table's two values and the
// customizable tool bars, written as the application writes them at its exit.
RegistryDump StoredCustomization() {
  // The saves come first, so the dump shows what the table and the layouts hold in memory at this
  // moment, not merely what was last written. Calling this after a sheet has closed therefore also
  // finds a change that is left in memory only.
  CCommandTable::SaveCustomHotkeys();
  CCommandTable::SaveHiddenCommands();
  theToolBarLayouts.Save(-1, nullptr);
  RegistryDump dump = Dump(L"CommandConfig");
  // No entry is lost in the merge: every path starts with the name of its own subkey, so the two
  // dumps have no key in common.
  dump.merge(Dump(L"ToolBars11"));
  return dump;
}

// In screen coordinates, so positions shift with the parent window; the tests that use it compare
// widths only.
RECT RectOf(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return r;
}

// The module tab set's stand-in: what the layouts told it.
class BarsWindow : public CToolBarLayoutsClient {
 public:
  // Each call is kept as one text with its arguments in order, such as "Refresh(-1,1,1)". Tests
  // compare the whole list, so an additional or repeated call fails them just as a missing one
  // does.
  void RefreshToolBar(int bar, int argument1, int argument2) override {
    told.push_back("Refresh(" + std::to_string(bar) + "," + std::to_string(argument1) + "," +
                   std::to_string(argument2) + ")");
  }
  void ShowToolBar(int bar, BOOL show) override {
    told.push_back("Show(" + std::to_string(bar) + "," + std::to_string(show) + ")");
  }
  std::vector<std::string> told;
};

// Gives each test an initialized command table and tool-bar layouts, a client that records what
// the layouts report, and a visible main window to own the sheet. A test normally hands its steps
// to RunSheet and then checks what is left once the sheet is gone.
class CustomizePagesTest : public ShellDialogTest {
 protected:
  CustomizePagesTest() : ShellDialogTest("Software\\KelvoCustomizePagesTest") {}
  void SetUp() override {
    // A fatal failure in the base's set-up returns from here at once, before the table and the
    // layouts are initialized on top of it.
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    CCommandTable::Initialize();
    theToolBarLayouts.Init();
    theToolBarLayouts.SetModuleTabSet(&bars_);
    main_ = ::CreateWindowExW(0, log_.ClassName().c_str(), L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                              nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    ::DestroyWindow(main_);
    // The layouts are a global that outlives the fixture, so the pointer to bars_ has to be taken
    // back before the member is destroyed.
    theToolBarLayouts.SetModuleTabSet(nullptr);
    CCommandTable::Shutdown(false);
    ShellDialogTest::TearDown();
  }
  CWnd* Main() { return CWnd::FromHandle(main_); }

  // Runs the sheet modally on the page; the steps run in its loop, then it ends with `end`.
  INT_PTR RunSheet(UINT page, int toolBar, std::function<void(CCustomizeUISheet&)> steps, UINT end) {
    CCustomizeUISheet sheet(Main(), page, toolBar);
    host::WhenIdle([&] {
      steps(sheet);
      // Posted after the steps whatever became of them: a failed ASSERT inside the steps leaves
      // only their own lambda, so the sheet still ends and the test does not hang in the modal
      // loop.
      sheet.PostMessage(WM_COMMAND, end, 0);
    });
    return sheet.DoModal();
  }
  // Sends the page the notification of a click without going through the button. A check box is
  // therefore not toggled, and callers set its state with CheckDlgButton first; a disabled button
  // is not skipped either, so this also reaches the page's own handling of a command it has
  // greyed.
  static void Click(CWnd& page, UINT id) {
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(page.GetDlgItem(id)->m_hWnd));
  }
  static std::wstring Text(CWnd& page, UINT id) {
    wchar_t text[256]{};
    ::GetDlgItemTextW(page.m_hWnd, static_cast<int>(id), text, 256);
    return text;
  }
  static bool Enabled(CWnd& page, UINT id) { return ::IsWindowEnabled(::GetDlgItem(page.m_hWnd, static_cast<int>(id))); }
  // Makes the row of the command current in a grouped list; false when it has none.
  static bool SelectCommand(CExtListCtrl& list, int command) {
    // Groups are opened first so that rows inside a collapsed one can be found. Group heads are
    // passed over in the loop, as they stand for no command.
    list.ExpandAll();
    for (int i = 0; i < list.GetItemCount(); ++i) {
      if (!list.GetItem(i)->head && RowCommand(list.GetItem(i)) == command) {
        list.SetCurSel(i, TRUE, TRUE);
        return true;
      }
    }
    return false;
  }
  // Puts the key into the page's key field as typing it would, then tells the page.
  static void SetFieldKey(CCustomizeKeyboardPg& page, WORD key, WORD modifiers) {
    CWnd* field = page.GetDlgItem(CCustomizeKeyboardPg::kHotKeyField);
    // The hot-key control takes the virtual key in the low byte and the modifiers in the high
    // byte. Ctrl+Alt+J is 0x4A with HOTKEYF_CONTROL | HOTKEYF_ALT = 0x06, so 0x064A is sent.
    field->SendMessage(HKM_SETHOTKEY, key | (modifiers << 8));
    page.SendMessage(WM_COMMAND, MAKEWPARAM(CCustomizeKeyboardPg::kHotKeyField, EN_CHANGE),
                     reinterpret_cast<LPARAM>(field->m_hWnd));
  }
  // The texts come in the order of the rows, so comparisons with the result check the order of the
  // keys as well as their names.
  static std::vector<std::wstring> Keys(CCustomizeKeyboardPg& page) {
    std::vector<std::wstring> keys;
    for (int i = 0; i < page.KeyList().GetItemCount(); ++i) keys.push_back(page.KeyList().GetItemText(i));
    return keys;
  }

  BarsWindow bars_;
  host::MessageLog log_{L"CustomizePagesMain"};
  HWND main_ = nullptr;
};

TEST_F(CustomizePagesTest, CancelPutsBackTheStoredKeysHiddenCommandsAndToolBarsByteForByte) {
  // One command is hidden before the snapshot, so Cancel has to bring back a stored hidden command
  // and cannot pass by merely showing everything again.
  CCommandTable::SetVisible(kCopy, false);
  const RegistryDump before = StoredCustomization();
  // Guards the comparison at the end, which would prove nothing between two empty dumps.
  ASSERT_FALSE(before.empty());
  const INT_PTR result = RunSheet(
      CCustomizeUISheet::kMenuPage, 0,
      [&](CCustomizeUISheet& sheet) {
        CCustomizeMenuPg& menu = sheet.MenuPage();
        ASSERT_TRUE(SelectCommand(menu.CommandList(), kRename));
        menu.CommandList().ToggleCheck(menu.CommandList().GetCurSel());
        CommandState state{};
        CCommandTable::GetCommandState(kRename, &state);
        EXPECT_FALSE(state.visible) << "hidden at once";
        sheet.SetActivePage(CCustomizeUISheet::kKeyboardPage);
        CCustomizeKeyboardPg& keyboard = sheet.KeyboardPage();
        ASSERT_TRUE(SelectCommand(keyboard.CommandList(), kRename));
        // The command gets a new key, and then the first key in its list is taken away. Cancel
        // thus has to undo both an addition and a removal.
        SetFieldKey(keyboard, 'J', HOTKEYF_CONTROL | HOTKEYF_ALT);
        Click(keyboard, CCustomizeKeyboardPg::kAssign);
        keyboard.KeyList().SetCurSel(0, TRUE, TRUE);
        Click(keyboard, CCustomizeKeyboardPg::kRemove);
        sheet.SetActivePage(CCustomizeUISheet::kToolBarPage);
        CCustomizeToolbarPg& bars = sheet.ToolBarPage();
        bars.CurrentList().SetCurSel(0, TRUE, TRUE);
        Click(bars, CCustomizeToolbarPg::kRemove);
        // The box is cleared by hand because Click only notifies the page, which then reads the
        // state. The layout is expected to be hidden while the sheet is still open.
        bars.CheckDlgButton(CCustomizeToolbarPg::kVisible, BST_UNCHECKED);
        Click(bars, CCustomizeToolbarPg::kVisible);
        EXPECT_FALSE(theToolBarLayouts.IsVisible(0));
      },
      IDCANCEL);
  EXPECT_EQ(result, IDCANCEL);
  // StoredCustomization saves again before it reads, so this compares the state after Cancel in
  // memory too. The changes made on all three pages have to be gone for the dumps to match.
  EXPECT_TRUE(StoredCustomization() == before);
  CommandState state{};
  CCommandTable::GetCommandState(kRename, &state);
  EXPECT_TRUE(state.visible);
}

TEST_F(CustomizePagesTest, OkKeepsTheChangesInTheTableAndTheLayouts) {
  // A copy of the items, not a reference: the sheet changes this very layout as its buttons are
  // used.
  const std::vector<SExtToolBarEntry> before = theToolBarLayouts.GetLayout(2)->items;
  RunSheet(
      CCustomizeUISheet::kToolBarPage, 2,
      [&](CCustomizeUISheet& sheet) {
        CCustomizeToolbarPg& bars = sheet.ToolBarPage();
        ASSERT_EQ(bars.GetToolbar(), 2);
        bars.CurrentList().SetCurSel(0, TRUE, TRUE);
        Click(bars, CCustomizeToolbarPg::kRemove);
      },
      IDOK);
  const std::vector<SExtToolBarEntry> after = theToolBarLayouts.GetLayout(2)->items;
  // Has to be fatal, since std::equal below reads as many elements from the old list as the new
  // one has. With buttons a, b, c before, the new list must be b, c: one shorter and equal to the
  // old one from its second element.
  ASSERT_EQ(after.size() + 1, before.size());
  EXPECT_TRUE(std::equal(after.begin(), after.end(), before.begin() + 1));
  // A separate object that is filled from the registry alone, so the match shows that OK wrote the
  // layout and did not just leave it in the global one.
  CToolBarLayouts stored;
  stored.Init();
  stored.Load(2, nullptr);
  EXPECT_EQ(stored.GetLayout(2)->items, after) << "written under the bar's own key";
}

// The field's text for a key, with the page's verdict.
TEST_F(CustomizePagesTest, AKeyInUseIsRefusedNamingItsHolder) {
  // The second and third rows use the same key, Ctrl+Delete, which Delete holds in the editors
  // only. For Curves, an editor command, it is a conflict; for the browser's edit command the two
  // never apply together, so the key is free. The last two columns are the text shown and whether
  // Assign is enabled.
  const struct {
    const char* name;
    bool editorSet;
    int command;
    WORD key;
    WORD modifiers;
    const wchar_t* information;
    bool assignable;
  } cases[] = {
      {"held everywhere", false, kRename, 'C', HOTKEYF_CONTROL, L"Already assigned to: Copy", false},
      {"held where the command applies", true, kCurves, VK_DELETE, HOTKEYF_CONTROL, L"Already assigned to: Delete",
       false},
      {"held only where the command does not apply", false, kEditPhoto, VK_DELETE, HOTKEYF_CONTROL,
       L"The key is free.", true},
      {"free", false, kRename, 'J', HOTKEYF_CONTROL | HOTKEYF_ALT, L"The key is free.", true},
  };
  RunSheet(
      CCustomizeUISheet::kKeyboardPage, 0,
      [&](CCustomizeUISheet& sheet) {
        CCustomizeKeyboardPg& page = sheet.KeyboardPage();
        for (const auto& row : cases) {
          SCOPED_TRACE(row.name);
          CComboBox* set = static_cast<CComboBox*>(page.GetDlgItem(CCustomizeKeyboardPg::kCommandSetCombo));
          set->SetCurSel(row.editorSet ? 1 : 0);
          // A combo box sends no CBN_SELCHANGE when its selection is set by a program, so the page
          // has to be told of the new command set by hand.
          page.SendMessage(WM_COMMAND, MAKEWPARAM(CCustomizeKeyboardPg::kCommandSetCombo, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(set->m_hWnd));
          ASSERT_TRUE(SelectCommand(page.CommandList(), row.command));
          SetFieldKey(page, row.key, row.modifiers);
          EXPECT_EQ(Text(page, CCustomizeKeyboardPg::kInformation), row.information);
          EXPECT_EQ(Enabled(page, CCustomizeKeyboardPg::kAssign), row.assignable);
        }
      },
      IDCANCEL);
}

TEST_F(CustomizePagesTest, TheKeysOfACommandAreThoseOfTheChosenModuleAndFixedOnesStay) {
  RunSheet(
      CCustomizeUISheet::kKeyboardPage, 0,
      [&](CCustomizeUISheet& sheet) {
        CCustomizeKeyboardPg& page = sheet.KeyboardPage();
        ASSERT_TRUE(SelectCommand(page.CommandList(), kDelete));
        EXPECT_EQ(Keys(page), std::vector<std::wstring>{L"Delete"}) << "Ctrl+Delete is the editors' own";
        EXPECT_FALSE(Enabled(page, CCustomizeKeyboardPg::kRemove)) << "a fixed key";
        // A letter pressed alone in the field becomes Ctrl and the letter.
        CWnd* field = page.GetDlgItem(CCustomizeKeyboardPg::kHotKeyField);
        // The key press goes through the host's keyboard input, so the field needs the focus to
        // receive it, unlike SetFieldKey, which writes the value directly.
        field->SetFocus();
        host::PressKey('J');
        // No modifier is held, yet the field is to report 0x024A: J (0x4A) in the low byte and
        // HOTKEYF_CONTROL (0x02) in the high byte.
        EXPECT_EQ(field->SendMessage(HKM_GETHOTKEY), static_cast<LRESULT>('J' | (HOTKEYF_CONTROL << 8)));
        EXPECT_EQ(Text(page, CCustomizeKeyboardPg::kInformation), L"Already assigned to: Compare photos")
            << "the page followed, naming the holder";
        // Ctrl+Shift+E belongs to kExport, so the expected text ends in 10182.
        SetFieldKey(page, 'E', HOTKEYF_CONTROL | HOTKEYF_SHIFT);
        EXPECT_EQ(Text(page, CCustomizeKeyboardPg::kInformation),
                  L"Already assigned to the command " + std::to_wstring(kExport))
            << "a holder without a text is named by its number";
      },
      IDCANCEL);
}

TEST_F(CustomizePagesTest, AnAssignedKeyRunsItsCommandAtOnceInItsModule) {
  // A window of its own that records its messages stands for the browser, so the command can be
  // seen arriving at the window whose key was translated.
  host::MessageLog browser{L"CustomizePagesBrowser"};
  const HWND window = ::CreateWindowExW(0, browser.ClassName().c_str(), L"Browser", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                        100, nullptr, nullptr, nullptr, nullptr);
  RunSheet(
      CCustomizeUISheet::kKeyboardPage, 0,
      [&](CCustomizeUISheet& sheet) {
        CCustomizeKeyboardPg& page = sheet.KeyboardPage();
        ASSERT_TRUE(SelectCommand(page.CommandList(), kRename));
        SetFieldKey(page, 'J', HOTKEYF_CONTROL | HOTKEYF_ALT);
        Click(page, CCustomizeKeyboardPg::kAssign);
        // The new key is added after the existing F2 and does not replace it. The field is then
        // empty, as HKM_GETHOTKEY gives 0 when it holds no key.
        EXPECT_EQ(Keys(page), (std::vector<std::wstring>{L"F2", L"Ctrl+Alt+J"}));
        EXPECT_EQ(page.GetDlgItem(CCustomizeKeyboardPg::kHotKeyField)->SendMessage(HKM_GETHOTKEY), 0);
      },
      IDOK);
  // The message below carries only the letter J; that Ctrl and Alt are down has to come from the
  // host's key state. Both are released after the call so that they do not stay held for what
  // follows.
  host::KeyDown(VK_CONTROL);
  host::KeyDown(VK_MENU);
  const MSG press{window, WM_SYSKEYDOWN, 'J', 0, 0, {}};
  EXPECT_TRUE(CCommandTable::TranslateHotkey(window, &press, kContextBrowser));
  host::KeyUp(VK_MENU);
  host::KeyUp(VK_CONTROL);
  bool ran = false;
  // The low word of wParam is the command's id. The log may hold other messages of the window, so
  // every entry is looked at and one match is enough.
  for (const auto& entry : browser.Entries()) ran |= entry.message == WM_COMMAND && LOWORD(entry.wParam) == kRename;
  EXPECT_TRUE(ran);
  ::DestroyWindow(window);
}

TEST_F(CustomizePagesTest, TheIconSizeReachesEveryToolBarAndCancelTakesItBack) {
  RunSheet(
      CCustomizeUISheet::kToolBarPage, 0,
      [&](CCustomizeUISheet& sheet) {
        CCustomizeToolbarPg& bars = sheet.ToolBarPage();
        // Drops what was reported while the sheet opened, so the list below holds only what the
        // click caused.
        bars_.told.clear();
        bars.CheckDlgButton(CCustomizeToolbarPg::kLargeIcons, BST_CHECKED);
        Click(bars, CCustomizeToolbarPg::kLargeIcons);
        // One report with -1 for the bar covers all tool bars; the last argument is the new size,
        // 1 for large. Cancel has to send the same report with 0.
        EXPECT_EQ(bars_.told, std::vector<std::string>{"Refresh(-1,1,1)"});
        EXPECT_TRUE(bars.CurrentList().largeIcons);
        bars_.told.clear();
      },
      IDCANCEL);
  EXPECT_EQ(bars_.told, std::vector<std::string>{"Refresh(-1,1,0)"});
  EXPECT_FALSE(coordinator_->GetLargeIcons()) << "written only on OK";
  // The sheet is run again from the small size that Cancel brought back, this time ending with OK,
  // after which the coordinator's own setting has to be changed.
  RunSheet(
      CCustomizeUISheet::kToolBarPage, 0,
      [&](CCustomizeUISheet& sheet) {
        sheet.ToolBarPage().CheckDlgButton(CCustomizeToolbarPg::kLargeIcons, BST_CHECKED);
        Click(sheet.ToolBarPage(), CCustomizeToolbarPg::kLargeIcons);
      },
      IDOK);
  EXPECT_TRUE(coordinator_->GetLargeIcons());
}

// A real editor tab, known to the coordinator as the application's editors are: the icon size
// reaches its tool bars and tool column, and Cancel takes it back.
TEST_F(CustomizePagesTest, TheIconSizeReachesAnEditorTabsToolBars) {
  CKluEditor editor;
  ASSERT_TRUE(editor.CreateIn(Main(), 0));
  ::SetWindowPos(editor.GetSafeHwnd(), nullptr, 0, 0, 1000, 700, SWP_NOZORDER);
  // The coordinator is given a pointer to this local editor, so the list has to be cleared before
  // the test returns and the editor is destroyed.
  coordinator_->Editors().Append(&editor);
  // The sizes before the change are measured and not written as numbers, so the test asks only
  // that large is larger than small and that Cancel returns to exactly the same values.
  const int smallButtons = editor.ReBar().GetButtonSize();
  const RECT smallColumn = RectOf(editor.ToolColumn().m_hWnd);
  RunSheet(
      CCustomizeUISheet::kToolBarPage, 0,
      [&](CCustomizeUISheet& sheet) {
        sheet.ToolBarPage().CheckDlgButton(CCustomizeToolbarPg::kLargeIcons, BST_CHECKED);
        Click(sheet.ToolBarPage(), CCustomizeToolbarPg::kLargeIcons);
        EXPECT_GT(editor.ReBar().GetButtonSize(), smallButtons) << "the editor's bars take the large buttons";
        const RECT largeColumn = RectOf(editor.ToolColumn().m_hWnd);
        EXPECT_GT(largeColumn.right - largeColumn.left, smallColumn.right - smallColumn.left) << "and its tool column";
      },
      IDCANCEL);
  EXPECT_EQ(editor.ReBar().GetButtonSize(), smallButtons);
  const RECT column = RectOf(editor.ToolColumn().m_hWnd);
  EXPECT_EQ(column.right - column.left, smallColumn.right - smallColumn.left);
  coordinator_->Editors().Clear();
}

TEST_F(CustomizePagesTest, TheToolBarListsOfferWhatTheBarLacksAndKeepTheEndRowLast) {
  RunSheet(
      CCustomizeUISheet::kToolBarPage, 4,
      [&](CCustomizeUISheet& sheet) {
        CCustomizeToolbarPg& bars = sheet.ToolBarPage();
        CToolBarIconListCtrl& current = bars.CurrentList();
        CToolBarIconListCtrl& available = bars.AvailableList();
        const int count = current.GetItemCount();
        // The last row closes the list and is no button of the bar. It can be selected but neither
        // removed nor moved, and the buttons stay in front of it.
        const int end = count - 1;
        ASSERT_TRUE(current.IsEndRow(end));
        current.SetCurSel(end, TRUE, TRUE);
        EXPECT_FALSE(Enabled(bars, CCustomizeToolbarPg::kRemove));
        EXPECT_FALSE(Enabled(bars, CCustomizeToolbarPg::kMoveUp));
        // The list asks its parent before a drag from the end row and a drop after it.
        EXPECT_EQ(bars.SendMessage(WM_EXTLIST_NOTIFY, MAKEWPARAM(CCustomizeToolbarPg::kCurrentList,
                                                                 kExtListCanStartDrag), 0), 1);
        EXPECT_EQ(bars.SendMessage(WM_EXTLIST_NOTIFY, MAKEWPARAM(CCustomizeToolbarPg::kCurrentList,
                                                                 kExtListCanDropBefore), -1), 1);
        // Remove is disabled here, but Click notifies the page all the same, so this checks that
        // the page itself refuses to remove the end row.
        Click(bars, CCustomizeToolbarPg::kRemove);
        EXPECT_EQ(current.GetItemCount(), count) << "the end row stays";
        // Removing the first button puts it back among the offered ones.
        const int first = CToolBarIconListCtrl::RowCommand(current.GetItem(0));
        // Reads the available list anew on each call, so the same function serves before and after
        // the removal, which changes that list's rows.
        const auto offered = [&](int command) {
          for (int i = 0; i < available.GetItemCount(); ++i) {
            if (CToolBarIconListCtrl::RowCommand(available.GetItem(i)) == command) return true;
          }
          return false;
        };
        EXPECT_FALSE(offered(first));
        current.SetCurSel(0, TRUE, TRUE);
        Click(bars, CCustomizeToolbarPg::kRemove);
        EXPECT_TRUE(offered(first));
        EXPECT_TRUE(current.IsEndRow(current.GetItemCount() - 1));
        // The layout has followed the list while the sheet is still open, before either OK or
        // Cancel.
        EXPECT_EQ(theToolBarLayouts.GetLayout(4)->items, current.Buttons());
      },
      IDCANCEL);
}

// Every bar of the combo is named after its module, and every row of both button lists
// carries a label and, for a command, that command's icon.
TEST_F(CustomizePagesTest, EveryBarIsNamedAndEveryButtonRowShowsItsLabelAndIcon) {
  RunSheet(
      CCustomizeUISheet::kToolBarPage, 6,
      [&](CCustomizeUISheet& sheet) {
        CCustomizeToolbarPg& bars = sheet.ToolBarPage();
        CComboBox* combo = static_cast<CComboBox*>(bars.GetDlgItem(CCustomizeToolbarPg::kToolBarCombo));
        ASSERT_EQ(combo->GetCount(), CCustomizeToolbarPg::kCustomizableBars);
        for (int bar = 0; bar < CCustomizeToolbarPg::kCustomizableBars; ++bar) {
          CString entry;
          combo->GetLBText(bar, entry);
          const std::wstring text(entry.GetString());
          const size_t dash = text.find(L" - ");
          // The separator is three characters long, and there must be text on both sides of it. "A
          // - B" passes, with the dash found at 1 and 4 below the length 5; "A - " fails, as 4 is
          // not below its length 4.
          EXPECT_TRUE(dash != std::wstring::npos && dash > 0 && dash + 3 < text.size()) << "bar " << bar << ": " << entry.GetString();
          combo->SetCurSel(bar);
          bars.SendMessage(WM_COMMAND, MAKEWPARAM(CCustomizeToolbarPg::kToolBarCombo, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(combo->m_hWnd));
          for (CToolBarIconListCtrl* list : {&bars.AvailableList(), &bars.CurrentList()}) {
            for (int row = 0; row < list->GetItemCount(); ++row) {
              const int command = CToolBarIconListCtrl::RowCommand(list->GetItem(row));
              EXPECT_STRNE(list->GetItemText(row), L"") << "bar " << bar << ", command " << command;
              // A row with command 0 stands for no command, and a negative image index means the
              // command has no icon. Such rows need a label only.
              if (command != 0 && CCommandTable::GetImageIndex(command) >= 0) {
                EXPECT_EQ(list->GetItemIcon(row), command) << "bar " << bar << ": the icon cell draws the command's icon";
              }
            }
          }
        }
      },
      IDCANCEL);
}

TEST_F(CustomizePagesTest, PresetsSaveAndApplyForTheActivePage) {
  RunSheet(
      CCustomizeUISheet::kKeyboardPage, 0,
      [&](CCustomizeUISheet& sheet) {
        CCustomizeKeyboardPg& page = sheet.KeyboardPage();
        ASSERT_TRUE(SelectCommand(page.CommandList(), kRename));
        SetFieldKey(page, 'J', HOTKEYF_CONTROL | HOTKEYF_ALT);
        Click(page, CCustomizeKeyboardPg::kAssign);
        const int withKey = CCommandTable::HotkeyCount();
        // SaveAs opens a modal dialog and returns only when that has ended, so its answer is
        // queued first. When the inner loop falls idle the save dialog is the active window; it
        // gets the name and is then closed with OK.
        host::WhenIdle([] {
          const HWND dialog = GetActiveWindow();
          SetDlgItemTextW(dialog, CPresetSaveDialog::kNameId, L"Mine");
          PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        sheet.SaveAs();
        CComboBox& presets = sheet.GetPresetCombo();
        // The three entries are the state the page opened with (0), the defaults (1) and the
        // preset just saved (2). Applying 1 or 0 loses the assigned key, so the count falls by
        // one, and applying 2 brings it back.
        ASSERT_EQ(presets.GetCount(), 3);
        presets.SetCurSel(1);
        sheet.ApplySelected();
        EXPECT_EQ(CCommandTable::HotkeyCount(), withKey - 1) << "the defaults";
        ASSERT_TRUE(SelectCommand(page.CommandList(), kRename)) << "the page shows them";
        EXPECT_EQ(Keys(page), std::vector<std::wstring>{L"F2"});
        presets.SetCurSel(2);
        sheet.ApplySelected();
        EXPECT_EQ(CCommandTable::HotkeyCount(), withKey) << "the saved preset";
        presets.SetCurSel(0);
        sheet.ApplySelected();
        EXPECT_EQ(CCommandTable::HotkeyCount(), withKey - 1) << "as the page opened";
        // The menu page has presets of its own.
        sheet.SetActivePage(CCustomizeUISheet::kMenuPage);
        // Making a page active from code is not taken to send the tab control's notification, so
        // it is sent here. The sheet answers it by attaching the presets of the page that is now
        // active.
        NMHDR change{sheet.GetTabControl()->m_hWnd, static_cast<UINT_PTR>(ID_PSTABCONTROL), TCN_SELCHANGE};
        sheet.SendMessage(WM_NOTIFY, ID_PSTABCONTROL, reinterpret_cast<LPARAM>(&change));
        // One fewer than on the keyboard page, because the preset saved there must not be offered
        // here.
        EXPECT_EQ(presets.GetCount(), 2);
      },
      IDCANCEL);
  // The sheet was cancelled, yet the preset is still stored: Cancel takes back changes to the keys
  // but not a preset that has been saved.
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\CustomizeUI\\Keyboard\\Manager", L"count", 0, 0, 100, 0), 1);
}

}  // namespace

// ---- The resizable sheet ----

RECT RectIn(HWND parent, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  // Maps the two corners from the screen to the parent's client area, so the results can be
  // compared before and after a resize wherever the parent stands.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

SIZE ClientSize(HWND hwnd) {
  RECT r{};
  ::GetClientRect(hwnd, &r);
  // A client rectangle starts at 0, 0, so its right and bottom are already the width and height.
  return SIZE{r.right, r.bottom};
}

// Has to name the same key as the sheet's own constant, which is private to its source file; the
// stored size is read and written through it below.
constexpr wchar_t kSheetKey[] = L"Dialogs\\CustomizeUI";

TEST_F(CustomizePagesTest, AnEnlargedSheetMovesItsButtonsGrowsItsPagesAndIsRemembered) {
  SIZE enlarged{};
  RunSheet(
      CCustomizeUISheet::kMenuPage, 0,
      [&](CCustomizeUISheet& sheet) {
        const HWND menu = sheet.MenuPage().m_hWnd;
        // Everything is measured before the resize, because the checks are on differences. The
        // window grows by 200 by 100 and its frame stays as it is, so the client areas must grow
        // by the same amounts.
        const SIZE page = ClientSize(menu);
        const RECT ok = RectIn(sheet.m_hWnd, sheet.GetDlgItem(IDOK)->m_hWnd);
        const RECT combo = RectIn(sheet.m_hWnd, sheet.GetPresetCombo().m_hWnd);
        const RECT list = RectIn(menu, sheet.MenuPage().CommandList().m_hWnd);
        const RECT expand = RectIn(menu, ::GetDlgItem(menu, CCustomizeMenuPg::kExpandAll));
        RECT window{};
        ::GetWindowRect(sheet.m_hWnd, &window);
        ::SetWindowPos(sheet.m_hWnd, nullptr, 0, 0, window.right - window.left + 200, window.bottom - window.top + 100,
                       SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(ClientSize(menu).cx, page.cx + 200);
        EXPECT_EQ(ClientSize(menu).cy, page.cy + 100);
        const RECT okAfter = RectIn(sheet.m_hWnd, sheet.GetDlgItem(IDOK)->m_hWnd);
        EXPECT_EQ(okAfter.left, ok.left + 200) << "OK keeps to the bottom right";
        EXPECT_EQ(okAfter.top, ok.top + 100);
        const RECT comboAfter = RectIn(sheet.m_hWnd, sheet.GetPresetCombo().m_hWnd);
        EXPECT_EQ(comboAfter.left, combo.left) << "the presets keep to the bottom left";
        EXPECT_EQ(comboAfter.top, combo.top + 100);
        const RECT listAfter = RectIn(menu, sheet.MenuPage().CommandList().m_hWnd);
        EXPECT_EQ(listAfter.right - listAfter.left, list.right - list.left + 200) << "the command list grows";
        EXPECT_EQ(listAfter.bottom - listAfter.top, list.bottom - list.top + 100);
        EXPECT_EQ(RectIn(menu, ::GetDlgItem(menu, CCustomizeMenuPg::kExpandAll)).top, expand.top + 100);
        // A page shown for the first time after the resize takes the new size.
        sheet.SetActivePage(CCustomizeUISheet::kKeyboardPage);
        EXPECT_EQ(ClientSize(sheet.KeyboardPage().m_hWnd).cx, page.cx + 200);
        EXPECT_EQ(ClientSize(sheet.KeyboardPage().m_hWnd).cy, page.cy + 100);
        // Kept outside the lambda, since the sheet's window no longer exists when the stored
        // values are compared.
        enlarged = ClientSize(sheet.m_hWnd);
      },
      IDOK);
  // The default is the opposite of the expected value, so a value that was never written fails the
  // check. The sizes default to 0 for the same reason.
  EXPECT_FALSE(KbaLoadRegBOOLW(kSheetKey, L"bZoomed", TRUE, 0));
  EXPECT_EQ(KbaLoadRegIntW(kSheetKey, L"cx", 0, INT32_MIN, INT32_MAX, 0), enlarged.cx);
  EXPECT_EQ(KbaLoadRegIntW(kSheetKey, L"cy", 0, INT32_MIN, INT32_MAX, 0), enlarged.cy);
  RunSheet(
      CCustomizeUISheet::kMenuPage, 0,
      [&](CCustomizeUISheet& sheet) {
        EXPECT_EQ(ClientSize(sheet.m_hWnd).cx, enlarged.cx) << "reopened at the stored size";
        EXPECT_EQ(ClientSize(sheet.m_hWnd).cy, enlarged.cy);
      },
      IDCANCEL);
}

TEST_F(CustomizePagesTest, TheSheetReopensMaximisedAndNeverBelowItsFirstSize) {
  SIZE first{};
  RunSheet(
      CCustomizeUISheet::kMenuPage, 0,
      [&](CCustomizeUISheet& sheet) {
        // Taken before the sheet is maximised: this is both the size to restore to and the
        // smallest size at which the sheet may reopen.
        first = ClientSize(sheet.m_hWnd);
        ::ShowWindow(sheet.m_hWnd, SW_MAXIMIZE);
        ASSERT_TRUE(::IsZoomed(sheet.m_hWnd));
      },
      IDCANCEL);
  // The sheet ended with Cancel, so its placement has to be stored however it is closed; OK is not
  // needed.
  EXPECT_TRUE(KbaLoadRegBOOLW(kSheetKey, L"bZoomed", FALSE, 0));
  EXPECT_EQ(KbaLoadRegIntW(kSheetKey, L"cx", 0, INT32_MIN, INT32_MAX, 0), first.cx) << "the restore size is kept";
  RunSheet(
      CCustomizeUISheet::kMenuPage, 0, [&](CCustomizeUISheet& sheet) { EXPECT_TRUE(::IsZoomed(sheet.m_hWnd)); }, IDCANCEL);
  // Writes a stored state by hand: not maximised and 20 by 10, far smaller than the sheet can be.
  // The flag has to be cleared too, or the sheet would open maximised and the size would not show.
  KbaSaveRegBOOLW(kSheetKey, L"bZoomed", FALSE, 0);
  KbaSaveRegIntW(kSheetKey, L"cx", 20, 0);
  KbaSaveRegIntW(kSheetKey, L"cy", 10, 0);
  RunSheet(
      CCustomizeUISheet::kMenuPage, 0,
      [&](CCustomizeUISheet& sheet) {
        EXPECT_FALSE(::IsZoomed(sheet.m_hWnd));
        EXPECT_EQ(ClientSize(sheet.m_hWnd).cx, first.cx) << "a stored size below the first is raised to it";
        EXPECT_EQ(ClientSize(sheet.m_hWnd).cy, first.cy);
      },
      IDCANCEL);
}
