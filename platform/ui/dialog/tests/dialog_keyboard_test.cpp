// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/dialog/tests/dialog_test_support.h"

namespace {

using namespace dialog_test;

// Builds dialogs, feeds them key presses and characters, and checks where the focus lands, which
// buttons are clicked and which commands reach the dialog procedure. A test sets Handler() when it
// needs its own answers, creates a dialog into dialog_, then sends keys with PressKey, TypeChar or
// InjectKey. The results are read from GetFocus and from two shared records, the message log
// behind Log() and LogOf() and the ids in Commands(). Those records keep growing, so a test clears
// them before the step it wants to measure. WM_INITDIALOG arrives during creation, so a handler
// for it has to be in place first.
class DialogKeyboard : public DialogTest {
 protected:
  // Looks in dialog_, so it works only once CreateTestDialog has returned; a handler running
  // during creation must use its own window argument. Inside the tests this name hides the
  // template helper, which is why they spell out dialog_test::Item.
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
};

// A label, an edit, a disabled button, a group of three radio buttons, and OK / Cancel / Apply.
kp::ui::DialogSpec FormSpec() {
  // The order of the items is both the tab order and the group order. WS_GROUP on 11, 20 and IDOK
  // starts three groups: 11 and 12, then 20 to 22, then IDOK, IDCANCEL and 30. Radio buttons 21
  // and 22 have no WS_TABSTOP, so arrows and mnemonics reach them but Tab does not.
  return Spec({
      dialog_test::Item(kStatic, L"&Name:", 10, 0, 5, 5),
      dialog_test::Item(kEdit, L"", 11, WS_TABSTOP | WS_GROUP, 60, 5),
      dialog_test::Item(kButton, L"Off", 12, WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 5, 25),
      dialog_test::Item(kButton, L"&Red", 20, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 5, 45),
      dialog_test::Item(kButton, L"&Green", 21, BS_AUTORADIOBUTTON, 5, 60),
      dialog_test::Item(kButton, L"&Blue", 22, BS_AUTORADIOBUTTON, 5, 75),
      dialog_test::Item(kButton, L"OK", IDOK, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 100, 95),
      dialog_test::Item(kButton, L"Cancel", IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, 150, 95),
      dialog_test::Item(kButton, L"&Apply && Close", 30, WS_TABSTOP | BS_PUSHBUTTON, 50, 95),
  });
}

TEST_F(DialogKeyboard, InitDialogGetsTheFirstTabStopAndTrueGivesItTheFocus) {
  HWND first = nullptr;
  LPARAM param = 0;
  Handler() = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message != WM_INITDIALOG) return FALSE;
    // wParam is the control about to get the focus. It is kept as a handle because dialog_ is
    // still unset here.
    first = reinterpret_cast<HWND>(wParam);
    param = lParam;
    return TRUE;
  };
  dialog_ = CreateTestDialog(FormSpec(), nullptr, 1234);
  ASSERT_NE(dialog_, nullptr);
  // The label comes first in the template but has no WS_TABSTOP, so the edit is the first
  // candidate.
  EXPECT_EQ(first, Item(11));
  EXPECT_EQ(param, 1234);
  EXPECT_EQ(GetFocus(), Item(11));
  // The edit got its whole text selected on the way.
  const std::vector<Received> selections = LogOf(EM_SETSEL);
  ASSERT_EQ(selections.size(), 1u);
  EXPECT_EQ(selections[0].hwnd, Item(11));
  // A selection from 0 to -1 is the whole text.
  EXPECT_EQ(selections[0].wParam, 0u);
  EXPECT_EQ(selections[0].lParam, -1);
}

