// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/caret.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/controls/tests/edit_listbox_tooltip_support.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/tests/clipboard_put.h"
#include "platform/ui/tests/clipboard_read.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

// Drives single-line edit controls with window messages and simulated input, then reads back their
// text, selection, style bits and pixels. The fixture's Make creates each control under a
// RecordingParent, which keeps the messages the control sends up, so tests can compare
// notification codes and their order. Where setup steps would add notifications of their own, a
// test clears the records just before the step it checks. Type and Key send straight to a control
// whatever the focus, while the keyboard tests through null_host must set the focus first.
constexpr RECT kEditRect{10, 10, 210, 34};
constexpr int kEditId = 7;

// The extra character is for the terminating null, which WM_GETTEXT counts in the buffer size but
// not in its result. An empty edit therefore gets a buffer of one and ends as an empty string.
std::wstring Text(HWND edit) {
  std::wstring text(static_cast<size_t>(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
  text.resize(static_cast<size_t>(SendMessageW(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

// Uses the two pointers of EM_GETSEL, which carry full DWORDs; the message's return value has only
// 16 bits for each end.
std::pair<DWORD, DWORD> Selection(HWND edit) {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

// Passes the values through unordered and unclamped, so a reversed range, an end past the text or
// -1 reaches the control as given.
void SetSel(HWND edit, int start, int end) { SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(start), end); }
// Sends WM_CHAR alone, with no key-down before it. Control codes work the same way: "\b" is
// Backspace and "\x1a" is Ctrl+Z, without Ctrl being held.
void Type(HWND edit, const std::wstring& text) {
  for (const wchar_t c : text) SendMessageW(edit, WM_CHAR, static_cast<WPARAM>(c), 1);
}
// Sends the key-down alone and produces no WM_CHAR, so it suits keys such as Home, Delete and the
// arrows, not letters.
void Key(HWND edit, int key) { SendMessageW(edit, WM_KEYDOWN, static_cast<WPARAM>(key), 1); }
void SetText(HWND edit, const wchar_t* text) { SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

class EditTest : public ::testing::Test {
 protected:
  // Every control gets the same id and, by default, the same rectangle, so tests with two edits
  // tell them apart by window handle. A failed creation is reported by EXPECT, since gtest's
  // ASSERT macros cannot be used in a function that returns a value.
  HWND Make(DWORD style, const wchar_t* text = L"", RECT rect = kEditRect) {
    HWND edit = testing::MakeSettledControl(parent_, WC_EDITW, text, style, rect, kEditId);
    EXPECT_NE(edit, nullptr);
    return edit;
  }

  // gtest builds a new fixture for each test, so records never carry over from one test to the
  // next.
  RecordingParent parent_;
};

TEST_F(EditTest, TakesItsTextFromCreationAndAnswersDialogCode) {
  HWND edit = Make(ES_AUTOHSCROLL, L"hello");
  EXPECT_EQ(Text(edit), L"hello");
  // Text given at creation leaves the caret in front of it, at 0; later tests that insert without
  // calling SetSel rely on this.
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{0}));
  EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 30000);
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), FALSE);
}

TEST_F(EditTest, SetSelClampsOrdersAndHandlesNegativeValues) {
  struct Case {
    int start;
    int end;
    DWORD first;
    DWORD last;
  };
  // Against six characters, an end of -1 means the end of the text, 3,1 comes back as 1,3, and
  // 50,60 clamps at both ends to an empty selection at 6.
  const Case cases[] = {
      {1, 3, 1, 3}, {3, 1, 1, 3}, {0, -1, 0, 6}, {2, 100, 2, 6}, {50, 60, 6, 6}, {4, 4, 4, 4},
  };
  HWND edit = Make(ES_AUTOHSCROLL, L"abcdef");
  for (const Case& c : cases) {
    SetSel(edit, c.start, c.end);
    EXPECT_EQ(Selection(edit), std::make_pair(c.first, c.last)) << c.start << "," << c.end;
  }
  SetSel(edit, 1, 3);
  // A start of -1 drops the selection. The range 1 to 3 is set first so there is one to drop, and
  // only start == end is checked, not where the caret lands.
  SetSel(edit, -1, 0);
  const auto [start, end] = Selection(edit);
  EXPECT_EQ(start, end);
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(static_cast<WORD>(start), static_cast<WORD>(end)));
}

TEST_F(EditTest, SetTextNotifiesUpdateBeforeChangeAndResetsModifyAndUndo) {
  HWND edit = Make(ES_AUTOHSCROLL, L"start");
  // Typing sets the modify flag and fills the undo buffer, so the later FALSE results show a real
  // reset.
  Type(edit, L"x");
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), TRUE);
  EXPECT_EQ(SendMessageW(edit, EM_CANUNDO, 0, 0), TRUE);
  // Without this the EN_UPDATE and EN_CHANGE from typing "x" would come before the pair expected
  // from WM_SETTEXT.
  parent_.records.clear();
  SetText(edit, L"new");
  EXPECT_EQ(Text(edit), L"new");
  EXPECT_EQ(parent_.Commands(edit), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), FALSE);
  EXPECT_EQ(SendMessageW(edit, EM_CANUNDO, 0, 0), FALSE);
  EXPECT_EQ(GET_WM_COMMAND_ID(parent_.Of(WM_COMMAND).front().wParam), kEditId);
}

