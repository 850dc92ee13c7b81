// SPDX-License-Identifier: GPL-3.0-or-later
// The name and path template editors: characters a name or path cannot hold removed as typed
// with the caret kept in place, the leading asterisk of an extended name template, the token
// menus of the language module in their short and long forms, and a token from a button landing
// where the caret was before the edit lost the focus.
#include "klu/controls/templates/template_editors.h"

#include <gtest/gtest.h>

#include <string>

#include "kba/registry.h"
#include "klu/controls/values/tests/value_test_dialog.h"
#include "platform/ui/keys.h"

namespace {

namespace null_host = kp::ui::null_host;

struct FilterCase {
  const wchar_t* forbidden;
  bool allowAsterisk;
  std::wstring typed;
  int caret;
  std::wstring kept;
  int caretAfter;
};

TEST(TemplateFilter, RemovesWhatANameOrPathCannotHoldAndKeepsTheCaret) {
  const FilterCase cases[] = {
      {kNameForbidden, false, L"a/b", 2, L"ab", 1},              // typed between two letters
      {kNameForbidden, false, L"a\\b", 2, L"ab", 1},
      {kPathForbidden, false, L"a\\b", 2, L"a\\b", 2},           // a path keeps its backslash
      {kPathForbidden, false, L"{Y}:/{M}", 8, L"{Y}/{M}", 7},      // "/" separates the folders
      {kPathForbidden, false, L"{Y}\t/\x1f{M}", 8, L"{Y}/{M}", 6},  // control characters go
      {kNameForbidden, false, L"a\nb", 3, L"ab", 2},
      {kNameForbidden, false, L"*x?", 3, L"x", 1},               // no asterisk without the flag
      {kNameForbidden, true, L"*x?<", 4, L"*x?<", 4},            // an extended template is left alone
      {kNameForbidden, true, L"x*?", 3, L"x", 1},                // only a leading asterisk counts
      {kNameForbidden, false, L"ab|", 0, L"ab", 0},              // a caret before it stays
      {kNameForbidden, false, L"\"\"", 2, L"", 0},
  };
  for (const FilterCase& c : cases) {
    std::wstring text = c.typed;
    int start = c.caret, end = c.caret;
    EXPECT_EQ(c.kept != c.typed, FilterTemplateText(text, c.forbidden, c.allowAsterisk, start, end));
    EXPECT_EQ(c.kept, text) << std::wstring(c.typed);
    EXPECT_EQ(c.caretAfter, start) << std::wstring(c.typed);
    EXPECT_EQ(c.caretAfter, end);
  }
}

TEST(TemplateTokens, ItemTextsGiveTheirTokens) {
  EXPECT_EQ(L"&Name {NAME}", LongFormItemText(L"&Name {N}"));
  EXPECT_EQ(L"{A} and {T}", LongFormItemText(L"{A} and {T}"));  // no long forms
  EXPECT_EQ(L"{NAME} {D}", LongFormItemText(L"{N} {D}"));       // one replacement, first row first
  EXPECT_EQ(L"{EXT} {D}", LongFormItemText(L"{E} {D}"));
  EXPECT_EQ(L"{N}", NameTokenOfItem(L"&Name {N} here", 0));
  EXPECT_EQ(L"{open", NameTokenOfItem(L"x {open", 0));
  EXPECT_EQ(L"{T}", NameTokenOfItem(L"Token &T", 10614));
  EXPECT_EQ(L"", NameTokenOfItem(L"Other", 10616));
  EXPECT_EQ(L"{Y}-{M}", PathTokenOfItem(L"Date\t{Y}-{M}"));
  EXPECT_EQ(L"", PathTokenOfItem(L"No tab {Y}"));
}

void QueueKey(UINT vk) {
  null_host::WhenIdle([vk] {
    kp::ui::InjectKey(vk, true);
    kp::ui::InjectKey(vk, false);
  });
}

class TemplateEditorTest : public value_test::ValueDialogTest {
 protected:
  void SetUp() override {
    ValueDialogTest::SetUp();
    KbaSetRegRoot("Software\\KelvoTemplateTest");
    KbaDeleteRegKeyRecursiveW(L"History", 0);
  }
  template <typename Combo>
  void Make(Combo& combo, int id) {
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, RECT{10, 10 + id % 10 * 40, 250, 200},
                             &dialog_, id));
    combo.LimitText(kTemplateTextLimit);
  }
  static std::wstring Text(HWND edit) {
    wchar_t text[300] = {};
    GetWindowTextW(edit, text, 300);
    return text;
  }
  static int Caret(HWND edit) {
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(end);
  }
  // A right button release in the edit, as the message loop hands it to the edit first.
  static void RightRelease(HWND edit) {
    MSG msg{edit, WM_RBUTTONUP, 0, MAKELPARAM(5, 5), 0, {}};
    EXPECT_TRUE(CWnd::FromHandlePermanent(edit)->PreTranslateMessage(&msg));
  }
};