// A TRUE answer moves the focus into a dialog that is shown when made, or into a top-level one
// (a modal dialog is shown after it); a hidden child dialog leaves it where the user has it.
TEST_F(DialogKeyboard, TrueFromInitDialogFocusesOnlyADialogThatIsShownOrTopLevel) {
  // This first dialog is the place where the user's focus sits; each case then makes a second one.
  dialog_ = CreateTestDialog(FormSpec());
  ASSERT_NE(dialog_, nullptr);
  const struct {
    const char* what;
    DWORD style;
    bool child;
    bool takes;
  } cases[] = {
      {"a hidden top-level dialog", WS_POPUP | DS_SETFONT, false, true},
      {"a visible child dialog", WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT, true, true},
      {"a hidden child dialog", WS_CHILD | DS_CONTROL | DS_SETFONT, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the focus back on the edit before each case, since the case before may have moved it.
    // With TRUE in lParam, wParam is the handle of the control to focus.
    SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(11)), TRUE);
    kp::ui::DialogSpec spec = Spec({dialog_test::Item(kEdit, L"", 41, WS_TABSTOP, 5, 5)});
    spec.style = c.style;
    HWND made = CreateTestDialog(spec, c.child ? dialog_ : nullptr);
    ASSERT_NE(made, nullptr);
    // The hidden child is the one case where the focus must still be on the first dialog's edit.
    EXPECT_EQ(GetFocus(), c.takes ? GetDlgItem(made, 41) : Item(11));
    DestroyWindow(made);
  }
}

TEST_F(DialogKeyboard, InitDialogAnsweringFalseKeepsTheFocusItChose) {
  Handler() = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message != WM_INITDIALOG) return FALSE;
    // The handler moves the focus itself; FALSE then tells the dialog manager to leave it there.
    SetFocus(GetDlgItem(dialog, IDCANCEL));
    return FALSE;
  };
  dialog_ = CreateTestDialog(FormSpec());
  ASSERT_NE(dialog_, nullptr);
  EXPECT_EQ(GetFocus(), Item(IDCANCEL));
  // No automatic focus means no automatic selection of the edit's text either.
  EXPECT_TRUE(LogOf(EM_SETSEL).empty());
}

TEST_F(DialogKeyboard, TabAndShiftTabWalkTheTabStopsSkippingDisabledOnes) {
  dialog_ = CreateTestDialog(FormSpec());
  ASSERT_NE(dialog_, nullptr);
  // Starting on 11: 12 is disabled, 21 and 22 are no tab stops, and after 30 the walk wraps to 11.
  const std::vector<int> order = {20, IDOK, IDCANCEL, 30, 11};
  for (const int id : order) {
    EXPECT_TRUE(PressKey(dialog_, VK_TAB));
    EXPECT_EQ(GetFocus(), Item(id)) << id;
  }
  // TRUE asks for the previous stop. Going back from the first wraps to the last, and without a
  // starting control the answer is the first or last stop of the dialog.
  EXPECT_EQ(GetNextDlgTabItem(dialog_, Item(11), TRUE), Item(30));
  EXPECT_EQ(GetNextDlgTabItem(dialog_, nullptr, FALSE), Item(11));
  EXPECT_EQ(GetNextDlgTabItem(dialog_, nullptr, TRUE), Item(30));
  // Tab pressed on the host goes the same way.
  InjectKey(dialog_, VK_TAB, true);
  // Only the press moves the focus; if the release moved it too, it would end on IDOK and not on
  // 20.
  InjectKey(dialog_, VK_TAB, false);
  EXPECT_EQ(GetFocus(), Item(20));
}