TEST_F(EditTest, TypingInsertsAtCaretAndReplacesSelection) {
  HWND edit = Make(ES_AUTOHSCROLL, L"abc");
  SetSel(edit, 1, 2);
  // "X" replaces the selected "b" and leaves the caret at 2; "Y" is then inserted there, which
  // gives "aXYc" and a caret at 3.
  Type(edit, L"XY");
  EXPECT_EQ(Text(edit), L"aXYc");
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{3}, DWORD{3}));
  // One pair for each typed character: replacing the selection counts as a single edit, not as a
  // deletion followed by an insertion.
  EXPECT_EQ(parent_.Commands(edit), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
}

TEST_F(EditTest, StylesFilterTypedCharacters) {
  struct Case {
    DWORD style;
    std::wstring typed;
    std::wstring result;
  };
  // Filtering works character by character: rejected ones are dropped and the rest still go in, so
  // "1a2-3" gives "123". The sharp s has no single-character capital here and stays as it is. The
  // style 0 row shows that a plain edit drops Tab and Escape.
  const Case cases[] = {
      {ES_NUMBER, L"1a2-3", L"123"},
      {ES_UPPERCASE, L"abÄß1", L"ABÄß1"},
      {ES_LOWERCASE, L"ABcD", L"abcd"},
      {ES_READONLY, L"abc", L""},
      {0, L"a\tb\x1b", L"ab"},
  };
  for (const Case& c : cases) {
    HWND edit = Make(ES_AUTOHSCROLL | c.style);
    Type(edit, c.typed);
    EXPECT_EQ(Text(edit), c.result) << "style " << c.style;
    DestroyWindow(edit);
  }
}

TEST_F(EditTest, UpperCaseAppliesToSetTextAndReplaceSelButNumberDoesNot) {
  HWND upper = Make(ES_AUTOHSCROLL | ES_UPPERCASE, L"mixed");
  EXPECT_EQ(Text(upper), L"MIXED");
  // The caret is still at 0 after creation, so the new text lands in front and is converted on the
  // way in.
  SendMessageW(upper, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"ab"));
  EXPECT_EQ(Text(upper), L"ABMIXED");
  HWND number = Make(ES_AUTOHSCROLL | ES_NUMBER);
  // ES_NUMBER restrains typing only; text set by the program goes in unfiltered.
  SetText(number, L"x1");
  EXPECT_EQ(Text(number), L"x1");
}