TEST_F(TemplateEditorTest, TypingIntoANameTemplateDropsForbiddenCharactersAtOnce) {
  CNameTemplateCombo combo;
  Make(combo, 61);
  combo.SubclassEdit();
  const HWND edit = combo.GetEditWindow();
  ASSERT_NE(nullptr, edit);
  SetFocus(edit);
  null_host::TypeText(L"ab");
  SendMessageW(edit, EM_SETSEL, 1, 1);
  null_host::TypeText(L"/");
  EXPECT_EQ(L"ab", Text(edit));
  EXPECT_EQ(1, Caret(edit));
  // The asterisk that opens an extended template stays with the flag, and so does the rest.
  SetWindowTextW(edit, L"");
  combo.SetAllowAsterisk(TRUE);
  null_host::TypeText(L"*{NAME}?");
  EXPECT_EQ(L"*{NAME}?", Text(edit));
  EXPECT_TRUE(combo.IsExtended());
  SetWindowTextW(edit, L"");
  combo.SetAllowAsterisk(FALSE);
  null_host::TypeText(L"*n");
  EXPECT_EQ(L"n", Text(edit));
  EXPECT_FALSE(combo.IsExtended());
  EXPECT_EQ(static_cast<UINT>(kTemplateTextLimit), static_cast<UINT>(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0)));
}

TEST_F(TemplateEditorTest, TheNameMenuOffersLongFormsInAnExtendedTemplate) {
  CNameTemplateCombo combo;
  Make(combo, 62);
  combo.SubclassEdit();
  SetFocus(combo.GetEditWindow());
  struct MenuCase {
    BOOL extended;
    UINT key;
    std::wstring inserted;
  };
  const MenuCase cases[] = {
      {FALSE, 'N', L"{N}"}, {TRUE, 'N', L"{NAME}"}, {TRUE, 'C', L"{COUNTER}"},
      {TRUE, 'A', L"{A}"},  {FALSE, 'T', L"{T}"},   {TRUE, VK_ESCAPE, L""},
  };
  for (const MenuCase& c : cases) {
    SetWindowTextW(combo.GetEditWindow(), L"x");
    SendMessageW(combo.GetEditWindow(), EM_SETSEL, 1, 1);
    combo.SetExtended(c.extended);
    QueueKey(c.key);
    RightRelease(combo.GetEditWindow());
    EXPECT_EQ(L"x" + c.inserted, Text(combo.GetEditWindow())) << c.key;
  }
}

