// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/listbox.h"
#include "platform/ui/scroll.h"
#include "platform/ui/scrollbar_control.h"
#include "platform/ui/static_control.h"
#include "platform/ui/window_host.h"
#include "platform/win/text.h"

namespace {

constexpr int kEdit = 100;
constexpr int kOtherEdit = 101;
constexpr int kCheck = 110;
constexpr int kFirstRadio = 120;
constexpr int kAfterRadios = 123;
constexpr int kList = 130;
constexpr int kScroll = 140;
constexpr int kPlaceholder = 150;
constexpr int kCombo = 160;

kp::ui::DialogItemSpec Item(const wchar_t* class_name, const wchar_t* title, DWORD id, DWORD style, SHORT y) {
  return kp::ui::DialogItem(class_name, title, id, style, 5, y, 80, 12);
}

std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A dialog with one control of each kind DDX serves.
std::vector<std::byte> ControlsTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
  spec.cx = 200;
  spec.cy = 220;
  spec.title = L"Data";
  spec.items = {
      Item(WC_EDITW, L"", kEdit, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 5),
      Item(WC_EDITW, L"", kOtherEdit, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 20),
      Item(WC_BUTTONW, L"Check", kCheck, WS_TABSTOP | BS_AUTO3STATE, 35),
      Item(WC_BUTTONW, L"One", kFirstRadio, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 50),
      Item(WC_STATICW, L"Between", 0, SS_LEFT, 62),
      Item(WC_BUTTONW, L"Two", kFirstRadio + 1, BS_AUTORADIOBUTTON, 74),
      Item(WC_BUTTONW, L"Three", kFirstRadio + 2, BS_AUTORADIOBUTTON, 86),
      Item(WC_BUTTONW, L"Next group", kAfterRadios, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 98),
      Item(WC_LISTBOXW, L"", kList, WS_TABSTOP | WS_BORDER | LBS_NOTIFY, 112),
      Item(WC_SCROLLBARW, L"", kScroll, SBS_HORZ, 160),
      Item(WC_STATICW, L"placeholder", kPlaceholder, SS_LEFT, 175),
      Item(WC_COMBOBOXW, L"", kCombo, WS_TABSTOP | CBS_DROPDOWN, 190),
  };
  return kp::ui::DialogTemplateBytes(spec);
}

// A modeless dialog whose DoDataExchange is what the test puts in `exchange`, and which
// counts the EN_CHANGE notifications of the first edit that reach its map.
class DataDialog : public CDialog {
 public:
  std::function<void(CDataExchange*)> exchange;
  int edit_changes = 0;

  void DoDataExchange(CDataExchange* pDX) override {
    if (exchange) exchange(pDX);
  }
  void OnEditChange() { ++edit_changes; }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DataDialog, CDialog)
  ON_EN_CHANGE(kEdit, OnEditChange)
END_MESSAGE_MAP()