TEST_F(DialogKeyboard, TabOrderRunsThroughControlPanels) {
  dialog_ = CreateTestDialog(Spec({dialog_test::Item(kEdit, L"", 11, WS_TABSTOP, 5, 5),
                                   dialog_test::Item(kButton, L"OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 95)}));
  ASSERT_NE(dialog_, nullptr);
  kp::ui::DialogSpec panel_spec = Spec({dialog_test::Item(kEdit, L"", 41, WS_TABSTOP, 5, 5),
                                        dialog_test::Item(kEdit, L"", 42, WS_TABSTOP, 5, 25)});
  panel_spec.style = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT;
  // The panel lies between the edit and OK on screen, but it is created after both. The tab order
  // follows the order of the children, so its edits come after OK.
  panel_spec.x = 5;
  panel_spec.y = 25;
  HWND panel = CreateTestDialog(panel_spec, dialog_);
  ASSERT_NE(panel, nullptr);
  HWND inner_first = GetDlgItem(panel, 41);
  HWND inner_last = GetDlgItem(panel, 42);
  // Making a visible child dialog can take the focus, so the walk is started from the edit
  // explicitly.
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(11)), TRUE);
  for (HWND expected : {Item(IDOK), inner_first, inner_last, Item(11)}) {
    EXPECT_TRUE(PressKey(dialog_, VK_TAB));
    EXPECT_EQ(GetFocus(), expected);
  }
  // Going back from the panel's first edit leaves the panel for the control before it.
  EXPECT_EQ(GetNextDlgTabItem(dialog_, inner_first, TRUE), Item(IDOK));
}

TEST_F(DialogKeyboard, ArrowsMoveWithinTheGroupAndClickAutoRadioButtons) {
  dialog_ = CreateTestDialog(FormSpec());
  ASSERT_NE(dialog_, nullptr);
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(20)), TRUE);
  EXPECT_EQ(GetFocus(), Item(20));
  // Drops whatever creation and the first focus change logged, so that the clicks found below come
  // from the arrows.
  Log().clear();
  const struct {
    int key;
    int id;
  } steps[] = {{VK_DOWN, 21}, {VK_RIGHT, 22}, {VK_DOWN, 20}, {VK_UP, 22}, {VK_LEFT, 21}};
  // Down and Right go forward, Up and Left back. The third step wraps from 22 to 20 and the fourth
  // from 20 to 22, so the focus never leaves the group.
  for (const auto& step : steps) {
    EXPECT_TRUE(PressKey(dialog_, step.key));
    EXPECT_EQ(GetFocus(), Item(step.id)) << step.id;
    // Stops here when no click was logged, because back() on an empty vector is undefined.
    ASSERT_FALSE(LogOf(BM_CLICK).empty());
    EXPECT_EQ(LogOf(BM_CLICK).back().hwnd, Item(step.id));
  }
  EXPECT_EQ(GetNextDlgGroupItem(dialog_, Item(22), FALSE), Item(20));
  EXPECT_EQ(GetNextDlgGroupItem(dialog_, Item(20), TRUE), Item(22));
  // OK, Cancel and Apply form the last group.
  EXPECT_EQ(GetNextDlgGroupItem(dialog_, Item(30), FALSE), Item(IDOK));
}

TEST_F(DialogKeyboard, TheDefaultFrameFollowsTheFocusedPushButton) {
  dialog_ = CreateTestDialog(FormSpec());
  ASSERT_NE(dialog_, nullptr);
  // The low word is the default id and the high word says that there is one.
  EXPECT_EQ(SendMessageW(dialog_, DM_GETDEFID, 0, 0), static_cast<LRESULT>(MAKELONG(IDOK, DC_HASDEFID)));
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDCANCEL)), TRUE);
  EXPECT_EQ(ButtonType(Item(IDCANCEL)), static_cast<int>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(ButtonType(Item(IDOK)), static_cast<int>(BS_PUSHBUTTON));
  // With FALSE in lParam and 0 in wParam the message means the next tab stop, not a handle.
  SendMessageW(dialog_, WM_NEXTDLGCTL, 0, FALSE);  // on to Apply
  EXPECT_EQ(GetFocus(), Item(30));
  EXPECT_EQ(ButtonType(Item(30)), static_cast<int>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(ButtonType(Item(IDCANCEL)), static_cast<int>(BS_PUSHBUTTON));
  // The edit is no push button, so the frame returns to the button of the default id, which was
  // IDOK all along.
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(11)), TRUE);
  EXPECT_EQ(ButtonType(Item(IDOK)), static_cast<int>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(ButtonType(Item(30)), static_cast<int>(BS_PUSHBUTTON));
  // A new default id moves the frame while a non-button has the focus.
  EXPECT_TRUE(SendMessageW(dialog_, DM_SETDEFID, IDCANCEL, 0));
  EXPECT_EQ(SendMessageW(dialog_, DM_GETDEFID, 0, 0), static_cast<LRESULT>(MAKELONG(IDCANCEL, DC_HASDEFID)));
  EXPECT_EQ(ButtonType(Item(IDCANCEL)), static_cast<int>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(ButtonType(Item(IDOK)), static_cast<int>(BS_PUSHBUTTON));
}

TEST_F(DialogKeyboard, EnterPressesTheDefaultButtonAndEscapeCancels) {
  dialog_ = CreateTestDialog(FormSpec());
  ASSERT_NE(dialog_, nullptr);
  EXPECT_TRUE(PressKey(dialog_, VK_RETURN));  // in the edit: the default id
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(30)), TRUE);
  EXPECT_TRUE(PressKey(dialog_, VK_RETURN));  // on a push button: that button
  EXPECT_TRUE(PressKey(dialog_, VK_ESCAPE));
  EXPECT_EQ(Commands(), (std::vector<int>{IDOK, 30, IDCANCEL}));
  Commands().clear();
  // A disabled Cancel button swallows Escape: the key counts as handled, yet no command is sent.
  EnableWindow(Item(IDCANCEL), FALSE);
  EXPECT_TRUE(PressKey(dialog_, VK_ESCAPE));
  EXPECT_TRUE(Commands().empty());
  // Without any default id Enter still sends IDOK.
  SendMessageW(dialog_, DM_SETDEFID, 0, 0);
  // Leaves Apply first, as Enter on a push button would press that button and not test the missing
  // default.
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(11)), TRUE);
  EXPECT_TRUE(PressKey(dialog_, VK_RETURN));
  EXPECT_EQ(Commands(), (std::vector<int>{IDOK}));
}

