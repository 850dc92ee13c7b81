// SPDX-License-Identifier: GPL-3.0-or-later
// The numeric field with spin buttons: its text read and written as strtod and printf do,
// arrows, keys and the drag band stepping the value within the range, the empty value, and
// the placeholder's held-back EN_CHANGE on the virtual clock, flushed at once on request and
// never sent for a program's own changes.
#include "klu/controls/values/spin_edit.h"
#include "klu/utils/language_cursor.h"

#include <gtest/gtest.h>

#include <string>

#include "klu/controls/values/tests/value_test_dialog.h"
#include "klu/controls/values/value_text.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"

namespace {

using value_test::Command;
using value_test::null_host::AdvanceClock;

// Checks the conversion between text and numbers, then drives the field and its spin buttons by
// typing, clicks, keys, wheel and dragging. User input changes the text and value at once, while
// EN_CHANGE to the dialog waits until the input has rested for 300 ms on the virtual clock, or
// until a flush. GetChangeReason tells what kind of input is under way and falls back to SCR_NONE
// when it ends. Changes made by the program update the text without a notification. Tests using
// spin_ call Make first, and advance the clock before they count what arrived.
TEST(ValueText, ReadsAsStrtodWithACommaAndWritesAsPrintf) {
  struct Read {
    const wchar_t* text;
    double value;
  };
  // A comma counts as a decimal point, but a second one ends the number, so "1,5,7" reads as 1.5.
  // Text after the number is ignored, text without a number gives 0, and the last of the 19 digits
  // is not read.
  const Read reads[] = {
      {L"1,5", 1.5},  {L"  2.25 ", 2.25}, {L"-3,5e1", -35.0}, {L"50%", 50.0},    {L"abc", 0.0},
      {L"", 0.0},     {L"1,5,7", 1.5},    {L"45 \u00b0", 45.0}, {L"1234567890123456789", 123456789012345678.0},
  };
  for (const Read& r : reads) EXPECT_DOUBLE_EQ(r.value, ParseValueText(r.text)) << std::wstring(r.text).c_str();
  struct Write {
    const wchar_t* format;
    double value;
    const wchar_t* text;
  };
  // An empty format means four decimals. Padding from the width is stripped, so "%4.0f" of -7
  // gives "-7" and "%25.2f" of 1 gives "1.00".
  const Write writes[] = {
      {L"%1.2f", 1.5, L"1.50"},          {L"", 1.5, L"1.5000"},           {L"%3.0f%%", 50, L"50%"},
      {L"%4.0f", -7, L"-7"},             {L"%3.1f \u00b0", 45, L"45.0 \u00b0"},
      {L"%25.2f", 1, L"1.00"},           {L"%.3f", 1e18, L"1000000000000000000"},
  };
  for (const Write& w : writes) {
    EXPECT_STREQ(w.text, FormatValueText(w.format, w.value).GetString()) << std::wstring(w.format).c_str();
  }
  // A longer format is cut to exactly the limit.
  EXPECT_EQ(kMaxValueTextLength, LimitValueFormat(L"%1.2f and some more words").GetLength());
}

class SpinEditTest : public value_test::ValueDialogTest {
 protected:
  static constexpr int kId = 21;
  void Make(float minimum, float maximum, float step, const wchar_t* format) {
    placeholder_ = AddPlaceholder(kId, RECT{20, 20, 120, 42});
    ASSERT_TRUE(spin_.CreateFromPlaceholder(kId, &dialog_, minimum, maximum, step, format, 0, FALSE));
  }
  std::wstring Text() const {
    CString text;
    spin_.GetWindowText(text);
    return text.GetString();
  }
  HWND Buttons() const { return spin_.GetSpin()->m_hWnd; }
  // Takes dy from the middle of the buttons: 0 hits the band for dragging, negative values the up
  // arrow and positive ones the down arrow.
  POINT ButtonPoint(int dy) const {
    RECT r{};
    GetClientRect(Buttons(), &r);
    return Screen(Buttons(), r.right / 2, r.bottom / 2 + dy);
  }
  // Replaces the whole content the way a user would, so the change counts as typing, which
  // SetWindowText or SetValue would not give.
  void Type(const wchar_t* text) {
    spin_.SetFocus();
    spin_.SetSel(0, -1);
    value_test::null_host::TypeText(text);
  }
  const Command Change() const { return Command{kId, EN_CHANGE, spin_.m_hWnd}; }