TEST_F(EditTest, LimitCutsTypedAndReplacedTextWithMaxTextNotification) {
  HWND edit = Make(ES_AUTOHSCROLL);
  SendMessageW(edit, EM_LIMITTEXT, 4, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 4);
  // The replacement is cut to the room left rather than refused: with a limit of 4 and no text
  // yet, "abcd" of "abcdef" goes in.
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"abcdef"));
  EXPECT_EQ(Text(edit), L"abcd");
  parent_.records.clear();
  // The edit is full, so "z" brings EN_MAXTEXT alone; EN_UPDATE and EN_CHANGE are not sent because
  // nothing changed.
  Type(edit, L"z");
  EXPECT_EQ(Text(edit), L"abcd");
  EXPECT_EQ(parent_.Commands(edit), std::vector<WORD>{EN_MAXTEXT});
  // The limit does not bind WM_SETTEXT: all 16 characters are stored although the limit is 4.
  SetText(edit, L"longer than four");
  EXPECT_EQ(Text(edit), L"longer than four");
  // Zero asks for the largest limit, not for an edit that takes no text.
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

TEST_F(EditTest, WithoutAutoScrollTextStopsAtTheRightEdge) {
  // Only 50 pixels wide, so 40 letters cannot fit. The checks below use bounds because the exact
  // number depends on the font.
  HWND edit = Make(0, L"", RECT{10, 10, 60, 34});
  Type(edit, std::wstring(40, L'w'));
  const auto length = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
  EXPECT_GT(length, 0);
  EXPECT_LT(length, 40);
  EXPECT_EQ(parent_.Commands(edit).back(), EN_MAXTEXT);
  // For a single-line edit this message answers with the index of the first visible character, so
  // 0 means the text has not scrolled.
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(EditTest, AutoScrollKeepsTheCaretVisible) {
  HWND edit = Make(ES_AUTOHSCROLL, L"", RECT{10, 10, 60, 34});
  Type(edit, std::wstring(40, L'w'));
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 40);
  EXPECT_GT(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // EN_HSCROLL is mixed in with the update and change codes of 40 keystrokes, so the test looks
  // for its presence and not for an exact list.
  const std::vector<WORD> codes = parent_.Commands(edit);
  EXPECT_NE(std::find(codes.begin(), codes.end(), EN_HSCROLL), codes.end());
  RECT client{};
  GetClientRect(edit, &client);
  // Index 40 is the position behind the last character, where the caret stands. The SHORT cast
  // keeps the sign, since scrolled-out text has negative coordinates.
  const int caret_x = static_cast<SHORT>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, 40, 0)));
  EXPECT_LE(caret_x, client.right);
  Key(edit, VK_HOME);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(EditTest, UndoRestoresTypingRunAndSecondUndoRedoes) {
  HWND edit = Make(ES_AUTOHSCROLL, L"base ");
  SetSel(edit, 5, 5);
  // Four keystrokes in a row form one undo step, so a single EM_UNDO takes back the whole word.
  Type(edit, L"word");
  EXPECT_EQ(SendMessageW(edit, EM_UNDO, 0, 0), TRUE);
  EXPECT_EQ(Text(edit), L"base ");
  // An undo can itself be undone, so the second one puts "word" back and leaves it selected, from
  // 5 to 9.
  EXPECT_EQ(SendMessageW(edit, EM_UNDO, 0, 0), TRUE);
  EXPECT_EQ(Text(edit), L"base word");
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{5}, DWORD{9}));
  SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_EQ(SendMessageW(edit, EM_CANUNDO, 0, 0), FALSE);
  EXPECT_EQ(SendMessageW(edit, EM_UNDO, 0, 0), FALSE);
  // Collapses the selection left by the redo; otherwise "!" would replace "word" instead of
  // following it.
  SetSel(edit, 9, 9);
  // FALSE in wParam marks the replacement as not undoable, so the emptied undo buffer stays empty.
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"!"));
  EXPECT_EQ(SendMessageW(edit, EM_CANUNDO, 0, 0), FALSE);
  Type(edit, L"\x1a");  // Ctrl+Z with nothing to undo
  EXPECT_EQ(Text(edit), L"base word!");
}

