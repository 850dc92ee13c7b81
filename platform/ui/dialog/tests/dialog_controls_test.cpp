// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog manager with the standard controls made from a template by class name.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/dialog/tests/dialog_test_support.h"
#include "platform/ui/static_control.h"

namespace {

using namespace dialog_test;

class StandardControls : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dialog_ = CreateTestDialog(Spec({
        dialog_test::Item(L"Static", L"&Width:", 10, SS_LEFT, 5, 7, 40, 8),
        dialog_test::Item(L"Edit", L"640", 11, WS_TABSTOP | WS_BORDER, 50, 5, 60, 12),
        dialog_test::Item(L"Button", L"&Small", 20, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 5, 25),
        dialog_test::Item(L"Button", L"&Medium", 21, BS_AUTORADIOBUTTON, 5, 40),
        dialog_test::Item(L"Button", L"&Large", 22, BS_AUTORADIOBUTTON, 5, 55),
        dialog_test::Item(L"Button", L"&Keep ratio", 30, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 5, 75, 80),
        dialog_test::Item(L"Button", L"OK", IDOK, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 90, 95),
        dialog_test::Item(L"Button", L"Cancel", IDCANCEL, WS_TABSTOP, 145, 95),
    }));
    ASSERT_NE(dialog_, nullptr);
  }
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  void Focus(int id) const { SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE); }
};

TEST_F(StandardControls, ReadAndWriteNumbersAndText) {
  BOOL translated = FALSE;
  EXPECT_EQ(GetDlgItemInt(dialog_, 11, &translated, FALSE), 640u);
  EXPECT_TRUE(translated);
  const struct {
    const wchar_t* text;
    BOOL is_signed;
    BOOL translated;
    UINT value;
  } cases[] = {
      {L"  12 ", FALSE, TRUE, 12},         {L"-5", TRUE, TRUE, static_cast<UINT>(-5)},
      {L"-5", FALSE, FALSE, 0},            {L"12a", FALSE, FALSE, 0},
      {L"", FALSE, FALSE, 0},              {L"4294967295", FALSE, TRUE, 4294967295u},
      {L"4294967296", FALSE, FALSE, 0},    {L"2147483648", TRUE, FALSE, 0},
      {L"-2147483648", TRUE, TRUE, 0x80000000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    ASSERT_TRUE(SetDlgItemTextW(dialog_, 11, c.text));
    EXPECT_EQ(GetDlgItemInt(dialog_, 11, &translated, c.is_signed), c.value);
    EXPECT_EQ(translated, c.translated);
  }
  ASSERT_TRUE(SetDlgItemInt(dialog_, 11, static_cast<UINT>(-42), TRUE));
  wchar_t text[16] = {};
  EXPECT_EQ(GetDlgItemTextW(dialog_, 11, text, 16), 3u);
  EXPECT_STREQ(text, L"-42");
  EXPECT_EQ(SendDlgItemMessageW(dialog_, 11, WM_GETTEXTLENGTH, 0, 0), 3);
  SetLastError(0);
  EXPECT_EQ(GetDlgItemTextW(dialog_, 99, text, 16), 0u);
  EXPECT_STREQ(text, L"");
  EXPECT_EQ(GetLastError(), ERROR_CONTROL_ID_NOT_FOUND);
  EXPECT_FALSE(SetDlgItemTextW(dialog_, 99, L"x"));
}

TEST_F(StandardControls, ChecksRadioGroupsAndCheckBoxes) {
  ASSERT_TRUE(CheckRadioButton(dialog_, 20, 22, 21));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 20), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 21), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 22), static_cast<UINT>(BST_UNCHECKED));
  // Arrows move within the group and check the auto radio button they arrive at.
  Focus(21);
  EXPECT_TRUE(PressKey(dialog_, VK_DOWN));
  EXPECT_EQ(GetFocus(), Item(22));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 22), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 21), static_cast<UINT>(BST_UNCHECKED));
  ASSERT_TRUE(CheckDlgButton(dialog_, 30, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 30), static_cast<UINT>(BST_CHECKED));
  EXPECT_TRUE(TypeChar(dialog_, L'k', true));
  EXPECT_EQ(GetFocus(), Item(30));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 30), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(Commands(), (std::vector<int>{22, 30}));
}