  HWND placeholder_ = nullptr;
  CExtSpinEdit spin_;
};

TEST_F(SpinEditTest, CreationClampsToTheMinimumAndTellsTheDialogNothing) {
  Make(2, 10, 1, L"%4.0f");
  EXPECT_EQ(L"2", Text());
  EXPECT_FLOAT_EQ(2, spin_.GetValue());
  // Field and buttons are both children of the placeholder, side by side, so neither is hidden or
  // disabled merely by being inside the other.
  EXPECT_EQ(placeholder_, GetParent(spin_.m_hWnd));
  EXPECT_EQ(placeholder_, GetParent(Buttons()));
  EXPECT_TRUE(IsWindowVisible(Buttons()));
  // The control answers with the placeholder's id, the one the dialog knows it by.
  EXPECT_EQ(static_cast<UINT>(kId), spin_.GetCtrlId());
  // The buttons sit at the field's right end.
  RECT field{}, buttons{};
  GetWindowRect(spin_.m_hWnd, &field);
  GetWindowRect(Buttons(), &buttons);
  EXPECT_EQ(field.right, buttons.left);
  AdvanceClock(1000);
  EXPECT_TRUE(Changes().empty());
}

TEST_F(SpinEditTest, TypedCommaValueIsNotifiedOnceAfterResting) {
  Make(0, 10, 0.1f, L"%1.2f");
  Type(L"1,5");
  EXPECT_FLOAT_EQ(1.5f, spin_.GetValue());
  EXPECT_EQ(SCR_TYPING, spin_.GetChangeReason());
  // One millisecond short of the delay nothing has been sent; the next millisecond completes the
  // 300.
  AdvanceClock(299);
  EXPECT_TRUE(Changes().empty());
  AdvanceClock(1);
  EXPECT_EQ(std::vector<Command>{Change()}, Changes());
  // The same number typed again is no news.
  Type(L"1.5");
  // The text differs from "1,5", but the number at rest is the same 1.5 that was last reported.
  AdvanceClock(1000);
  EXPECT_EQ(1u, Changes().size());
}

TEST_F(SpinEditTest, FlushDeliversAtOnceAndTheTimerSendsNothingMore) {
  Make(0, 100, 1, L"%3.0f");
  Type(L"42");
  SendMessageW(placeholder_, WM_EXT_FLUSHCHANGE, 0, 0);
  EXPECT_EQ(std::vector<Command>{Change()}, Changes());
  AdvanceClock(1000);
  EXPECT_EQ(1u, Changes().size());
  // Sent to the field itself, it reaches the placeholder.
  Type(L"43");
  SendMessageW(spin_.m_hWnd, WM_EXT_FLUSHCHANGE, 0, 0);
  EXPECT_EQ(2u, Changes().size());
  // Nothing pending: nothing sent.
  SendMessageW(placeholder_, WM_EXT_FLUSHCHANGE, 0, 0);
  EXPECT_EQ(2u, Changes().size());
}

TEST_F(SpinEditTest, ArrowsAndKeysStepWithinTheRange) {
  Make(0, 9.9f, 0.1f, L"%1.1f");
  spin_.SetValue(9.8f);
  value_test::null_host::Click(ButtonPoint(-4));  // up arrow
  EXPECT_EQ(L"9.9", Text());
  // 9.9 is the maximum, so a further step up leaves the text as it is.
  value_test::null_host::Click(ButtonPoint(-4));
  EXPECT_EQ(L"9.9", Text());
  EXPECT_EQ(SCR_NONE, spin_.GetChangeReason());
  value_test::null_host::Click(ButtonPoint(5));  // down arrow
  EXPECT_EQ(L"9.8", Text());
  spin_.SetFocus();
  value_test::null_host::PressKey(VK_DOWN);
  EXPECT_EQ(L"9.7", Text());
  spin_.GetSpin()->StepByWheel(FALSE);
  EXPECT_EQ(L"9.6", Text());
  AdvanceClock(1000);
  // No time passed between the steps, so they merge into one notification, and the value read then
  // is the last one, 9.6.
  EXPECT_EQ(1u, Changes().size());
  EXPECT_FLOAT_EQ(9.6f, spin_.GetValue());
}

TEST_F(SpinEditTest, DraggingTheMiddleBandTenPixelsUpRaisesTenSteps) {
  Make(0, 10, 0.1f, L"%1.2f");
  spin_.SetValue(2);
  // The cursor must change on merely hovering over the band, before the button goes down.
  value_test::null_host::MoveMouse(ButtonPoint(0));
  // The language module's vertical-drag cursor, not the system one standing in.
  EXPECT_EQ(LoadLanguageCursor(21226, IDC_ARROW), value_test::null_host::CursorShape());
  EXPECT_NE(LoadCursorW(nullptr, IDC_SIZENS), value_test::null_host::CursorShape());
  value_test::null_host::MouseDown(ButtonPoint(0));
  // Each pixel upwards is one step of 0.1, so ten moves take 2.00 to 3.00.
  for (int dy = 1; dy <= 10; ++dy) {
    value_test::null_host::MoveMouse(ButtonPoint(-dy));
    EXPECT_EQ(SCR_DRAG, spin_.GetChangeReason());
  }
  value_test::null_host::MouseUp(ButtonPoint(-10));
  EXPECT_EQ(L"3.00", Text());
  EXPECT_EQ(SCR_NONE, spin_.GetChangeReason());
  AdvanceClock(1000);
  ASSERT_EQ(1u, Changes().size());
  // Compared with a tolerance because 0.1 has no exact binary form and the error can add up over
  // ten steps.
  EXPECT_NEAR(3.0f, spin_.GetValue(), 1e-5);
}

TEST_F(SpinEditTest, EnterEscapeAndFocusLossRewriteTheNormalForm) {
  Make(0, 10, 1, L"%2.1f");
  HWND other = AddPlaceholder(22, RECT{200, 20, 260, 40}, L"Edit");
  // Enter and Escape hand the focus to this window.
  spin_.SetFocusTarget(other);
  struct Case {
    UINT key;
    const wchar_t* typed;
    const wchar_t* shown;
  };
  // Escape does not bring back the earlier value: "12" is clamped to the maximum and shown as
  // "10.0", not as the "3.0" from the case before.
  for (const Case& c : {Case{VK_RETURN, L"3", L"3.0"}, Case{VK_ESCAPE, L"12", L"10.0"}}) {
    Type(c.typed);
    value_test::null_host::PressKey(c.key);
    EXPECT_EQ(c.shown, Text());
    EXPECT_EQ(other, GetFocus());
  }
  // With no target set, the focus is moved from outside. Losing it alone rewrites the text, and
  // 4.26 rounds to "4.3" at one decimal.
  spin_.SetFocusTarget(nullptr);
  Type(L"4,26");
  SetFocus(other);
  EXPECT_EQ(L"4.3", Text());
  EXPECT_EQ(SCR_NONE, spin_.GetChangeReason());
}

// A field made over a label of the template: the mnemonic of its own label before it gives it
// the focus, where the dialog's keys would pass over a plain label to the check box after it.
TEST_F(SpinEditTest, ItsLabelsMnemonicGivesTheFieldOverALabelTheFocus) {
  // The dialog's key handling walks the controls in creation order, so the label must come right
  // before the placeholder and the check box after it.
  CreateWindowExW(0, L"Static", L"&Columns:", WS_CHILD | WS_VISIBLE, 20, 0, 100, 16, window_, nullptr, nullptr, nullptr);
  Make(1, 99, 1, L"%.0f");
  const HWND box = CreateWindowExW(0, L"Button", L"Page &header", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                                   20, 60, 100, 16, window_, nullptr, nullptr, nullptr);
  // Starts from the check box, so the field can have the focus at the end only if the mnemonic
  // gave it.
  SetFocus(box);
  MSG alt{window_, WM_SYSCHAR, L'c', 0, 0, {}};
  EXPECT_TRUE(IsDialogMessageW(window_, &alt));
  EXPECT_EQ(spin_.m_hWnd, GetFocus());
}

TEST_F(SpinEditTest, EnterSendsOkWhenAsked) {
  placeholder_ = AddPlaceholder(kId, RECT{20, 20, 120, 42});
  CExtSliderSpin field;
  // This field is created directly in the dialog window, without a placeholder around it, so its
  // commands go straight to the dialog.
  ASSERT_TRUE(field.CreateEx(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, window_,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kValueEditId))));
  field.SetRangeEx(0, 5, 1, 0, TRUE);
  field.SetFocus();
  value_test::null_host::PressKey(VK_RETURN);
  // Looks at all recorded commands, since Changes() would filter IDOK out, and stops here if there
  // are none because back() needs an element.
  ASSERT_FALSE(commands_.empty());
  EXPECT_EQ(static_cast<UINT>(IDOK), commands_.back().id);
}