TEST_F(EditTest, KeysMoveAndDelete) {
  HWND edit = Make(ES_AUTOHSCROLL, L"one two");
  Key(edit, VK_END);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{7}, DWORD{7}));
  // Backspace acts as a character and Delete, below, as a key-down, hence the two different
  // helpers.
  Type(edit, L"\b");
  EXPECT_EQ(Text(edit), L"one tw");
  Key(edit, VK_HOME);
  Key(edit, VK_DELETE);
  EXPECT_EQ(Text(edit), L"ne tw");
  Key(edit, VK_RIGHT);
  Key(edit, VK_RIGHT);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{2}, DWORD{2}));
  Key(edit, VK_LEFT);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{1}, DWORD{1}));
  SetSel(edit, 1, 4);
  Key(edit, VK_RIGHT);  // collapses to the end of the selection
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{4}, DWORD{4}));
  // With a selection, one Backspace removes all of it rather than a single character.
  SetSel(edit, 0, -1);
  Type(edit, L"\b");
  EXPECT_EQ(Text(edit), L"");
}

TEST_F(EditTest, ClipboardCommandsCopyCutPasteAndClear) {
  HWND edit = Make(ES_AUTOHSCROLL, L"alpha beta");
  SetSel(edit, 0, 5);
  SendMessageW(edit, WM_COPY, 0, 0);
  EXPECT_EQ(ClipboardText(), L"alpha");
  SetSel(edit, 5, 10);
  // The cut takes the space along with the word, so the paste at 0 gives " betaalpha".
  SendMessageW(edit, WM_CUT, 0, 0);
  EXPECT_EQ(ClipboardText(), L" beta");
  EXPECT_EQ(Text(edit), L"alpha");
  SetSel(edit, 0, 0);
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(edit), L" betaalpha");
  SetSel(edit, 0, 5);
  SendMessageW(edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(edit), L"alpha");
  Type(edit, L"\x01");  // Ctrl+A
  // This cut must replace " beta" on the clipboard with "alpha"; if it only deleted the text, the
  // paste below would bring " beta" back.
  Type(edit, L"\x18");  // Ctrl+X
  EXPECT_EQ(Text(edit), L"");
  Type(edit, L"\x16");  // Ctrl+V
  EXPECT_EQ(Text(edit), L"alpha");
}

TEST_F(EditTest, PasteTakesTheFirstLineOnly) {
  HWND edit = Make(ES_AUTOHSCROLL);
  ASSERT_TRUE(PutTextOnClipboard(L"first\r\nsecond"));
  // A single-line edit stops the paste at the line break, so "second" is dropped and not joined
  // on.
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(edit), L"first");
}

TEST_F(EditTest, PasswordsHideTextAndNeverReachTheClipboard) {
  HWND edit = Make(ES_AUTOHSCROLL | ES_PASSWORD, L"secret");
  EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), L'*');
  // A known marker on the clipboard: if copy or cut wrote anything, "before" would be gone.
  ASSERT_TRUE(PutTextOnClipboard(L"before"));
  SetSel(edit, 0, -1);
  SendMessageW(edit, WM_COPY, 0, 0);
  SendMessageW(edit, WM_CUT, 0, 0);
  EXPECT_EQ(ClipboardText(), L"before");
  EXPECT_EQ(Text(edit), L"secret");
  SendMessageW(edit, EM_SETPASSWORDCHAR, L'#', 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), L'#');
  // A password character of zero ends the masking and clears the style bit as well. The selection
  // made above is still in place, so the next copy yields the whole text.
  SendMessageW(edit, EM_SETPASSWORDCHAR, 0, 0);
  EXPECT_EQ(GetWindowLongW(edit, GWL_STYLE) & ES_PASSWORD, 0);
  SendMessageW(edit, WM_COPY, 0, 0);
  EXPECT_EQ(ClipboardText(), L"secret");
}

TEST_F(EditTest, ReadOnlyRefusesUserEditsButTakesProgramChanges) {
  HWND edit = Make(ES_AUTOHSCROLL, L"fixed");
  EXPECT_TRUE(SendMessageW(edit, EM_SETREADONLY, TRUE, 0));
  EXPECT_NE(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY, 0);
  // With everything selected, an edit that slipped through would change the text visibly.
  SetSel(edit, 0, -1);
  SendMessageW(edit, WM_CUT, 0, 0);
  SendMessageW(edit, WM_CLEAR, 0, 0);
  Type(edit, L"x\b");
  Key(edit, VK_DELETE);
  EXPECT_EQ(Text(edit), L"fixed");
  // EM_REPLACESEL is a program change and passes the read-only state. The selection still covers
  // "fixed", so "set" replaces all of it.
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"set"));
  EXPECT_EQ(Text(edit), L"set");
  SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
  EXPECT_EQ(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY, 0);
}