TEST_F(TemplateEditorTest, AButtonsTokenLandsWhereTheCaretWasBeforeTheFocusLeft) {
  CNameTemplateCombo names;
  Make(names, 63);
  names.SubclassEdit();
  CNameTemplateButton nameButton;
  ASSERT_TRUE(nameButton.Create(L"+", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{260, 10, 290, 30}, &dialog_, 64));
  const HWND edit = names.GetEditWindow();
  SetFocus(edit);
  null_host::TypeText(L"abcd");
  SendMessageW(edit, EM_SETSEL, 2, 2);
  SetFocus(nameButton.m_hWnd);
  ASSERT_NE(nullptr, nameButton.GetPreviousFocus());
  EXPECT_EQ(edit, nameButton.GetPreviousFocus()->m_hWnd);
  names.InsertToken(L"{C}");
  EXPECT_EQ(L"ab{C}cd", Text(edit));
  EXPECT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));

  // The path button opens its editor's menu and the token goes where the caret was.
  CPathTemplateCombo paths;
  Make(paths, 65);
  paths.SubclassEdit(kPathMenuSorting);
  paths.SubclassEdit(kPathMenuImport);  // attached once: the menu stays
  EXPECT_EQ(kPathMenuSorting, paths.GetEdit().menuId);
  CPathTemplateButton pathButton;
  ASSERT_TRUE(pathButton.Create(L"+", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{260, 60, 290, 80}, &dialog_, 66));
  pathButton.SetCombo(&paths);
  const HWND pathEdit = paths.GetEdit().m_hWnd;
  SetFocus(pathEdit);
  null_host::TypeText(L"a\\b:");
  EXPECT_EQ(L"a\\b", Text(pathEdit));
  SendMessageW(pathEdit, EM_SETSEL, 1, 1);
  QueueKey('Y');
  null_host::Click(Screen(pathButton.m_hWnd, 5, 5));
  null_host::PumpMessages();
  EXPECT_EQ(L"a{Y}\\b", Text(pathEdit));
}

TEST(FolderTemplate, OnlyTemplatesThatStayInsideTheirFolderAreTaken) {
  struct Case {
    std::wstring text;
    bool taken;
  } const cases[] = {
      {L"{Y}/{M}", true},
      {L"{Y}-{M}-{D}", true},
      {L"{Y}\\{M}", true},
      {L"", true},               // the folder itself
      {L"{Y}/..{M}", true},      // dots within a name
      {L"{Y}/", true},
      {L"/{Y}", false},          // absolute
      {L"\\{Y}", false},
      {L"..", false},
      {L"../{Y}", false},
      {L"{Y}/../..", false},
      {L"{Y}\\..\\x", false},
      {std::wstring(L"{Y}\0/x", 6), false},
      {L"{Y}\t{M}", false},
      {L"{Y}\x7f", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsContainedFolderTemplate(c.text), c.taken) << c.text;
}

TEST_F(TemplateEditorTest, APathEditWithoutMenuKeepsTheRightClickAndHistoryLoads) {
  CPathTemplateCombo paths;
  Make(paths, 67);
  paths.LoadHistory(L"SortImagesSrcFolder", L"{Y}\\{M}\\{Y}-{M}-{D}");
  paths.SubclassEdit(0);
  EXPECT_EQ(L"{Y}\\{M}\\{Y}-{M}-{D}", Text(paths.GetEdit().m_hWnd));
  MSG msg{paths.GetEdit().m_hWnd, WM_RBUTTONUP, 0, 0, 0, {}};
  EXPECT_FALSE(paths.GetEdit().PreTranslateMessage(&msg));
  // With a menu, the right click opens it; a cancelled menu changes nothing.
  CPathTemplateCombo scans;
  Make(scans, 68);
  scans.SubclassEdit(kPathMenuScanning);
  SetFocus(scans.GetEdit().m_hWnd);
  null_host::TypeText(L"x");
  QueueKey(VK_ESCAPE);
  RightRelease(scans.GetEdit().m_hWnd);
  EXPECT_EQ(L"x", Text(scans.GetEdit().m_hWnd));
  QueueKey('D');
  RightRelease(scans.GetEdit().m_hWnd);
  EXPECT_EQ(L"x{D}", Text(scans.GetEdit().m_hWnd));
}

}  // namespace