TEST_F(StandardControls, LabelsLeadToTheirFieldWithTheTextSelected) {
  Focus(IDOK);
  EXPECT_TRUE(TypeChar(dialog_, L'w', true));
  EXPECT_EQ(GetFocus(), Item(11));
  DWORD start = 1;
  DWORD end = 0;
  SendMessageW(Item(11), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 3u);
}

TEST_F(StandardControls, PushButtonsTakeTheDefaultFrameWithTheFocus) {
  Focus(IDCANCEL);
  EXPECT_EQ(ButtonType(Item(IDCANCEL)), static_cast<int>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(ButtonType(Item(IDOK)), static_cast<int>(BS_PUSHBUTTON));
  EXPECT_TRUE(PressKey(dialog_, VK_TAB));
  EXPECT_EQ(GetFocus(), Item(11));
  EXPECT_EQ(ButtonType(Item(IDOK)), static_cast<int>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(ButtonType(Item(IDCANCEL)), static_cast<int>(BS_PUSHBUTTON));
  EXPECT_TRUE(PressKey(dialog_, VK_RETURN));
  EXPECT_EQ(Commands(), (std::vector<int>{IDOK}));
}

TEST_F(StandardControls, TheDefaultFrameFollowsAFocusTakenByTheMouse) {
  // A pressed push button takes the frame; the default id stays what it was.
  InjectLeftButton(dialog_, Item(IDCANCEL), true);
  EXPECT_EQ(GetFocus(), Item(IDCANCEL));
  EXPECT_EQ(ButtonType(Item(IDCANCEL)), static_cast<int>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(ButtonType(Item(IDOK)), static_cast<int>(BS_PUSHBUTTON));
  EXPECT_EQ(SendMessageW(dialog_, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  InjectLeftButton(dialog_, Item(IDCANCEL), false);
  EXPECT_EQ(Commands(), (std::vector<int>{IDCANCEL}));
  // Enter presses the button that shows the frame.
  EXPECT_TRUE(PressKey(dialog_, VK_RETURN));
  EXPECT_EQ(Commands(), (std::vector<int>{IDCANCEL, IDCANCEL}));
  // A click into a field gives the frame back to the default button.
  InjectLeftButton(dialog_, Item(11), true);
  InjectLeftButton(dialog_, Item(11), false);
  EXPECT_EQ(GetFocus(), Item(11));
  EXPECT_EQ(ButtonType(Item(IDOK)), static_cast<int>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(ButtonType(Item(IDCANCEL)), static_cast<int>(BS_PUSHBUTTON));
  EXPECT_TRUE(PressKey(dialog_, VK_RETURN));
  EXPECT_EQ(Commands(), (std::vector<int>{IDCANCEL, IDCANCEL, IDOK}));
}

TEST_F(StandardControls, ADialogMayDestroyItselfOnTheCommandOfAKeyOrAClick) {
  const struct {
    const char* name;
    std::function<void(HWND dialog, HWND ok)> act;
  } cases[] = {
      {"Enter", [](HWND dialog, HWND) { EXPECT_TRUE(PressKey(dialog, VK_RETURN)); }},
      {"mnemonic", [](HWND dialog, HWND) { EXPECT_TRUE(TypeChar(dialog, L'o', true)); }},
      {"click",
       [](HWND dialog, HWND ok) {
         InjectLeftButton(dialog, ok, true);
         InjectLeftButton(dialog, ok, false);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (dialog_ == nullptr) {
      dialog_ = CreateTestDialog(Spec({
          dialog_test::Item(L"Edit", L"", 11, WS_TABSTOP | WS_BORDER, 5, 5, 60, 12),
          dialog_test::Item(L"Button", L"&OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 90, 95),
      }));
    }
    ASSERT_NE(dialog_, nullptr);
    Handler() = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
      if (message == WM_COMMAND) DestroyWindow(dialog);
      return message == WM_INITDIALOG;
    };
    c.act(dialog_, Item(IDOK));
    EXPECT_FALSE(IsWindow(dialog_));
    dialog_ = nullptr;
    Handler() = nullptr;
  }
}

}  // namespace