TEST_F(EditTest, AsksParentForEditColoursOrStaticColoursWhenReadOnlyOrDisabled) {
  struct Case {
    DWORD style;
    bool enabled;
    UINT message;
  };
  // A disabled edit asks for static colours even without ES_READONLY; only one that is enabled and
  // writable asks with WM_CTLCOLOREDIT.
  const Case cases[] = {
      {0, true, WM_CTLCOLOREDIT}, {ES_READONLY, true, WM_CTLCOLORSTATIC}, {0, false, WM_CTLCOLORSTATIC}};
  for (const Case& c : cases) {
    HWND edit = Make(ES_AUTOHSCROLL | c.style, L"text");
    EnableWindow(edit, c.enabled);
    // Clears what creation and enabling recorded, so only the paint forced by the next two calls
    // is examined.
    parent_.records.clear();
    InvalidateRect(edit, nullptr, TRUE);
    UpdateWindow(edit);
    ASSERT_FALSE(parent_.Of(c.message).empty()) << "style " << c.style;
    // The colour messages carry the control's window handle in lParam.
    EXPECT_EQ(reinterpret_cast<HWND>(parent_.Of(c.message).front().lParam), edit);
    DestroyWindow(edit);
  }
}

TEST_F(EditTest, PositionsAndCharactersMapBothWays) {
  HWND edit = Make(ES_AUTOHSCROLL, L"abcdef");
  int previous = -1;
  // Runs to 6, one past the last character, because the end of the text is a valid caret position
  // too.
  for (WPARAM i = 0; i <= 6; ++i) {
    const int x = static_cast<SHORT>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, i, 0)));
    EXPECT_GT(x, previous);
    previous = x;
    EXPECT_EQ(LOWORD(SendMessageW(edit, EM_CHARFROMPOS, 0, MAKELPARAM(static_cast<WORD>(x), 5))), i);
  }
  // A point far to the right of the text maps to its end, 6, and not to an error.
  EXPECT_EQ(LOWORD(SendMessageW(edit, EM_CHARFROMPOS, 0, MAKELPARAM(190, 5))), 6);
}

TEST_F(EditTest, AlignmentPlacesShortText) {
  // Starts at -1 so that left-aligned text at x = 0 still passes; after that each alignment must
  // place "abc" further right than the one before.
  int previous = -1;
  for (const DWORD align : {ES_LEFT, ES_CENTER, ES_RIGHT}) {
    HWND edit = Make(align, L"abc");
    const int x = static_cast<SHORT>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, 0, 0)));
    EXPECT_GT(x, previous) << "align " << align;
    previous = x;
    DestroyWindow(edit);
  }
}

TEST_F(EditTest, ChangeArrivesAfterTheControlHasBeenDrawnAgain) {
  HWND edit = Make(ES_AUTOHSCROLL, L"abc");
  std::vector<bool> pending_paint;
  parent_.on_message = [&](UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
      // GetUpdateRect reports whether an area still waits to be painted. The parent asks while it
      // handles EN_CHANGE, so false means the new text was already drawn at that moment.
      pending_paint.push_back(GetUpdateRect(edit, nullptr, FALSE) != FALSE);
    }
  };
  Type(edit, L"d");
  SetText(edit, L"other");
  EXPECT_EQ(pending_paint, (std::vector<bool>{false, false}));
}