class DataExchange : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog_.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(template_.data())));
    for (const wchar_t* item : {L"apple", L"Banana", L"banana split", L"cherry"}) {
      SendMessageW(Control(kList), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SetScrollRange(Control(kScroll), SB_CTL, 0, 100, FALSE);
    for (const wchar_t* item : {L"Red", L"Green", L"Greenish"}) {
      SendMessageW(Control(kCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
  }

  HWND Control(int id) const { return GetDlgItem(dialog_.m_hWnd, id); }
  std::wstring Text(int id) const { return WindowText(Control(id)); }
  void Type(int id, const wchar_t* text) { SetWindowTextW(Control(id), text); }

  // Saves and answers UpdateData's result, pressing Enter in the one message box that a
  // failed check shows; `box` receives what the box wrote to stderr.
  BOOL SaveAnsweringTheBox(std::string& box) {
    kp::ui::null_host::WhenIdle([] {
      kp::ui::InjectKey(VK_RETURN, true);
      kp::ui::InjectKey(VK_RETURN, false);
    });
    testing::internal::CaptureStderr();
    const BOOL saved = dialog_.UpdateData(TRUE);
    box = testing::internal::GetCapturedStderr();
    return saved;
  }

  kp::ui::null_host::Scope host_;
  std::vector<std::byte> template_ = ControlsTemplate();
  DataDialog dialog_;
};

// Loads `loaded` into the first edit, expects `shown` there, then types `typed` and expects
// the member to read back as `saved`.
template <typename T>
void ExpectTextRoundTrip(DataDialog& dialog, T loaded, const wchar_t* shown, const wchar_t* typed, T saved) {
  T member = loaded;
  dialog.exchange = [&](CDataExchange* pDX) { DDX_Text(pDX, kEdit, member); };
  HWND edit = GetDlgItem(dialog.m_hWnd, kEdit);
  ASSERT_TRUE(dialog.UpdateData(FALSE));
  EXPECT_EQ(WindowText(edit), shown);
  SetWindowTextW(edit, typed);
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(member, saved);
}

TEST_F(DataExchange, TextRoundTripsForEachMemberType) {
  ExpectTextRoundTrip<CString>(dialog_, CString(L"photo.jpg"), L"photo.jpg", L" two words ", CString(L" two words "));
  ExpectTextRoundTrip<int>(dialog_, -42, L"-42", L"  17\t", 17);
  ExpectTextRoundTrip<int>(dialog_, 0, L"0", L"-2147483648", INT32_MIN);
  ExpectTextRoundTrip<UINT>(dialog_, 4000000000u, L"4000000000", L"+12", 12u);
  ExpectTextRoundTrip<long>(dialog_, 9000000000L, L"9000000000", L"-9000000001", -9000000001L);
  ExpectTextRoundTrip<double>(dialog_, 2.5, L"2.5", L"-1.25e3", -1250.0);
  ExpectTextRoundTrip<double>(dialog_, 0.1, L"0.1", L" .5 ", 0.5);
  ExpectTextRoundTrip<float>(dialog_, 0.1f, L"0.1", L"3.14159", 3.14159f);
}

TEST_F(DataExchange, ControlStatesRoundTrip) {
  int check = BST_INDETERMINATE;
  int radio = 2;
  int index = 3;
  CString prefix(L"ban");
  CString exact(L"BANANA");
  int position = 40;
  dialog_.exchange = [&](CDataExchange* pDX) {
    DDX_Check(pDX, kCheck, check);
    DDX_Radio(pDX, kFirstRadio, radio);
    DDX_LBIndex(pDX, kList, index);
    DDX_Scroll(pDX, kScroll, position);
  };
  ASSERT_TRUE(dialog_.UpdateData(FALSE));
  EXPECT_EQ(SendMessageW(Control(kCheck), BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  // The static between the buttons does not count; the group ends before the next WS_GROUP.
  EXPECT_EQ(IsDlgButtonChecked(dialog_.m_hWnd, kFirstRadio + 2), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog_.m_hWnd, kFirstRadio), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(Control(kList), LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(GetScrollPos(Control(kScroll), SB_CTL), 40);

  CheckDlgButton(dialog_.m_hWnd, kCheck, BST_CHECKED);
  CheckRadioButton(dialog_.m_hWnd, kFirstRadio, kFirstRadio + 2, kFirstRadio + 1);
  CheckDlgButton(dialog_.m_hWnd, kAfterRadios, BST_CHECKED);
  SendMessageW(Control(kList), LB_SETCURSEL, 1, 0);
  SetScrollPos(Control(kScroll), SB_CTL, 75, FALSE);
  ASSERT_TRUE(dialog_.UpdateData(TRUE));
  EXPECT_EQ(check, BST_CHECKED);
  EXPECT_EQ(radio, 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(position, 75);

  CheckRadioButton(dialog_.m_hWnd, kFirstRadio, kFirstRadio + 2, 0);
  ASSERT_TRUE(dialog_.UpdateData(TRUE));
  EXPECT_EQ(radio, -1);

  // List box items by their text: a prefix selects the first item that begins with it, an
  // exact text ignores case, and a text no item has selects nothing.
  const struct Case {
    const wchar_t* value;
    bool exact;
    LRESULT selected;
    const wchar_t* saved;
  } cases[] = {
      {L"ban", false, 1, L"Banana"},    {L"BANANA S", false, 2, L"banana split"}, {L"BANANA", true, 1, L"Banana"},
      {L"ban", true, LB_ERR, L""},      {L"kiwi", false, LB_ERR, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.exact ? "exact " : "prefix ") << kp::WideToUtf8(c.value));
    CString value(c.value);
    dialog_.exchange = [&](CDataExchange* pDX) {
      if (c.exact) {
        DDX_LBStringExact(pDX, kList, value);
      } else {
        DDX_LBString(pDX, kList, value);
      }
    };
    ASSERT_TRUE(dialog_.UpdateData(FALSE));
    EXPECT_EQ(SendMessageW(Control(kList), LB_GETCURSEL, 0, 0), c.selected);
    ASSERT_TRUE(dialog_.UpdateData(TRUE));
    EXPECT_EQ(value, c.saved);
  }
}

// Combo boxes by index or text: a text no item has goes into the edit and is read back.
TEST_F(DataExchange, ComboBoxesExchangeTheirSelectionOrText) {
  const struct Case {
    const wchar_t* value;
    bool exact;
    LRESULT selected;
    const wchar_t* saved;
  } cases[] = {
      {L"Blue", false, CB_ERR, L"Blue"}, {L"gre", false, 1, L"Green"}, {L"GREENISH", true, 2, L"Greenish"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << kp::WideToUtf8(c.value));
    CString value(c.value);
    dialog_.exchange = [&](CDataExchange* pDX) {
      if (c.exact) {
        DDX_CBStringExact(pDX, kCombo, value);
      } else {
        DDX_CBString(pDX, kCombo, value);
      }
    };
    ASSERT_TRUE(dialog_.UpdateData(FALSE));
    EXPECT_EQ(SendMessageW(Control(kCombo), CB_GETCURSEL, 0, 0), c.selected);
    ASSERT_TRUE(dialog_.UpdateData(TRUE));
    EXPECT_EQ(value, c.saved);
  }
  int index = 2;
  dialog_.exchange = [&](CDataExchange* pDX) { DDX_CBIndex(pDX, kCombo, index); };
  ASSERT_TRUE(dialog_.UpdateData(FALSE));
  EXPECT_EQ(Text(kCombo), L"Greenish");
  SendMessageW(Control(kCombo), CB_SETCURSEL, 0, 0);
  ASSERT_TRUE(dialog_.UpdateData(TRUE));
  EXPECT_EQ(index, 0);
  // The class's wrappers answer what their messages answer.
  CComboBox combo;
  ASSERT_TRUE(combo.Attach(Control(kCombo)));
  CString text;
  combo.GetLBText(1, text);
  EXPECT_EQ(text, L"Green");
  EXPECT_EQ(combo.GetCount(), 3);
  EXPECT_EQ(combo.FindStringExact(-1, L"red"), 0);
  combo.Detach();
}

TEST_F(DataExchange, TextThatIsNoNumberFailsWithAMessageAndTheFocusOnIt) {
  const struct Case {
    const wchar_t* typed;
    std::function<void(CDataExchange*)> ddx;
    const char* message;
  } cases[] = {
      {L"12a", [](CDataExchange* pDX) { int v = 0; DDX_Text(pDX, kEdit, v); }, "Please enter an integer."},
      {L"", [](CDataExchange* pDX) { int v = 0; DDX_Text(pDX, kEdit, v); }, "Please enter an integer."},
      {L"2147483648", [](CDataExchange* pDX) { int v = 0; DDX_Text(pDX, kEdit, v); }, "Please enter an integer."},
      {L"1 2", [](CDataExchange* pDX) { long v = 0; DDX_Text(pDX, kEdit, v); }, "Please enter an integer."},
      {L"-1", [](CDataExchange* pDX) { UINT v = 0; DDX_Text(pDX, kEdit, v); }, "Please enter an integer."},
      {L"+-1", [](CDataExchange* pDX) { int v = 0; DDX_Text(pDX, kEdit, v); }, "Please enter an integer."},
      {L"1.5", [](CDataExchange* pDX) { int v = 0; DDX_Text(pDX, kEdit, v); }, "Please enter an integer."},
      {L"1,5", [](CDataExchange* pDX) { double v = 0; DDX_Text(pDX, kEdit, v); }, "Please enter a number."},
      {L"inf", [](CDataExchange* pDX) { double v = 0; DDX_Text(pDX, kEdit, v); }, "Please enter a number."},
      {L"0x10", [](CDataExchange* pDX) { double v = 0; DDX_Text(pDX, kEdit, v); }, "Please enter a number."},
      {L"1e39", [](CDataExchange* pDX) { float v = 0; DDX_Text(pDX, kEdit, v); }, "Please enter a number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kp::WideToUtf8(c.typed));
    // The exchange stops at the failure: the member after it keeps its value.
    CString after(L"kept");
    dialog_.exchange = [&](CDataExchange* pDX) {
      c.ddx(pDX);
      DDX_Text(pDX, kOtherEdit, after);
    };
    Type(kEdit, c.typed);
    Type(kOtherEdit, L"typed");
    SetFocus(Control(kOtherEdit));
    std::string box;
    EXPECT_FALSE(SaveAnsweringTheBox(box));
    EXPECT_EQ(box, std::string("Error: ") + c.message + "\n");
    EXPECT_EQ(after, L"kept");
    EXPECT_EQ(GetFocus(), Control(kEdit));
    EXPECT_EQ(SendMessageW(Control(kEdit), EM_GETSEL, 0, 0),
              static_cast<LRESULT>(MAKELONG(0, std::wcslen(c.typed))));
  }
}

TEST_F(DataExchange, RangeChecksFailWithTheirMessages) {
  const struct Case {
    const wchar_t* typed;
    std::function<void(CDataExchange*)> check;
    const char* message;
  } cases[] = {
      {L"11", [](CDataExchange* pDX) { int v = 0; DDX_Text(pDX, kEdit, v); DDV_MinMaxInt(pDX, v, 0, 10); },
       "Enter an integer between 0 and 10."},
      {L"4", [](CDataExchange* pDX) { UINT v = 0; DDX_Text(pDX, kEdit, v); DDV_MinMaxUInt(pDX, v, 5, 4000000000u); },
       "Enter an integer between 5 and 4000000000."},
      {L"-6", [](CDataExchange* pDX) { long v = 0; DDX_Text(pDX, kEdit, v); DDV_MinMaxLong(pDX, v, -5, 5); },
       "Enter an integer between -5 and 5."},
      {L"0", [](CDataExchange* pDX) { DWORD v = 0; DDX_Text(pDX, kEdit, v); DDV_MinMaxDWord(pDX, v, 1, 100); },
       "Enter an integer between 1 and 100."},
      {L"1.51", [](CDataExchange* pDX) { double v = 0; DDX_Text(pDX, kEdit, v); DDV_MinMaxDouble(pDX, v, 0.5, 1.5); },
       "Enter a number between 0.5 and 1.5."},
      {L"-1.5", [](CDataExchange* pDX) { float v = 0; DDX_Text(pDX, kEdit, v); DDV_MinMaxFloat(pDX, v, -1.25f, 1); },
       "Enter a number between -1.25 and 1."},
      {L"abcd", [](CDataExchange* pDX) { CString v; DDX_Text(pDX, kEdit, v); DDV_MaxChars(pDX, v, 3); },
       "Enter no more than 3 characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    dialog_.exchange = c.check;
    Type(kEdit, c.typed);
    std::string box;
    EXPECT_FALSE(SaveAnsweringTheBox(box));
    EXPECT_EQ(box, std::string("Error: ") + c.message + "\n");
    EXPECT_EQ(GetFocus(), Control(kEdit));
    // Loading does not check: members out of range are shown as they are.
    EXPECT_TRUE(dialog_.UpdateData(FALSE));
  }
  // Values inside the ranges pass.
  int in_range = 0;
  dialog_.exchange = [&](CDataExchange* pDX) {
    DDX_Text(pDX, kEdit, in_range);
    DDV_MinMaxInt(pDX, in_range, 0, 10);
  };
  Type(kEdit, L"10");
  EXPECT_TRUE(dialog_.UpdateData(TRUE));
  EXPECT_EQ(in_range, 10);
}

TEST_F(DataExchange, MaxCharsLimitsTheEditWhenLoading) {
  CString name(L"abc");
  dialog_.exchange = [&](CDataExchange* pDX) {
    DDX_Text(pDX, kEdit, name);
    DDV_MaxChars(pDX, name, 8);
  };
  ASSERT_TRUE(dialog_.UpdateData(FALSE));
  EXPECT_EQ(SendMessageW(Control(kEdit), EM_GETLIMITTEXT, 0, 0), 8);
  EXPECT_EQ(Text(kEdit), L"abc");
}

// A control object that answers a private message and counts the clicks reflected to it.
class PlaceholderWnd : public CWnd {
 public:
  LRESULT OnPing(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam) * 2; }

  DECLARE_MESSAGE_MAP()
};

constexpr UINT kPing = WM_APP + 1;

BEGIN_MESSAGE_MAP(PlaceholderWnd, CWnd)
  ON_MESSAGE(kPing, OnPing)
END_MESSAGE_MAP()

TEST_F(DataExchange, ControlSubclassesThePlaceholderOnce) {
  PlaceholderWnd placeholder;
  dialog_.exchange = [&](CDataExchange* pDX) { DDX_Control(pDX, kPlaceholder, placeholder); };
  EXPECT_EQ(SendMessageW(Control(kPlaceholder), kPing, 21, 0), 0);
  ASSERT_TRUE(dialog_.UpdateData(FALSE));
  EXPECT_EQ(placeholder.m_hWnd, Control(kPlaceholder));
  EXPECT_EQ(CWnd::FromHandlePermanent(Control(kPlaceholder)), &placeholder);
  EXPECT_EQ(SendMessageW(Control(kPlaceholder), kPing, 21, 0), 42);
  // The placeholder's own procedure still answers what the map leaves.
  EXPECT_EQ(Text(kPlaceholder), L"placeholder");
  ASSERT_TRUE(dialog_.UpdateData(TRUE));
  EXPECT_EQ(placeholder.m_hWnd, Control(kPlaceholder));

  // A control that another object holds cannot be taken.
  PlaceholderWnd second;
  dialog_.exchange = [&](CDataExchange* pDX) { DDX_Control(pDX, kPlaceholder, second); };
  EXPECT_FALSE(dialog_.UpdateData(FALSE));
  EXPECT_EQ(second.m_hWnd, nullptr);
}

TEST_F(DataExchange, MissingControlFailsTheExchange) {
  int value = 5;
  dialog_.exchange = [&](CDataExchange* pDX) { DDX_Text(pDX, 999, value); };
  EXPECT_FALSE(dialog_.UpdateData(FALSE));
  EXPECT_FALSE(dialog_.UpdateData(TRUE));
  EXPECT_EQ(value, 5);
}

TEST_F(DataExchange, ChangesMadeByLoadingAreNotNotified) {
  CString text(L"loaded");
  dialog_.exchange = [&](CDataExchange* pDX) { DDX_Text(pDX, kEdit, text); };
  ASSERT_TRUE(dialog_.UpdateData(FALSE));
  EXPECT_EQ(Text(kEdit), L"loaded");
  EXPECT_EQ(dialog_.edit_changes, 0);
  Type(kEdit, L"typed");
  EXPECT_EQ(dialog_.edit_changes, 1);
}

// A plain window with an edit of its own, which counts the edit's changes that reach its map.
class EditPanel : public CWnd {
 public:
  CString text;
  int edit_changes = 0;

  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, kEdit, text); }
  void OnEditChange() { ++edit_changes; }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(EditPanel, CWnd)
  ON_EN_CHANGE(kEdit, OnEditChange)
END_MESSAGE_MAP()

TEST_F(DataExchange, ChangesMadeByLoadingAreNotNotifiedToAWindowThatIsNoDialog) {
  EditPanel panel;
  ASSERT_TRUE(panel.Create(nullptr, L"Panel", WS_VISIBLE, CRect(0, 0, 200, 40), &dialog_, 1));
  HWND edit = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, panel.m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(kEdit)), nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  panel.text = L"loaded";
  ASSERT_TRUE(panel.UpdateData(FALSE));
  EXPECT_EQ(WindowText(edit), L"loaded");
  EXPECT_EQ(panel.edit_changes, 0);
  SetWindowTextW(edit, L"typed");
  EXPECT_EQ(panel.edit_changes, 1);
}

TEST_F(DataExchange, DialogItemHelpersOfTheWindow) {
  dialog_.SetDlgItemText(kEdit, L"text");
  CString text;
  EXPECT_EQ(dialog_.GetDlgItemText(kEdit, text), 4);
  EXPECT_EQ(text, L"text");
  EXPECT_EQ(dialog_.GetDlgItemText(999, text), 0);
  EXPECT_EQ(text, L"");

  dialog_.SetDlgItemInt(kEdit, static_cast<UINT>(-7));
  BOOL translated = FALSE;
  EXPECT_EQ(static_cast<int>(dialog_.GetDlgItemInt(kEdit, &translated)), -7);
  EXPECT_TRUE(translated);
  dialog_.GetDlgItemInt(kEdit, &translated, FALSE);
  EXPECT_FALSE(translated);

  dialog_.CheckDlgButton(kCheck, BST_CHECKED);
  EXPECT_EQ(dialog_.IsDlgButtonChecked(kCheck), BST_CHECKED);
  EXPECT_EQ(dialog_.GetCheckedRadioButton(kFirstRadio, kFirstRadio + 2), 0);
  dialog_.CheckRadioButton(kFirstRadio, kFirstRadio + 2, kFirstRadio + 2);
  EXPECT_EQ(dialog_.GetCheckedRadioButton(kFirstRadio, kFirstRadio + 2), kFirstRadio + 2);
  EXPECT_EQ(dialog_.IsDlgButtonChecked(kFirstRadio), BST_UNCHECKED);
}

}  // namespace