TEST_F(SpinEditTest, EmptyValueShowsAndReadsAsAnEmptyField) {
  Make(-1000, 1000, 1, L"%4.0f");
  // -666 lies inside the range, so clamping does not interfere with it.
  spin_.SetEmptyValue(-666, TRUE);
  spin_.SetValue(-666);
  EXPECT_EQ(L"", Text());
  EXPECT_FLOAT_EQ(-666, spin_.GetValue());
  spin_.SetValue(12);
  EXPECT_EQ(L"12", Text());
  // A cleared field reads as the empty value, not as the 0 that ParseValueText gives for empty
  // text.
  spin_.SetWindowText(L"");
  EXPECT_FLOAT_EQ(-666, spin_.GetValue());
}

TEST_F(SpinEditTest, ProgramChangesNeverNotify) {
  Make(0, 100, 1, L"%3.0f");
  spin_.SetValue(40);
  // The limits are swapped to 10 and 50, which still contain 40. The next range, 0 to 20, does
  // not, so the value drops to 20.
  spin_.SetRange(50, 10);  // sorted, value kept
  EXPECT_EQ(L"40", Text());
  spin_.SetRange(0, 20);  // value clamped
  EXPECT_EQ(L"20", Text());
  spin_.SetStepAndFormat(0.1f, L"%4.2f");
  EXPECT_EQ(L"20.00", Text());
  spin_.SetValue(20);  // equal: nothing at all
  float exchanged = 7;
  // FALSE means loading: the exchange writes the variable into the field, and counts as a change
  // by the program.
  CDataExchange load(&dialog_, FALSE);
  DDX_ExtSpinEditFloat(&load, spin_, exchanged);
  EXPECT_EQ(L"7.00", Text());
  AdvanceClock(1000);
  EXPECT_TRUE(Changes().empty());
  // A typed change after a program's one is still reported.
  Type(L"9");
  AdvanceClock(300);
  EXPECT_EQ(1u, Changes().size());
  int whole = 0;
  spin_.SetValue(9.75f);
  CDataExchange save(&dialog_, TRUE);
  // The whole-number exchange cuts the fraction off: 9.75 gives 9, not 10.
  DDX_ExtSpinEditInt(&save, spin_, whole);
  EXPECT_EQ(9, whole);
}