TEST_F(EditTest, SelectionShowsWithFocusOrNoHideSel) {
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  for (const DWORD style : {DWORD{0}, DWORD{ES_NOHIDESEL}}) {
    // Spaces leave no ink, so the probed pixel shows either the plain background or the highlight,
    // whatever the font.
    HWND edit = Make(ES_AUTOHSCROLL | style, L"    ");
    SetSel(edit, 0, -1);
    // Adding the control's origin turns its own coordinates into the parent's, which PixelAt
    // reads.
    const int x = static_cast<SHORT>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, 1, 0))) + kEditRect.left;
    const int y = static_cast<SHORT>(HIWORD(SendMessageW(edit, EM_POSFROMCHAR, 1, 0))) + kEditRect.top + 2;
    UpdateWindow(edit);
    // Checked before the edit gets the focus: only ES_NOHIDESEL shows the selection here, while
    // with focus both styles must.
    EXPECT_EQ(parent_.PixelAt(x, y) == highlight, style == ES_NOHIDESEL) << "style " << style;
    SetFocus(edit);
    UpdateWindow(edit);
    EXPECT_EQ(parent_.PixelAt(x, y), highlight);
    DestroyWindow(edit);
  }
}

TEST_F(EditTest, MarginsMoveTheText) {
  HWND edit = Make(ES_AUTOHSCROLL, L"abc");
  const int before = static_cast<SHORT>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, 0, 0)));
  // The left margin goes in the low word and the right one in the high word; each is applied only
  // when its flag is set.
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(10, 6));
  EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), MAKELRESULT(10, 6));
  EXPECT_EQ(static_cast<SHORT>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, 0, 0))), before + 10);
}

TEST_F(EditTest, GetLineHonoursTheBufferSizeInItsFirstWord) {
  HWND edit = Make(ES_AUTOHSCROLL, L"abcdef");
  wchar_t buffer[8] = {};
  // EM_GETLINE reads the capacity from the first word of the buffer before overwriting it, so 3 of
  // the 6 characters come back.
  buffer[0] = 3;
  EXPECT_EQ(SendMessageW(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_EQ(std::wstring(buffer, 3), L"abc");
  EXPECT_EQ(buffer[3], L'\0');
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 0, 0), 6);
  SetSel(edit, 1, 3);
  // With -1 the message counts the unselected characters of the line: 6 - 2 = 4.
  EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, static_cast<WPARAM>(-1), 0), 4);
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(EditTest, FocusNotifiesAndOwnsTheCaret) {
  HWND edit = Make(ES_AUTOHSCROLL, L"abc");
  HWND other = Make(ES_AUTOHSCROLL);
  SetFocus(edit);
  SetSel(edit, 3, 3);
  POINT caret{};
  ASSERT_TRUE(GetCaretPos(&caret));
  // GetCaretPos answers in the client coordinates of the caret's window, so it compares directly
  // with EM_POSFROMCHAR.
  EXPECT_EQ(caret.x, static_cast<SHORT>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, 3, 0))));
  SetFocus(other);
  // Commands filters by control, so the EN_SETFOCUS of the other edit does not appear; the list
  // also shows that EM_SETSEL sends no notification.
  EXPECT_EQ(parent_.Commands(edit), (std::vector<WORD>{EN_SETFOCUS, EN_KILLFOCUS}));
}

TEST_F(EditTest, MouseSelectsByDraggingWithCaptureAndWordsByDoubleClick) {
  HWND edit = Make(ES_AUTOHSCROLL, L"one two three");
  // Takes positions from the control itself, so the clicks land on the intended characters with
  // any font.
  const auto x_of = [&](WPARAM index) {
    return static_cast<WORD>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, index, 0)));
  };
  SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x_of(4), 5));
  EXPECT_EQ(GetCapture(), edit);
  EXPECT_EQ(GetFocus(), edit);
  SendMessageW(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x_of(7), 5));
  SendMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(x_of(7), 5));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{4}, DWORD{7}));
  // Index 9 lies inside "three", and the double click widens it to the whole word, 8 to 13.
  SendMessageW(edit, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x_of(9), 5));
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{8}, DWORD{13}));
}