TEST_F(DialogKeyboard, CloseIsPostedAsCancel) {
  dialog_ = CreateTestDialog(FormSpec());
  ASSERT_NE(dialog_, nullptr);
  SendMessageW(dialog_, WM_CLOSE, 0, 0);
  // Nothing has arrived yet although SendMessageW has returned: the cancel command waits in the
  // queue until the loop below dispatches it.
  EXPECT_TRUE(Commands().empty());
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(Commands(), (std::vector<int>{IDCANCEL}));
}

TEST_F(DialogKeyboard, MnemonicsMoveFromLabelsAndClickButtons) {
  dialog_ = CreateTestDialog(FormSpec());
  ASSERT_NE(dialog_, nullptr);
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDOK)), TRUE);
  EXPECT_TRUE(TypeChar(dialog_, L'n', true));  // the label's: to the edit after it
  EXPECT_EQ(GetFocus(), Item(11));
  // In the edit characters are text, with Alt they are mnemonics.
  Log().clear();
  EXPECT_TRUE(TypeChar(dialog_, L'g'));
  EXPECT_EQ(GetFocus(), Item(11));
  ASSERT_EQ(LogOf(WM_CHAR).size(), 1u);
  // The upper-case G matches "&Green", and Alt makes it a mnemonic although the edit has the
  // focus.
  EXPECT_TRUE(TypeChar(dialog_, L'G', true));  // a radio button: focus and click
  EXPECT_EQ(GetFocus(), Item(21));
  ASSERT_EQ(LogOf(BM_CLICK).size(), 1u);
  EXPECT_EQ(LogOf(BM_CLICK)[0].hwnd, Item(21));
  // "&&" is a literal ampersand; "&Apply" clicks without taking the focus.
  EXPECT_TRUE(TypeChar(dialog_, L'c'));
  // Neither letter needs Alt now, because a radio button does not ask for characters. No text
  // marks C as its mnemonic, so only Apply adds a command, after the 21 from the click on Green.
  EXPECT_TRUE(TypeChar(dialog_, L'a'));
  EXPECT_EQ(GetFocus(), Item(21));
  EXPECT_EQ(Commands(), (std::vector<int>{21, 30}));
}

TEST_F(DialogKeyboard, ControlsThatWantKeysGetThem) {
  dialog_ = CreateTestDialog(FormSpec());
  ASSERT_NE(dialog_, nullptr);
  ASSERT_EQ(GetFocus(), Item(11));
  Log().clear();
  // Without the edit's claim, Left would be used to move within the group.
  EXPECT_TRUE(PressKey(dialog_, VK_LEFT));  // the edit wants arrows
  EXPECT_EQ(GetFocus(), Item(11));
  ASSERT_EQ(LogOf(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(LogOf(WM_KEYDOWN)[0].wParam, static_cast<WPARAM>(VK_LEFT));
  MSG other{};
  other.hwnd = CreateOwner();
  other.message = WM_KEYDOWN;
  other.wParam = VK_TAB;
  // The message belongs to a window outside the dialog, so even Tab is refused and left for the
  // caller to dispatch.
  EXPECT_FALSE(IsDialogMessageW(dialog_, &other));
  DestroyWindow(other.hwnd);
}

}  // namespace