TEST_F(SpinEditTest, NotifyDelayZeroSendsAtOnceAndExchangeNeedsAWindow) {
  CExtSpinEdit never;
  float value = 3;
  // Saving from a field without a window leaves the variable at 3 instead of overwriting it.
  CDataExchange save(&dialog_, TRUE);
  DDX_ExtSpinEditFloat(&save, never, value);
  EXPECT_FLOAT_EQ(3, value);
  EXPECT_FALSE(never.CreateFromPlaceholder(99, &dialog_, 0, 1, 1, L"", 0, FALSE));
  Make(0, 10, 1, L"%2.0f");
  // With no delay the notification arrives during the typing itself, so the clock is not advanced.
  // One character is typed, hence one command.
  spin_.SetNotifyDelay(0);
  Type(L"5");
  EXPECT_EQ(std::vector<Command>{Change()}, Changes());
}

TEST_F(SpinEditTest, DisablingThePlaceholderDisablesFieldAndButtons) {
  Make(0, 10, 1, L"%2.0f");
  EnableWindow(placeholder_, FALSE);
  EXPECT_FALSE(IsWindowEnabled(spin_.m_hWnd));
  EXPECT_FALSE(IsWindowEnabled(Buttons()));
  // Returns whether the window was disabled before, as EnableWindow does. Called on the field, it
  // also enables the placeholder and the buttons.
  EXPECT_TRUE(spin_.Enable(TRUE));  // it was disabled
  EXPECT_TRUE(IsWindowEnabled(placeholder_));
  EXPECT_TRUE(IsWindowEnabled(Buttons()));
  // Hiding the field must take the buttons along, as they are a separate window next to it.
  spin_.ShowWindow(SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(Buttons()));
}

}  // namespace