TEST_F(EditTest, TabbingInFromTheDialogManagerSelectsAllText) {
  HWND first = Make(ES_AUTOHSCROLL | WS_TABSTOP, L"first");
  HWND second = Make(ES_AUTOHSCROLL | WS_TABSTOP, L"second text");
  SetFocus(first);
  MSG tab{first, WM_KEYDOWN, VK_TAB, 1, 0, {}};
  EXPECT_TRUE(IsDialogMessageW(parent_.hwnd(), &tab));
  EXPECT_EQ(GetFocus(), second);
  // All 11 characters are selected by the dialog manager, which does this for controls that report
  // DLGC_HASSETSEL.
  EXPECT_EQ(Selection(second), std::make_pair(DWORD{0}, DWORD{11}));
}

// The null_host mouse calls take screen positions, while the tests reckon in the control's client
// area.
POINT ScreenPoint(HWND window, int x, int y) {
  POINT point{x, y};
  ClientToScreen(window, &point);
  return point;
}

TEST_F(EditTest, KeyboardTypingAndModifiersComeThroughTheQueue) {
  HWND edit = Make(ES_AUTOHSCROLL);
  SetFocus(edit);
  null_host::TypeText(L"one two three");
  EXPECT_EQ(Text(edit), L"one two three");
  null_host::PressKey(VK_HOME);
  null_host::KeyDown(VK_CONTROL);
  // Ctrl+Right goes to the start of the next word: 0 to 4, then 4 to 8.
  null_host::PressKey(VK_RIGHT);
  null_host::PressKey(VK_RIGHT);
  null_host::KeyUp(VK_CONTROL);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{8}, DWORD{8}));
  null_host::KeyDown(VK_SHIFT);
  // Fixes the anchor at 8 and moves the other end to 7. Ctrl+Left then carries that end to 4, and
  // End swings it over the anchor to 13, which leaves 8 to 13 selected.
  null_host::PressKey(VK_LEFT);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{7}, DWORD{8}));
  null_host::KeyDown(VK_CONTROL);
  null_host::PressKey(VK_LEFT);
  null_host::KeyUp(VK_CONTROL);
  null_host::PressKey(VK_END);
  null_host::KeyUp(VK_SHIFT);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{8}, DWORD{13}));
  null_host::PressKey(VK_DELETE);
  EXPECT_EQ(Text(edit), L"one two ");
  null_host::KeyDown(VK_CONTROL);
  null_host::PressKey('Z');
  null_host::KeyUp(VK_CONTROL);
  EXPECT_EQ(Text(edit), L"one two three");
}

TEST_F(EditTest, ControlLetterShortcutsFromTheKeyboard) {
  HWND edit = Make(ES_AUTOHSCROLL, L"copy me");
  SetFocus(edit);
  const auto control_key = [](UINT vk) {
    null_host::KeyDown(VK_CONTROL);
    null_host::PressKey(vk);
    null_host::KeyUp(VK_CONTROL);
  };
  control_key('A');
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{7}));
  control_key('C');
  EXPECT_EQ(ClipboardText(), L"copy me");
  // Copying left the selection from Ctrl+A in place, so the cut removes the whole text.
  control_key('X');
  EXPECT_EQ(Text(edit), L"");
  control_key('V');
  // The first paste leaves the caret behind its text, so the second one follows it instead of
  // landing in front.
  control_key('V');
  EXPECT_EQ(Text(edit), L"copy mecopy me");
}

TEST_F(EditTest, MouseDragAndShiftClickSelectThroughTheHost) {
  HWND edit = Make(ES_AUTOHSCROLL, L"abcdefgh");
  const auto x_of = [&](WPARAM index) { return static_cast<int>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, index, 0))); };
  null_host::MouseDown(ScreenPoint(edit, x_of(2), 5));
  EXPECT_EQ(GetCapture(), edit);
  null_host::MoveMouse(ScreenPoint(edit, x_of(5), 5));
  null_host::MouseUp(ScreenPoint(edit, x_of(5), 5));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{2}, DWORD{5}));
  null_host::KeyDown(VK_SHIFT);
  // A Shift+click keeps the anchor where the drag began, at 2, and moves only the other end, from
  // 5 to 7.
  null_host::Click(ScreenPoint(edit, x_of(7), 5));
  null_host::KeyUp(VK_SHIFT);
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{2}, DWORD{7}));
}

}  // namespace
}  // namespace kp::ui
