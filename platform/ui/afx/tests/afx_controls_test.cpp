// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdatetime.h"
#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/afx/afxheader.h"
#include "platform/ui/afx/afxlist.h"
#include "platform/ui/afx/afxprogress.h"
#include "platform/ui/afx/afxrebar.h"
#include "platform/ui/afx/afxslider.h"
#include "platform/ui/afx/afxspin.h"
#include "platform/ui/afx/afxtab.h"
#include "platform/ui/afx/afxtree.h"
#include "platform/ui/afx/afxstatus.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/cursor.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"

namespace {

// Checks the control classes against real controls on the null host: a test creates a control
// inside a shared logging parent, then runs a table of wrapper calls against it and compares the
// answers. The rows of a table share the control and the local variables, so a row often reads
// back what an earlier one set. Owner-draw and scroll messages travel from the control to the
// parent, and the class library offers owner-item messages back to the control's own object first;
// the log shows who handled them.
constexpr UINT kControlId = 100;
constexpr UINT kOtherId = 101;

// Shared by the parent and the owner-drawn controls, so one comparison shows both who answered and
// in which order. The tests clear it after creating their controls, since creation can log too.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// One wrapper call and what it answers, run in order against one control.
struct WrapperCase {
  const char* call;
  // Setters that return nothing are paired with a getter through the comma operator: the setter
  // runs first, and the getter's value, converted to LRESULT, is what gets compared.
  std::function<LRESULT()> run;
  LRESULT expected;
};

void RunCases(const std::vector<WrapperCase>& cases) {
  // EXPECT and not ASSERT, so a failing row is named by its call text and the rest still run. Rows
  // after it may fail merely because they build on its state.
  for (const WrapperCase& c : cases) EXPECT_EQ(c.run(), c.expected) << c.call;
}

// What the parent's scroll handler saw of the bar it was given.
struct ScrollSeen {
  HWND bar = nullptr;
  UINT code = 0;
  int position_before = 0;
  int position_after = 0;
};

// The scroll handler uses the bar the way window code does: a scroll bar control without
// an object of its own comes as the handle map's temporary object, which must be a real
// CScrollBar (the sanitizer's dynamic type check catches anything else).
ScrollSeen StepBar(UINT code, CScrollBar* bar) {
  // position_before is read here, ahead of any change; position_after stays 0 until the bar has
  // been moved.
  ScrollSeen seen{bar->m_hWnd, code, bar->GetScrollPos(), 0};
  if (code == SB_LINERIGHT) bar->SetScrollPos(bar->GetScrollPos() + 1);
  // A page step goes straight to the limit, which makes the result depend on GetScrollLimit taking
  // the page size into account.
  if (code == SB_PAGERIGHT) bar->SetScrollPos(bar->GetScrollLimit());
  seen.position_after = bar->GetScrollPos();
  return seen;
}

// A top-level parent that logs the owner-draw requests it draws itself; the class library
// offers every owner-item message to the control it is about first.
class ParentWnd : public CWnd {
 public:
  std::vector<ScrollSeen> scrolls;

  // Reached when the control's own class did not draw the item. The id and the control type in the
  // entry tell which control asked.
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    Log().push_back("parent draw " + std::to_string(id) + " " + std::to_string(item->CtlType));
  }
  void OnHScroll(UINT code, UINT, CScrollBar* bar) { scrolls.push_back(StepBar(code, bar)); }
  // Answers TRUE as a handled message; the log entry shows that the control's object left the
  // deletion to the parent.
  LRESULT OnDeleteItem(WPARAM, LPARAM) {
    Log().push_back("parent kept item message");
    return TRUE;
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ParentWnd, CWnd)
  ON_WM_DRAWITEM()
  ON_WM_HSCROLL()
  ON_MESSAGE(WM_DELETEITEM, OnDeleteItem)
END_MESSAGE_MAP()

class OwnerDrawButton : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    // The last number is 1 when the request names this button's own window, so the entry also
    // proves that the request came back to the right object.
    Log().push_back("button draw " + std::to_string(item->CtlType) + " " + std::to_string(item->hwndItem == m_hWnd));
  }
};

// Items carry a number as their data; they sort by it and are as high as it says.
class OwnerDrawList : public CListBox {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override { Log().push_back("list draw " + std::to_string(item->itemData)); }
  void MeasureItem(LPMEASUREITEMSTRUCT item) override {
    // The height is the item's number, so item 30 is 30 pixels high and the test can tell the
    // heights apart by value.
    item->itemHeight = static_cast<UINT>(item->itemData);
    Log().push_back("list measure " + std::to_string(item->itemData));
  }
  int CompareItem(LPCOMPAREITEMSTRUCT item) override {
    // Compares instead of subtracting: the data is unsigned and pointer-sized, and a difference
    // could wrap or be cut when narrowed to int. It logs nothing, so sorting does not show up
    // between the measure entries.
    return item->itemData1 < item->itemData2 ? -1 : item->itemData1 > item->itemData2 ? 1 : 0;
  }
  void DeleteItem(LPDELETEITEMSTRUCT item) override {
    Log().push_back("list delete " + std::to_string(item->itemData));
  }
};

// An owner-drawn list without LBS_HASSTRINGS stores the pointer value itself as the item's data
// and never reads it as text, so a plain number can be passed as a string pointer.
LPCWSTR ItemData(uintptr_t value) { return reinterpret_cast<LPCWSTR>(value); }

std::wstring ClassOf(HWND hwnd) {
  // Zero-filled, so a failed call yields an empty name and a plain mismatch instead of garbage.
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

CString TextOf(const CWnd& wnd) {
  CString text;
  wnd.GetWindowText(text);
  return text;
}

class AfxControlsTest : public ::testing::Test {
 protected:
  AfxControlsTest() {
    // For the control that a test makes without a class object.
    kp::ui::RegisterStandardControlClasses();
    Log().clear();
    EXPECT_TRUE(
        parent_.CreateEx(0, nullptr, L"Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr, nullptr));
    kp::ui::null_host::PumpMessages();
  }

  // Paints the control's window now.
  static void Paint(CWnd& control) {
    // Invalidate alone would merely mark the window for a later paint. UpdateWindow sends WM_PAINT
    // before it returns, so the log can be read right after this call without pumping.
    control.Invalidate();
    control.UpdateWindow();
  }

  // First member, so it outlives the parent window. The controls are locals of the tests and end
  // before either of them.
  kp::ui::null_host::Scope host_;
  ParentWnd parent_;
  // 200 by 100 pixels, in the parent's client coordinates.
  const CRect rect_{10, 10, 210, 110};
};

TEST_F(AfxControlsTest, EachClassCreatesItsControlAsAChild) {
  CButton button;
  CStatic label;
  CEdit edit;
  CListBox list;
  CScrollBar bar;
  CToolTipCtrl tip;
  struct CreateCase {
    CWnd* wnd;
    // Creation is deferred into a function so that it runs inside the loop, under the trace naming
    // its class.
    std::function<BOOL()> create;
    const wchar_t* window_class;
    const CRuntimeClass* runtime_class;
  };
  const std::vector<CreateCase> cases = {
      {&button, [&] { return button.Create(L"Go", BS_PUSHBUTTON, rect_, &parent_, kControlId); }, WC_BUTTONW,
       RUNTIME_CLASS(CButton)},
      {&label, [&] { return label.Create(L"Label", SS_LEFT, rect_, &parent_); }, WC_STATICW, RUNTIME_CLASS(CStatic)},
      {&edit, [&] { return edit.Create(ES_AUTOHSCROLL, rect_, &parent_, kControlId + 1); }, WC_EDITW,
       RUNTIME_CLASS(CEdit)},
      {&list, [&] { return list.Create(LBS_NOTIFY, rect_, &parent_, kControlId + 2); }, WC_LISTBOXW,
       RUNTIME_CLASS(CListBox)},
      {&bar, [&] { return bar.Create(SBS_VERT, rect_, &parent_, kControlId + 3); }, WC_SCROLLBARW,
       RUNTIME_CLASS(CScrollBar)},
      {&tip, [&] { return tip.Create(&parent_, TTS_ALWAYSTIP); }, TOOLTIPS_CLASSW, RUNTIME_CLASS(CToolTipCtrl)},
  };
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(c.runtime_class->m_lpszClassName);
    ASSERT_TRUE(c.create());
    // Three views of the same window have to agree: the window class the system reports, the
    // object the handle map holds for good, and the run-time class of that object.
    EXPECT_EQ(ClassOf(c.wnd->m_hWnd), c.window_class);
    EXPECT_EQ(CWnd::FromHandlePermanent(c.wnd->m_hWnd), c.wnd);
    EXPECT_TRUE(c.wnd->IsKindOf(c.runtime_class));
    EXPECT_TRUE(c.wnd->IsKindOf(RUNTIME_CLASS(CWnd)));
  }
  // The tip is left out of this list because it is a pop-up and not a child.
  for (CWnd* child : {static_cast<CWnd*>(&button), static_cast<CWnd*>(&label), static_cast<CWnd*>(&edit),
                      static_cast<CWnd*>(&list), static_cast<CWnd*>(&bar)}) {
    EXPECT_NE(child->GetStyle() & WS_CHILD, 0u);
    EXPECT_EQ(child->GetParent(), &parent_);
  }
  // The label is the one control created without an id. It gets 0xFFFF, which comes back as the
  // positive int 65535 and not as -1.
  EXPECT_EQ(label.GetDlgCtrlID(), 0xFFFF);
  // The tip is a pop-up window that its parent owns.
  EXPECT_NE(tip.GetStyle() & WS_POPUP, 0u);
  // For a pop-up the parent argument becomes the owner, so the link is read with GW_OWNER and not
  // expected as a WS_CHILD style.
  EXPECT_EQ(::GetWindow(tip.m_hWnd, GW_OWNER), parent_.m_hWnd);
}

// The rows walk one button through its states: the indeterminate check survives being pushed and
// released, since push and check are separate bits of GetState. Masking with 3 keeps the check,
// and BST_PUSHED keeps the push. Switching the style to BS_PUSHBUTTON makes GetCheck answer
// unchecked, while WS_VISIBLE must survive the switch.
TEST_F(AfxControlsTest, ButtonWrappersAnswerWhatTheControlAnswers) {
  CButton button;
  ASSERT_TRUE(button.Create(L"Check", BS_AUTO3STATE | WS_VISIBLE, rect_, &parent_, kControlId));
  // The button holds one image, whether bitmap or icon. That is why GetIcon answers 0 while a
  // bitmap is set, and why SetIcon(nullptr) hands back the bitmap.
  HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, nullptr);
  RunCases({
      {"GetCheck of a new box", [&] { return LRESULT{button.GetCheck()}; }, BST_UNCHECKED},
      {"SetCheck", [&] { return button.SetCheck(BST_INDETERMINATE), LRESULT{button.GetCheck()}; }, BST_INDETERMINATE},
      {"SetState pushes", [&] { return button.SetState(TRUE), LRESULT{button.GetState() & BST_PUSHED}; }, BST_PUSHED},
      {"GetState keeps the check", [&] { return LRESULT{button.GetState() & 3}; }, BST_INDETERMINATE},
      {"SetState releases", [&] { return button.SetState(FALSE), LRESULT{button.GetState() & BST_PUSHED}; }, 0},
      {"GetButtonStyle", [&] { return LRESULT{button.GetButtonStyle()}; }, BS_AUTO3STATE},
      {"SetButtonStyle", [&] { return button.SetButtonStyle(BS_PUSHBUTTON), LRESULT{button.GetButtonStyle()}; },
       BS_PUSHBUTTON},
      {"push buttons have no check", [&] { return LRESULT{button.GetCheck()}; }, BST_UNCHECKED},
      {"SetButtonStyle keeps the window styles", [&] { return LRESULT{(button.GetStyle() & WS_VISIBLE) != 0}; }, 1},
      {"SetBitmap answers the image before", [&] { return reinterpret_cast<LRESULT>(button.SetBitmap(bitmap)); }, 0},
      {"GetBitmap", [&] { return reinterpret_cast<LRESULT>(button.GetBitmap()); }, reinterpret_cast<LRESULT>(bitmap)},
      {"GetIcon of a bitmap button", [&] { return reinterpret_cast<LRESULT>(button.GetIcon()); }, 0},
      {"SetIcon answers the bitmap", [&] { return reinterpret_cast<LRESULT>(button.SetIcon(nullptr)); },
       reinterpret_cast<LRESULT>(bitmap)},
  });
  button.DestroyWindow();
  // The button does not own the image it was given, so the test frees it, after the window is
  // gone.
  DeleteObject(bitmap);
}

TEST_F(AfxControlsTest, StaticImageWrappersKeepToTheStaticsKind) {
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
  HBITMAP color = CreateBitmap(16, 16, 1, 32, nullptr);
  // TRUE makes this an icon and not a cursor, so the two zeros for the hot spot do not matter.
  ICONINFO info{TRUE, 0, 0, mask, color};
  // The icon gets its own copies of both bitmaps. The test can therefore use the colour bitmap in
  // the picture static as well, and still has to delete both itself.
  HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  CStatic picture;
  CStatic symbol;
  // The style fixes which kind of image a static accepts: the bitmap static refuses an icon with
  // 0, and the icon static answers 0 when asked for a bitmap.
  ASSERT_TRUE(picture.Create(L"", SS_BITMAP, rect_, &parent_, kControlId));
  ASSERT_TRUE(symbol.Create(L"", SS_ICON, rect_, &parent_, kOtherId));
  // Bitmaps, icons and null are all compared as LRESULT, so one generic cast serves every row.
  const auto handle = [](auto h) { return reinterpret_cast<LRESULT>(h); };
  RunCases({
      {"SetBitmap", [&] { return handle(picture.SetBitmap(color)); }, 0},
      {"GetBitmap", [&] { return handle(picture.GetBitmap()); }, handle(color)},
      {"SetIcon on a bitmap static", [&] { return handle(picture.SetIcon(icon)); }, 0},
      {"GetIcon of a bitmap static", [&] { return handle(picture.GetIcon()); }, 0},
      {"SetIcon", [&] { return handle(symbol.SetIcon(icon)); }, 0},
      {"GetIcon", [&] { return handle(symbol.GetIcon()); }, handle(icon)},
      {"SetIcon answers the icon before", [&] { return handle(symbol.SetIcon(nullptr)); }, handle(icon)},
      {"GetBitmap of an icon static", [&] { return handle(symbol.GetBitmap()); }, 0},
  });
  // The windows go first: picture still shows the colour bitmap at this point, while symbol has
  // already given its icon back in the row that sets null.
  picture.DestroyWindow();
  symbol.DestroyWindow();
  DestroyIcon(icon);
  DeleteObject(mask);
  DeleteObject(color);
}

TEST_F(AfxControlsTest, EditWrappersAnswerWhatTheControlAnswers) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(ES_AUTOHSCROLL | WS_VISIBLE, rect_, &parent_, kControlId));
  // Eleven characters, which the selection rows count on. SetSel(-1, 0) drops the selection and
  // leaves the caret at 11. With "Hello " (0 to 6) selected, LineLength answers 11 - 6 = 5.
  // Replacing that selection gives "Brave world", and a single Undo restores the old text.
  edit.SetWindowText(L"Hello world");
  // Filled by the row that reads the selection into ints. Starting both at -1 makes their
  // difference 0, so a call that wrote nothing would not give the expected 5.
  int start = -1;
  int end = -1;
  RunCases({
      {"SetSel and GetSel", [&] { return edit.SetSel(0, 5), LRESULT{edit.GetSel()}; }, MAKELONG(0, 5)},
      {"GetSel into ints", [&] { return edit.GetSel(start, end), LRESULT{end - start}; }, 5},
      {"SetSel from a DWORD", [&] { return edit.SetSel(MAKELONG(6, 11)), LRESULT{edit.GetSel()}; }, MAKELONG(6, 11)},
      {"SetSel -1 ends the selection", [&] { return edit.SetSel(-1, 0), LRESULT{edit.GetSel()}; }, MAKELONG(11, 11)},
      {"LineLength of the unselected text", [&] { return edit.SetSel(0, 6), LRESULT{edit.LineLength()}; }, 5},
      {"ReplaceSel", [&] { return edit.ReplaceSel(L"Brave ", TRUE), LRESULT{TextOf(edit) == L"Brave world"}; }, 1},
      {"GetModify after a replacement", [&] { return LRESULT{edit.GetModify()}; }, TRUE},
      {"CanUndo", [&] { return LRESULT{edit.CanUndo()}; }, TRUE},
      {"Undo", [&] { return LRESULT{edit.Undo()}; }, TRUE},
      {"Undo restores the text", [&] { return LRESULT{TextOf(edit) == L"Hello world"}; }, 1},
      {"EmptyUndoBuffer", [&] { return edit.EmptyUndoBuffer(), LRESULT{edit.CanUndo()}; }, FALSE},
      {"SetModify FALSE", [&] { return edit.SetModify(FALSE), LRESULT{edit.GetModify()}; }, FALSE},
      {"SetLimitText", [&] { return edit.SetLimitText(8), LRESULT{edit.GetLimitText()}; }, 8},
      {"LimitText", [&] { return edit.LimitText(20), LRESULT{edit.GetLimitText()}; }, 20},
      {"SetMargins", [&] { return edit.SetMargins(3, 7), LRESULT{edit.GetMargins()}; }, MAKELONG(3, 7)},
      {"SetPasswordChar", [&] { return edit.SetPasswordChar(L'*'), LRESULT{edit.GetPasswordChar()}; }, L'*'},
      {"SetPasswordChar 0", [&] { return edit.SetPasswordChar(0), LRESULT{edit.GetPasswordChar()}; }, 0},
      {"SetReadOnly", [&] { return LRESULT{edit.SetReadOnly()}; }, TRUE},
      {"read-only style", [&] { return LRESULT{(edit.GetStyle() & ES_READONLY) != 0}; }, 1},
      {"SetReadOnly FALSE", [&] { return edit.SetReadOnly(FALSE), LRESULT{(edit.GetStyle() & ES_READONLY) != 0}; }, 0},
  });
  CRect format;
  edit.GetRect(&format);
  EXPECT_FALSE(format.IsRectEmpty());
  // The left margin of 3 set by the SetMargins row shows up as the left edge of the formatting
  // rectangle, so the margins act on the layout and are not just stored.
  EXPECT_EQ(format.left, 3);
}

TEST_F(AfxControlsTest, EditClipboardWrappersMoveTextThroughTheClipboard) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(ES_AUTOHSCROLL | WS_VISIBLE, rect_, &parent_, kControlId));
  // The text runs through the rows: cutting "one " leaves "two"; pasting it at 3 gives "twoone ";
  // copying "two" changes nothing; pasting over 3 to 7 gives "twotwo"; clearing the first three
  // characters leaves "two". Each row depends on both the text and the clipboard left by the one
  // before.
  edit.SetWindowText(L"one two");
  struct ClipboardCase {
    const char* call;
    std::function<void()> run;
    const wchar_t* text;
  };
  const std::vector<ClipboardCase> cases = {
      {"Cut", [&] { edit.SetSel(0, 4), edit.Cut(); }, L"two"},
      {"Paste at the end", [&] { edit.SetSel(3, 3), edit.Paste(); }, L"twoone "},
      {"Copy leaves the text", [&] { edit.SetSel(0, 3), edit.Copy(); }, L"twoone "},
      {"Paste over the selection", [&] { edit.SetSel(3, 7), edit.Paste(); }, L"twotwo"},
      {"Clear", [&] { edit.SetSel(0, 3), edit.Clear(); }, L"two"},
  };
  for (const ClipboardCase& c : cases) {
    c.run();
    EXPECT_EQ(std::wstring(TextOf(edit).GetString()), c.text) << c.call;
  }
}

TEST_F(AfxControlsTest, ListBoxWrappersAnswerWhatTheControlAnswers) {
  CListBox list;
  // Room for two items of 20 pixels.
  ASSERT_TRUE(list.Create(LBS_SORT | LBS_NOINTEGRALHEIGHT | WS_VISIBLE, CRect(10, 10, 210, 50), &parent_, kControlId));
  // Its address serves as item data, and the pointer has to come back unchanged. For an index with
  // no item the pointer getter answers LB_ERR cast to a pointer, not null.
  int value = 7;
  wchar_t buffer[16] = {};
  CString text;
  // AddString sorts, so "apple" goes in front of "pear", but InsertString with -1 appends despite
  // LBS_SORT and puts "cherry" at 2. The searches ignore case; FindString takes a prefix, while
  // FindStringExact needs the whole text. Deleting index 1 leaves two items, and the checks after
  // the table rely on that.
  RunCases({
      {"AddString", [&] { return LRESULT{list.AddString(L"pear")}; }, 0},
      {"AddString sorts", [&] { return LRESULT{list.AddString(L"apple")}; }, 0},
      {"InsertString keeps its place", [&] { return LRESULT{list.InsertString(-1, L"cherry")}; }, 2},
      {"GetCount", [&] { return LRESULT{list.GetCount()}; }, 3},
      {"GetCurSel without a selection", [&] { return LRESULT{list.GetCurSel()}; }, LB_ERR},
      {"FindString by prefix", [&] { return LRESULT{list.FindString(-1, L"PE")}; }, 1},
      {"FindStringExact", [&] { return LRESULT{list.FindStringExact(-1, L"Cherry")}; }, 2},
      {"FindStringExact of a prefix", [&] { return LRESULT{list.FindStringExact(-1, L"che")}; }, LB_ERR},
      {"SelectString", [&] { return LRESULT{list.SelectString(-1, L"ch")}; }, 2},
      {"GetCurSel", [&] { return LRESULT{list.GetCurSel()}; }, 2},
      {"SetCurSel", [&] { return LRESULT{list.SetCurSel(0)}; }, 0},
      {"GetSel", [&] { return LRESULT{list.GetSel(0)}; }, 1},
      {"GetTextLen", [&] { return LRESULT{list.GetTextLen(1)}; }, 4},
      {"GetText into a buffer", [&] { return LRESULT{list.GetText(1, buffer)}; }, 4},
      {"GetText into a CString", [&] { return list.GetText(2, text), LRESULT{text == L"cherry"}; }, 1},
      {"GetText without an item", [&] { return list.GetText(9, text), LRESULT{text.GetLength()}; }, 0},
      {"SetItemData", [&] { return LRESULT{list.SetItemData(1, 42)}; }, TRUE},
      {"GetItemData", [&] { return static_cast<LRESULT>(list.GetItemData(1)); }, 42},
      {"SetItemDataPtr", [&] { return LRESULT{list.SetItemDataPtr(0, &value)}; }, TRUE},
      {"GetItemDataPtr", [&] { return LRESULT{list.GetItemDataPtr(0) == &value}; }, 1},
      {"GetItemDataPtr without an item", [&] { return reinterpret_cast<LRESULT>(list.GetItemDataPtr(5)); }, LB_ERR},
      {"SetItemHeight", [&] { return LRESULT{list.SetItemHeight(0, 20)}; }, LB_OKAY},
      {"GetItemHeight", [&] { return LRESULT{list.GetItemHeight(0)}; }, 20},
      {"SetTopIndex", [&] { return LRESULT{list.SetTopIndex(1)}; }, LB_OKAY},
      {"GetTopIndex", [&] { return LRESULT{list.GetTopIndex()}; }, 1},
      {"SetTopIndex without an item", [&] { return LRESULT{list.SetTopIndex(7)}; }, LB_ERR},
      {"DeleteString answers the count left", [&] { return LRESULT{list.DeleteString(1)}; }, 2},
      {"DeleteString without an item", [&] { return LRESULT{list.DeleteString(5)}; }, LB_ERR},
  });
  // Copied out while "pear" was still at index 1; the item itself has been deleted since.
  EXPECT_STREQ(buffer, L"pear");
  // The table left the list scrolled to index 1. Item rectangles are relative to the view, so item
  // 1 starts at 20 only once the list is back at the top.
  list.SetTopIndex(0);
  CRect item;
  ASSERT_EQ(list.GetItemRect(1, &item), LB_OKAY);
  EXPECT_EQ(item.top, 20);
  EXPECT_EQ(item.Height(), 20);
  BOOL outside = TRUE;
  EXPECT_EQ(list.ItemFromPoint(CPoint(5, item.top + 2), outside), 1u);
  EXPECT_FALSE(outside);
  // y = 90 lies below the 40-pixel view. The call still answers the nearest item, 1, and reports
  // the miss through the flag alone.
  EXPECT_EQ(list.ItemFromPoint(CPoint(5, 90), outside), 1u);
  EXPECT_TRUE(outside);
  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(AfxControlsTest, MultipleSelectionWrappersSelectSeveralItems) {
  CListBox list;
  ASSERT_TRUE(list.Create(LBS_MULTIPLESEL | WS_VISIBLE, rect_, &parent_, kControlId));
  for (const wchar_t* name : {L"a", L"b", L"c", L"d"}) list.AddString(name);
  // Four slots of -1, so an entry that no call wrote stays recognisable.
  std::vector<int> selected(4, -1);
  RunCases({
      {"SetSel", [&] { return LRESULT{list.SetSel(1)}; }, LB_OKAY},
      {"SetSel another", [&] { return LRESULT{list.SetSel(3)}; }, LB_OKAY},
      {"GetSelCount", [&] { return LRESULT{list.GetSelCount()}; }, 2},
      {"GetSel of a selected item", [&] { return LRESULT{list.GetSel(3)}; }, 1},
      {"GetSel of another", [&] { return LRESULT{list.GetSel(2)}; }, 0},
      {"GetSelItems", [&] { return LRESULT{list.GetSelItems(4, selected.data())}; }, 2},
      {"GetSelItems keeps to the room", [&] { return LRESULT{list.GetSelItems(1, selected.data() + 2)}; }, 1},
      {"SetSel -1 clears all", [&] { return list.SetSel(-1, FALSE), LRESULT{list.GetSelCount()}; }, 0},
      {"SetSel without an item", [&] { return LRESULT{list.SetSel(9)}; }, LB_ERR},
  });
  // The first call writes 1 and 3 into slots 0 and 1. The second has room for one and starts at
  // slot 2, so it writes just the 1. The last -1 shows that it kept to that room although two
  // items were selected.
  EXPECT_EQ(selected, (std::vector<int>{1, 3, 1, -1}));
}

TEST_F(AfxControlsTest, OwnerDrawnButtonDrawsItselfThroughReflection) {
  OwnerDrawButton button;
  ASSERT_TRUE(button.Create(L"Own", BS_OWNERDRAW | WS_VISIBLE, rect_, &parent_, kControlId));
  // Drops whatever creation logged, so that exactly one draw request is expected from the paint.
  Log().clear();
  Paint(button);
  EXPECT_EQ(Log(), (std::vector<std::string>{"button draw " + std::to_string(ODT_BUTTON) + " 1"}));
}

TEST_F(AfxControlsTest, OwnerDrawnListBoxMeasuresSortsDrawsAndDeletesItsItems) {
  OwnerDrawList list;
  ASSERT_TRUE(
      list.Create(LBS_OWNERDRAWVARIABLE | LBS_SORT | LBS_NOINTEGRALHEIGHT | WS_VISIBLE, rect_, &parent_, kControlId));
  Log().clear();
  for (uintptr_t data : {30u, 10u, 20u}) list.AddString(ItemData(data));
  // With LBS_OWNERDRAWVARIABLE an item is measured once, as it is added, so the entries follow the
  // order of adding and not the sorted order.
  EXPECT_EQ(Log(), (std::vector<std::string>{"list measure 30", "list measure 10", "list measure 20"}));
  // Sorted by CompareItem: 30, 10, 20 were added and 10, 20, 30 are stored. The item at index 2 is
  // the one with data 30, hence the height checked next.
  EXPECT_EQ((std::vector<DWORD_PTR>{list.GetItemData(0), list.GetItemData(1), list.GetItemData(2)}),
            (std::vector<DWORD_PTR>{10, 20, 30}));
  EXPECT_EQ(list.GetItemHeight(2), 30);
  Log().clear();
  Paint(list);
  // The heights add up to 60, which fits into the 100-pixel list, so all three items are visible
  // and drawn, from top to bottom.
  EXPECT_EQ(Log(), (std::vector<std::string>{"list draw 10", "list draw 20", "list draw 30"}));
  Log().clear();
  // The answer is the count left, and the deletion is told to the list's own object before the
  // call returns.
  EXPECT_EQ(list.DeleteString(0), 2);
  EXPECT_EQ(Log(), std::vector<std::string>{"list delete 10"});
}

TEST_F(AfxControlsTest, ControlsWithoutOwnDrawingLeaveOwnerItemsToTheParent) {
  CButton button;
  CListBox list;
  ASSERT_TRUE(button.Create(L"Plain", BS_OWNERDRAW | WS_VISIBLE, CRect(10, 10, 90, 40), &parent_, kControlId));
  ASSERT_TRUE(list.Create(LBS_OWNERDRAWFIXED | WS_VISIBLE, CRect(10, 50, 200, 150), &parent_, kOtherId));
  // A fixed-height list may ask its parent for a measure while being created; clearing here keeps
  // the log to drawing and deletion.
  Log().clear();
  Paint(button);
  list.AddString(ItemData(5));
  Paint(list);
  list.DeleteString(0);
  // CButton and CListBox do not draw for themselves here, so the requests stay with the parent and
  // carry each control's own id: one draw for the button, one for the list's single item, then the
  // deleted item.
  const std::vector<std::string> expected = {
      "parent draw " + std::to_string(kControlId) + " " + std::to_string(ODT_BUTTON),
      "parent draw " + std::to_string(kOtherId) + " " + std::to_string(ODT_LISTBOX), "parent kept item message"};
  EXPECT_EQ(Log(), expected);
}

TEST_F(AfxControlsTest, ScrollBarWrappersAnswerWhatTheControlAnswers) {
  CScrollBar bar;
  ASSERT_TRUE(bar.Create(SBS_HORZ | WS_VISIBLE, CRect(10, 10, 210, 30), &parent_, kControlId));
  int low = -1;
  int high = -1;
  // cbSize stays zero here, and the rows still expect the wrapper calls to succeed. One row sets
  // just the page; a later one resets the structure, so a page of 10 afterwards must have come
  // from the control.
  SCROLLINFO info{};
  SCROLLBARINFO bar_info{};
  // A page shortens the travel: with the range 0 to 100 and a page of 10 the limit is 100 - 10 + 1
  // = 91. Setting the page also pulls the position back from 100 to 91. EnableScrollBar answers
  // whether something changed, so the same call repeated gives FALSE.
  RunCases({
      {"SetScrollRange", [&] { return bar.SetScrollRange(0, 100), bar.GetScrollRange(&low, &high), LRESULT{high}; },
       100},
      {"SetScrollPos answers the position before", [&] { return LRESULT{bar.SetScrollPos(30)}; }, 0},
      {"GetScrollPos", [&] { return LRESULT{bar.GetScrollPos()}; }, 30},
      {"SetScrollPos clamps", [&] { return bar.SetScrollPos(500), LRESULT{bar.GetScrollPos()}; }, 100},
      {"GetScrollLimit without a page", [&] { return LRESULT{bar.GetScrollLimit()}; }, 100},
      {"SetScrollInfo", [&] { return info.fMask = SIF_PAGE, info.nPage = 10, LRESULT{bar.SetScrollInfo(&info)}; },
       TRUE},
      {"GetScrollLimit with a page", [&] { return LRESULT{bar.GetScrollLimit()}; }, 91},
      {"the page limits the position", [&] { return LRESULT{bar.GetScrollPos()}; }, 91},
      {"GetScrollInfo", [&] { return info = SCROLLINFO{}, LRESULT{bar.GetScrollInfo(&info)}; }, TRUE},
      {"GetScrollInfo fills the page", [&] { return LRESULT{info.nPage}; }, 10},
      {"EnableScrollBar", [&] { return LRESULT{bar.EnableScrollBar(ESB_DISABLE_BOTH)}; }, TRUE},
      {"EnableScrollBar again", [&] { return LRESULT{bar.EnableScrollBar(ESB_DISABLE_BOTH)}; }, FALSE},
      {"GetScrollBarInfo", [&] { return LRESULT{bar.GetScrollBarInfo(&bar_info)}; }, TRUE},
      {"disabled arrows", [&] { return LRESULT{bar_info.rgstate[1] & STATE_SYSTEM_UNAVAILABLE}; },
       STATE_SYSTEM_UNAVAILABLE},
      {"ShowScrollBar FALSE", [&] { return bar.ShowScrollBar(FALSE), LRESULT{bar.IsWindowVisible()}; }, FALSE},
  });
  // Written by the first row together with high. It starts at -1, so 0 proves that the lower end
  // was filled in.
  EXPECT_EQ(low, 0);
}

TEST_F(AfxControlsTest, ProgressWrappersAnswerWhatTheControlAnswers) {
  CProgressCtrl bar;
  ASSERT_TRUE(bar.Create(PBS_SMOOTH | WS_VISIBLE, CRect(10, 10, 210, 30), &parent_, kControlId));
  EXPECT_EQ(ClassOf(bar.m_hWnd), PROGRESS_CLASSW);
  EXPECT_TRUE(bar.IsKindOf(RUNTIME_CLASS(CProgressCtrl)));
  int low = 0;
  int high = 0;
  // SetRange(20, 30) moves the position from 0 up to 20, and the later SetPos answers that 20.
  // OffsetPos adds 20000 to 60000, answers the old value and stops at the top, 70000. One step of
  // 5 beyond that starts over and gives 5. The first SetStep answers 10, the default step.
  RunCases({
      {"SetRange packs two 16-bit words", [&] { return bar.SetRange(20, 30), bar.GetRange(low, high), LRESULT{low}; },
       20},
      {"SetRange32", [&] { return bar.SetRange32(0, 70000), bar.GetRange(low, high), LRESULT{high}; }, 70000},
      {"SetPos answers the position before", [&] { return LRESULT{bar.SetPos(60000)}; }, 20},
      {"OffsetPos", [&] { return LRESULT{bar.OffsetPos(20000)}; }, 60000},
      {"OffsetPos clamps", [&] { return LRESULT{bar.GetPos()}; }, 70000},
      {"SetStep", [&] { return LRESULT{bar.SetStep(5)}; }, 10},
      {"GetStep", [&] { return LRESULT{bar.GetStep()}; }, 5},
      {"StepIt starts over past the top", [&] { return bar.StepIt(), LRESULT{bar.GetPos()}; }, 5},
      {"SetBarColor", [&] { return bar.SetBarColor(RGB(9, 8, 7)), LRESULT{bar.GetBarColor()}; }, RGB(9, 8, 7)},
      {"SetBkColor answers the colour before", [&] { return LRESULT{bar.SetBkColor(RGB(1, 1, 1))}; },
       static_cast<LRESULT>(CLR_DEFAULT)},
      {"GetBkColor", [&] { return LRESULT{bar.GetBkColor()}; }, RGB(1, 1, 1)},
  });
}

TEST_F(AfxControlsTest, SliderWrappersAnswerWhatTheControlAnswers) {
  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(TBS_BOTH | TBS_NOTICKS | WS_VISIBLE, CRect(10, 10, 210, 40), &parent_, kControlId));
  EXPECT_EQ(ClassOf(slider.m_hWnd), TRACKBAR_CLASSW);
  int low = 0;
  int high = 0;
  CRect channel;
  // The ends need more than 16 bits, so a packed range would lose them. The default page is a
  // fifth of the range, 70001 / 5 = 14000, and the default line is 1. The position asked for, -5,
  // lies below the minimum and becomes -1. TBS_NOTICKS accounts for the tick count of 0.
  RunCases({
      {"SetRange keeps 32-bit ends", [&] { return slider.SetRange(-1, 70000), slider.GetRange(low, high), LRESULT{high}; },
       70000},
      {"the minimum", [&] { return LRESULT{low}; }, -1},
      {"SetPos clamps", [&] { return slider.SetPos(-5), LRESULT{slider.GetPos()}; }, -1},
      {"SetPageSize answers the size before", [&] { return LRESULT{slider.SetPageSize(5)}; }, 14000},
      {"SetLineSize answers the size before", [&] { return LRESULT{slider.SetLineSize(4)}; }, 1},
      {"GetLineSize", [&] { return LRESULT{slider.GetLineSize()}; }, 4},
      {"GetNumTics", [&] { return LRESULT{slider.GetNumTics()}; }, 0},
      {"GetChannelRect", [&] { return slider.GetChannelRect(&channel), LRESULT{channel.left}; }, 8},
  });
}

TEST_F(AfxControlsTest, DateTimeWrappersAnswerWhatTheControlAnswers) {
  CDateTimeCtrl picker;
  // DTS_SHOWNONE adds the check box that lets the control hold no date; the last row clears it by
  // setting a null time and reads GDT_NONE back.
  ASSERT_TRUE(picker.Create(DTS_SHOWNONE | WS_VISIBLE, CRect(10, 10, 210, 34), &parent_, kControlId));
  EXPECT_EQ(ClassOf(picker.m_hWnd), DATETIMEPICK_CLASSW);
  // The third field is the weekday, left at 0 on purpose. The control works it out from the date:
  // 17 May 2024 is a Friday, so 5 comes back. In the format yyyy-MM-dd the text is "2024-05-17",
  // ten characters long.
  const SYSTEMTIME day = {2024, 5, 0, 17, 8, 30, 0, 0};
  // Used as the lower end alone. The null upper end leaves the range open, so GetRange reports
  // GDTR_MIN without GDTR_MAX.
  const SYSTEMTIME low = {2024, 1, 0, 1, 0, 0, 0, 0};
  SYSTEMTIME got{};
  SYSTEMTIME got_low{};
  RunCases({
      {"SetTime", [&] { return LRESULT{picker.SetTime(&day)}; }, TRUE},
      {"GetTime", [&] { return LRESULT{picker.GetTime(&got)} * 100 + got.wDay; }, GDT_VALID * 100 + 17},
      {"the weekday comes back", [&] { return LRESULT{got.wDayOfWeek}; }, 5},
      {"SetFormat", [&] { return picker.SetFormat(L"yyyy-MM-dd"), LRESULT{picker.GetWindowTextLength()}; }, 10},
      {"SetRange with one end", [&] { return LRESULT{picker.SetRange(&low, nullptr)}; }, TRUE},
      {"GetRange", [&] { return LRESULT{picker.GetRange(&got_low, nullptr)} * 10000 + got_low.wYear; },
       GDTR_MIN * 10000 + 2024},
      {"SetTime(null) clears the box", [&] { return picker.SetTime(nullptr), LRESULT{picker.GetTime(&got)}; },
       GDT_NONE},
  });
}

TEST_F(AfxControlsTest, SpinWrappersAnswerWhatTheControlAnswers) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(10, 10, 110, 30), &parent_, kOtherId));
  CSpinButtonCtrl spin;
  // An empty rectangle will do, since UDS_ALIGNRIGHT places the control at the right edge of its
  // buddy when SetBuddy links the two. UDS_SETBUDDYINT makes it write its position into the
  // buddy's text.
  ASSERT_TRUE(spin.Create(UDS_SETBUDDYINT | UDS_ALIGNRIGHT | WS_VISIBLE, CRect(), &parent_, kControlId));
  EXPECT_EQ(ClassOf(spin.m_hWnd), UPDOWN_CLASSW);
  int lower = 0;
  int upper = 0;
  BOOL error = FALSE;
  // Setting -7 puts the two characters "-7" into the edit. Reading goes the other way, through the
  // edit's text: with "x" in it the position stays at the last good value, 15, and the error is
  // reported apart. GetPos has no error argument and flags the failure in its high word.
  RunCases({
      {"SetBuddy answers no buddy before", [&] { return LRESULT{spin.SetBuddy(&edit) == nullptr}; }, 1},
      {"GetBuddy", [&] { return LRESULT{spin.GetBuddy() == &edit}; }, 1},
      {"SetRange takes lower then upper", [&] { return spin.SetRange(-10, 20), spin.GetRange32(lower, upper), LRESULT{lower}; },
       -10},
      {"upper", [&] { return LRESULT{upper}; }, 20},
      {"SetPos answers the position before", [&] { return LRESULT{spin.SetPos(-7)}; }, 0},
      {"the buddy shows it", [&] { return LRESULT{edit.GetWindowTextLength()}; }, 2},
      {"SetPos32", [&] { return LRESULT{spin.SetPos32(15)}; }, -7},
      {"GetPos32 reads the buddy", [&] { return edit.SetWindowText(L"x"), LRESULT{spin.GetPos32(&error)}; }, 15},
      {"and reports a text that is no position", [&] { return LRESULT{error}; }, TRUE},
      {"GetPos keeps the error in the high word", [&] { return LRESULT{HIWORD(spin.GetPos()) != 0}; }, 1},
  });
}

// A header whose own class draws its owner-drawn items.
class DrawingHeader : public CHeaderCtrl {
 public:
  // Keeps the index of each item it is asked to draw, in the order of the requests.
  void DrawItem(LPDRAWITEMSTRUCT item) override { drawn.push_back(static_cast<int>(item->itemID)); }
  std::vector<int> drawn;
};

TEST_F(AfxControlsTest, HeaderWrappersAndItsOwnDrawnItems) {
  DrawingHeader header;
  ASSERT_TRUE(header.Create(HDS_BUTTONS | WS_VISIBLE, CRect(10, 10, 310, 34), &parent_, kControlId));
  EXPECT_EQ(ClassOf(header.m_hWnd), WC_HEADERW);
  HDITEM item{};
  // Without HDI_FORMAT the control would ignore the owner-draw flag and never call DrawItem.
  item.mask = HDI_WIDTH | HDI_FORMAT;
  item.cxy = 60;
  item.fmt = HDF_OWNERDRAW;
  CRect rect;
  int order[2] = {};
  // Both items are 60 wide, so the second begins at 60. The order array lists item indexes from
  // left to right: after {1, 0} the item at position 1 is index 0. Deleting index 0 renumbers the
  // other item to 0.
  RunCases({
      {"InsertItem answers the index", [&] { return LRESULT{header.InsertItem(0, &item)}; }, 0},
      {"a second one", [&] { return LRESULT{header.InsertItem(1, &item)}; }, 1},
      {"GetItemCount", [&] { return LRESULT{header.GetItemCount()}; }, 2},
      {"GetItemRect", [&] { return header.GetItemRect(1, &rect), LRESULT{rect.left}; }, 60},
      {"SetOrderArray", [&] { int swapped[2] = {1, 0}; return LRESULT{header.SetOrderArray(2, swapped)}; }, TRUE},
      {"GetOrderArray", [&] { return header.GetOrderArray(order, 2), LRESULT{order[0]}; }, 1},
      {"OrderToIndex", [&] { return LRESULT{header.OrderToIndex(1)}; }, 0},
      {"DeleteItem", [&] { return LRESULT{header.DeleteItem(0)}; }, TRUE},
  });
  header.Invalidate();
  header.UpdateWindow();
  // One item is left, and one forced paint asks for it once.
  EXPECT_EQ(header.drawn, std::vector<int>{0});
}

TEST_F(AfxControlsTest, StatusBarPanesBecomeTheControlsParts) {
  CStatusBar bar;
  ASSERT_TRUE(bar.Create(&parent_, WS_CHILD | WS_VISIBLE));
  EXPECT_EQ(bar.GetDlgCtrlID(), static_cast<int>(AFX_IDW_STATUS_BAR));
  // All five panes share the id 0, so they have to be addressed by index, and CommandToIndex(0)
  // answers the first of them.
  const UINT ids[5] = {};
  ASSERT_TRUE(bar.SetIndicators(ids, 5));
  bar.SetPaneInfo(0, 0, SBPS_DISABLED | SBPS_NOBORDERS, 0);
  bar.SetPaneInfo(1, 0, SBPS_STRETCH | SBPS_NOBORDERS, 0);
  bar.SetPaneInfo(2, 0, SBPS_NORMAL, 160);
  bar.SetPaneInfo(3, 0, SBPS_NORMAL, 225);
  bar.SetPaneInfo(4, 0, SBPS_NORMAL, 290);
  // The bar gets its width of 1000 after the panes are described, so the parts have to be laid out
  // again on resizing.
  bar.SetWindowPos(nullptr, 0, 300, 1000, 20, SWP_NOZORDER);
  int edges[5] = {};
  EXPECT_EQ(bar.SendMessage(SB_GETPARTS, 5, reinterpret_cast<LPARAM>(edges)), 5);
  // The fixed panes take 160 + 225 + 290 = 675, which leaves 1000 - 675 = 325 for the stretching
  // one. Adding up from the left gives 0, 325, 485, 710 and 1000. Pane 0 has neither width nor
  // borders and ends at 0.
  EXPECT_EQ(std::vector<int>(edges, edges + 5), (std::vector<int>{0, 325, 485, 710, 1000}))
      << "the stretching pane takes what the others leave";
  // The three variables start with values that differ from the expected ones, so a GetPaneInfo
  // that wrote nothing would show.
  UINT id = 1;
  UINT style = 0;
  int width = -1;
  bar.GetPaneInfo(1, id, style, width);
  EXPECT_EQ(width, 0) << "the width set, not the stretched one";
  EXPECT_EQ(style, SBPS_STRETCH | SBPS_NOBORDERS);
  EXPECT_TRUE(bar.SetPaneText(0, L"hidden"));
  EXPECT_TRUE(bar.SetPaneText(2, L"640 x 480"));
  EXPECT_EQ(bar.GetPaneText(0), CString(L"hidden"));
  // The low word is the length and the high word the drawing type. The pane object keeps "hidden",
  // as the line above shows, while the control itself is given an empty text.
  EXPECT_EQ(bar.SendMessage(SB_GETTEXTLENGTHW, 0), MAKELONG(0, SBT_NOBORDERS)) << "a disabled pane shows nothing";
  // Indexes run from 0 to 4, so 5 is refused.
  EXPECT_FALSE(bar.SetPaneText(5, L"none"));
  EXPECT_EQ(bar.CommandToIndex(0), 0);
  EXPECT_EQ(bar.CommandToIndex(7), -1);
  CRect rect;
  bar.GetItemRect(3, &rect);
  // The right edge of pane 3 is the fourth part edge computed above.
  EXPECT_EQ(rect.right, 710);
}

TEST_F(AfxControlsTest, StatusBarCtrlWrappers) {
  CStatusBarCtrl bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | CCS_NORESIZE, CRect(0, 100, 300, 120), &parent_, kControlId));
  // The first part ends at 100; -1 lets the last one reach the bar's right end.
  int edges[] = {100, -1};
  EXPECT_TRUE(bar.SetParts(2, edges));
  // Zero slots and no array ask for the count alone.
  EXPECT_EQ(bar.GetParts(0, nullptr), 2);
  // The text goes to part 1 along with its drawing type, and GetText has to hand both back.
  EXPECT_TRUE(bar.SetText(L"Ready", 1, SBT_POPOUT));
  int type = 0;
  EXPECT_EQ(bar.GetText(1, &type), CString(L"Ready"));
  EXPECT_EQ(type, static_cast<int>(SBT_POPOUT));
  EXPECT_EQ(bar.GetTextLength(1), 5);
  bar.SetSimple(TRUE);
  EXPECT_TRUE(bar.IsSimple());
}

TEST_F(AfxControlsTest, ReBarWrappersAnswerWhatTheControlAnswers) {
  CReBarCtrl rebar;
  // CCS_NOPARENTALIGN keeps the bar from moving itself to the parent's edge. RBS_VARHEIGHT lets a
  // row be as high as its own bands need.
  ASSERT_TRUE(rebar.Create(WS_VISIBLE | RBS_VARHEIGHT | CCS_NOPARENTALIGN, CRect(0, 0, 300, 10), &parent_, kControlId));
  EXPECT_EQ(ClassOf(rebar.m_hWnd), REBARCLASSNAMEW);
  // Shared by both insertions: the rows change the id and the style just before they pass it on,
  // and the control takes its own copy, so the first band keeps id 7.
  REBARBANDINFO band{};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_STYLE | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID;
  band.cyMinChild = 24;
  band.cx = 100;
  CRect rect;
  // Each row of bands is 24 high from cyMinChild, so two rows make 48, and hiding the second band
  // brings the bar back to 24. The index -1 appends. After MoveBand(1, 0) the band with id 8 sits
  // at index 0, which is also the one DeleteBand(0) removes.
  RunCases({
      {"InsertBand", [&] { band.wID = 7; return LRESULT{rebar.InsertBand(static_cast<UINT>(-1), &band)}; }, TRUE},
      {"a second band on a new row",
       [&] { band.wID = 8; band.fStyle = RBBS_BREAK; return LRESULT{rebar.InsertBand(static_cast<UINT>(-1), &band)}; }, TRUE},
      {"GetBandCount", [&] { return LRESULT{rebar.GetBandCount()}; }, 2},
      {"GetRowCount", [&] { return LRESULT{rebar.GetRowCount()}; }, 2},
      {"GetBarHeight", [&] { return LRESULT{rebar.GetBarHeight()}; }, 48},
      {"IDToIndex", [&] { return LRESULT{rebar.IDToIndex(8)}; }, 1},
      {"ShowBand hides", [&] { return rebar.ShowBand(1, FALSE), LRESULT{rebar.GetBarHeight()}; }, 24},
      {"MoveBand", [&] { return rebar.MoveBand(1, 0), LRESULT{rebar.IDToIndex(8)}; }, 0},
      {"GetRect", [&] { return rebar.GetRect(1, &rect), LRESULT{rect.Height()}; }, 24},
      {"DeleteBand", [&] { return rebar.DeleteBand(0), LRESULT{rebar.GetBandCount()}; }, 1},
  });
}

// A report list whose own class draws its owner-drawn rows.
class DrawingList : public CListCtrl {
 public:
  // Records the row index of a request, so the test sees which rows were asked for and how often.
  void DrawItem(LPDRAWITEMSTRUCT item) override { drawn.push_back(static_cast<int>(item->itemID)); }
  std::vector<int> drawn;
};

TEST_F(AfxControlsTest, ListWrappersAndItsOwnDrawnRows) {
  DrawingList list;
  ASSERT_TRUE(list.Create(LVS_REPORT | LVS_OWNERDRAWFIXED | WS_VISIBLE, CRect(10, 10, 310, 210), &parent_, kControlId));
  EXPECT_EQ(ClassOf(list.m_hWnd), WC_LISTVIEWW);
  // Sub-item 1 is the second column, so that column must exist before its text is set. The check
  // box row turns on LVS_EX_CHECKBOXES first, because the check is kept as a state image that this
  // style provides. The last row deletes item 0 and leaves "second" as the new row 0.
  RunCases({
      {"InsertColumn", [&] { return LRESULT{list.InsertColumn(0, L"Name", LVCFMT_LEFT, 120)}; }, 0},
      {"a second column", [&] { return LRESULT{list.InsertColumn(1, L"Size", LVCFMT_RIGHT, 80)}; }, 1},
      {"GetColumnWidth", [&] { return LRESULT{list.GetColumnWidth(1)}; }, 80},
      {"InsertItem", [&] { return LRESULT{list.InsertItem(0, L"first")}; }, 0},
      {"InsertItem after", [&] { return LRESULT{list.InsertItem(1, L"second")}; }, 1},
      {"SetItemText of a sub-item", [&] { return LRESULT{list.SetItemText(1, 1, L"12 KB")}; }, TRUE},
      {"GetItemText", [&] { return LRESULT{list.GetItemText(1, 1) == CString(L"12 KB")}; }, 1},
      {"SetItemData", [&] { return list.SetItemData(0, 77), static_cast<LRESULT>(list.GetItemData(0)); }, 77},
      {"SetItemState", [&] { return list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED), LRESULT{list.GetSelectedCount()}; },
       1},
      {"GetNextItem", [&] { return LRESULT{list.GetNextItem(-1, LVNI_SELECTED)}; }, 1},
      {"SetCheck with check boxes",
       [&] { list.SetExtendedStyle(LVS_EX_CHECKBOXES); return list.SetCheck(0), LRESULT{list.GetCheck(0)}; }, TRUE},
      {"DeleteItem", [&] { return list.DeleteItem(0), LRESULT{list.GetItemCount()}; }, 1},
  });
  list.Invalidate();
  list.UpdateWindow();
  // With LVS_OWNERDRAWFIXED a row is drawn in one request, not one per column, so the two columns
  // still give a single entry for the remaining row.
  EXPECT_EQ(list.drawn, std::vector<int>{0});
}

TEST_F(AfxControlsTest, TabWrappersAnswerWhatTheControlAnswers) {
  CTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_VISIBLE, CRect(10, 10, 310, 210), &parent_, kControlId));
  EXPECT_EQ(ClassOf(tabs.m_hWnd), WC_TABCONTROLW);
  // Taken as the outer rectangle, since AdjustRect is called with FALSE. Its top has to move down
  // past the row of tabs.
  CRect area(0, 0, 300, 200);
  // An index beyond the end appends, so 5 becomes 1. The first tab inserted is selected by itself,
  // which is why SetCurSel(1) answers 0 as the tab before. With no tabs left the selection is -1.
  RunCases({
      {"InsertItem", [&] { return LRESULT{tabs.InsertItem(0, L"One")}; }, 0},
      {"InsertItem at the end", [&] { return LRESULT{tabs.InsertItem(5, L"Two")}; }, 1},
      {"GetItemCount", [&] { return LRESULT{tabs.GetItemCount()}; }, 2},
      {"SetCurSel answers the tab before", [&] { return LRESULT{tabs.SetCurSel(1)}; }, 0},
      {"GetCurSel", [&] { return LRESULT{tabs.GetCurSel()}; }, 1},
      {"AdjustRect to the display area", [&] { return tabs.AdjustRect(FALSE, &area), LRESULT{area.top > 10}; }, 1},
      {"DeleteAllItems", [&] { return tabs.DeleteAllItems(), LRESULT{tabs.GetCurSel()}; }, -1},
  });
}

// Negative puts the first item ahead. With the data 2024 and 2025 the result is -1, so the earlier
// year comes first. The difference has to fit into an int, as it does for years.
int CompareData(LPARAM first, LPARAM second, LPARAM) { return static_cast<int>(first - second); }

// The label edit comes as a CEdit: the handle map's temporary object for an edit without one
// of its own must be a real CEdit (the sanitizer's dynamic type check catches anything else).
TEST_F(AfxControlsTest, TreeWrappersAnswerWhatTheControlAnswers) {
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(TVS_HASBUTTONS | WS_VISIBLE, rect_, &parent_, kControlId));
  const HTREEITEM photos = tree.InsertItem(L"Photos");
  // Inserted before 2024 on purpose, so that the order after sorting differs from the order of
  // insertion.
  const HTREEITEM later = tree.InsertItem(L"2025", photos);
  const HTREEITEM earlier = tree.InsertItem(L"2024", photos);
  // The sort callback receives the items' data and not their texts, so the data must be set before
  // SortChildrenCB runs.
  tree.SetItemData(later, 2025);
  tree.SetItemData(earlier, 2024);
  // Names the parent whose children are sorted, the comparison, and a value handed to it as its
  // third argument, which it ignores.
  TVSORTCB sort{photos, &CompareData, 0};
  const auto handle = [](HTREEITEM item) { return reinterpret_cast<LRESULT>(item); };
  RunCases({
      {"SortChildrenCB", [&] { return LRESULT{tree.SortChildrenCB(&sort)}; }, TRUE},
      {"the first child after sorting", [&] { return handle(tree.GetChildItem(photos)); }, handle(earlier)},
      {"SetItemState with the overlay", [&] { return LRESULT{tree.SetItemState(photos, INDEXTOOVERLAYMASK(2), TVIS_OVERLAYMASK)}; },
       TRUE},
      {"GetItemState of the overlay", [&] { return LRESULT{tree.GetItemState(photos, TVIS_OVERLAYMASK)}; },
       LRESULT{INDEXTOOVERLAYMASK(2)}},
      {"SelectDropTarget", [&] { return LRESULT{tree.SelectDropTarget(later)}; }, TRUE},
      {"GetDropHilightItem", [&] { return handle(tree.GetDropHilightItem()); }, handle(later)},
      {"GetEditControl without an edit", [&] { return reinterpret_cast<LRESULT>(tree.GetEditControl()); }, 0},
      {"EndEditLabelNow without an edit", [&] { return LRESULT{tree.EndEditLabelNow(FALSE)}; }, FALSE},
  });
  // Starts editing and answers the wrapper of the edit that the tree itself created. That window
  // has no object of its own, so the wrapper comes from the handle map.
  CEdit* const edit = tree.EditLabel(later);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->m_hWnd, reinterpret_cast<HWND>(tree.SendMessage(TVM_GETEDITCONTROL)));
  // Asking again during the same edit has to answer the same object, not a second wrapper for the
  // same window.
  EXPECT_EQ(tree.GetEditControl(), edit);
  // Calls a member of CEdit, so the object is really used as that type.
  EXPECT_GT(edit->GetLimitText(), 0u);
  // FALSE means the edit is not cancelled, so the tree offers the new text to its parent. The
  // parent has no handler that accepts it, so the item keeps "2025".
  EXPECT_TRUE(tree.EndEditLabelNow(FALSE));
  EXPECT_EQ(tree.GetEditControl(), nullptr);
  EXPECT_EQ(tree.GetItemText(later), CString(L"2025")) << "the parent did not take the new text";
}

TEST_F(AfxControlsTest, ScrollBarFromTheHandleMapActsOnItsControl) {
  HWND raw =
      CreateWindowExW(0, WC_SCROLLBARW, nullptr, WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 10, 200, 20, parent_.m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<uintptr_t>(kOtherId)), nullptr, nullptr);
  ASSERT_NE(raw, nullptr);
  // Makes sure that the handler will be given a temporary object; with a permanent one the test
  // would prove nothing.
  ASSERT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
  SetScrollRange(raw, SB_CTL, 0, 50, TRUE);
  // The fields in order are size, mask, minimum, maximum, page, position and track position. The
  // mask limits the call to the page of 5, so the range 0 to 50 set before stays.
  SCROLLINFO page{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 5, 0, 0};
  SetScrollInfo(raw, SB_CTL, &page, TRUE);
  ::SetFocus(raw);
  // The focused scroll bar turns the keys into WM_HSCROLL requests to its parent: the right arrow
  // into SB_LINERIGHT, Page Down into SB_PAGERIGHT. The bar does not move itself; StepBar does
  // that through the CScrollBar it receives.
  kp::ui::null_host::PressKey(VK_RIGHT);
  kp::ui::null_host::PressKey(VK_NEXT);
  std::vector<std::pair<UINT, int>> steps;
  for (const ScrollSeen& seen : parent_.scrolls) {
    EXPECT_EQ(seen.bar, raw);
    // End-of-scroll notices carry no movement, so they are checked for the bar's handle but left
    // out of the steps.
    if (seen.code != SB_ENDSCROLL) steps.emplace_back(seen.code, seen.position_after);
  }
  // One line step goes from 0 to 1. The page step goes to the limit, 50 - 5 + 1 = 46.
  EXPECT_EQ(steps, (std::vector<std::pair<UINT, int>>{{SB_LINERIGHT, 1}, {SB_PAGERIGHT, 46}}));
  EXPECT_EQ(GetScrollPos(raw, SB_CTL), 46);
  // No class object owns this window, so the test destroys it itself.
  DestroyWindow(raw);
}

TEST_F(AfxControlsTest, ToolTipWrappersAnswerWhatTheControlAnswers) {
  CButton button;
  ASSERT_TRUE(button.Create(L"Go", BS_PUSHBUTTON | WS_VISIBLE, rect_, &parent_, kControlId));
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&parent_, TTS_ALWAYSTIP));
  // The area of the second tool, which is known by the parent window and the id 7 together, while
  // the first tool is the button as a whole. The later rows use that pair to move and to delete
  // it.
  const CRect area(0, 0, 20, 20);
  RunCases({
      {"AddTool for a window", [&] { return LRESULT{tip.AddTool(&button, L"Press")}; }, TRUE},
      {"AddTool for a rectangle", [&] { return LRESULT{tip.AddTool(&parent_, L"Corner", &area, 7)}; }, TRUE},
      {"AddTool without a window", [&] { return LRESULT{tip.AddTool(nullptr, L"None")}; }, FALSE},
      {"GetToolCount", [&] { return LRESULT{tip.GetToolCount()}; }, 2},
      {"SetToolRect moves the rectangle tool",
       [&] {
         // Shares no corner with the first area, so the comparison fails if the control keeps the
         // old rectangle.
         const CRect moved(30, 40, 70, 90);
         tip.SetToolRect(&parent_, 7, &moved);
         TTTOOLINFOW info{};
         // The control uses the size to tell which layout of the structure it was given, and the
         // window with the id to find the tool; both have to be in place before the message is
         // sent.
         info.cbSize = sizeof(info);
         info.hwnd = parent_.m_hWnd;
         info.uId = 7;
         tip.SendMessage(TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info));
         return LRESULT{CRect(info.rect) == moved};
       },
       TRUE},
      {"DelTool", [&] { return tip.DelTool(&parent_, 7), LRESULT{tip.GetToolCount()}; }, 1},
      {"SetDelayTime", [&] { return tip.SetDelayTime(500), LRESULT{tip.GetDelayTime(TTDT_AUTOPOP)}; }, 5000},
      {"the reshow delay follows", [&] { return LRESULT{tip.GetDelayTime(TTDT_RESHOW)}; }, 100},
      {"SetDelayTime of one delay",
       [&] { return tip.SetDelayTime(TTDT_INITIAL, 300), LRESULT{tip.GetDelayTime(TTDT_INITIAL)}; }, 300},
      {"SetDelayTime -1 restores the default",
       [&] { return tip.SetDelayTime(TTDT_RESHOW, -1), LRESULT{tip.GetDelayTime(TTDT_RESHOW)}; },
       static_cast<LRESULT>(GetDoubleClickTime() / 5)},
      {"SetMaxTipWidth answers the width before", [&] { return LRESULT{tip.SetMaxTipWidth(150)}; }, -1},
      {"GetMaxTipWidth", [&] { return LRESULT{tip.GetMaxTipWidth()}; }, 150},
      {"SetTipBkColor", [&] { return tip.SetTipBkColor(RGB(1, 2, 3)), LRESULT{tip.GetTipBkColor()}; }, RGB(1, 2, 3)},
      {"SetTipTextColor", [&] { return tip.SetTipTextColor(RGB(4, 5, 6)), LRESULT{tip.GetTipTextColor()}; },
       RGB(4, 5, 6)},
      {"SetMargin and GetMargin",
       [&] {
         // Four different values, so that swapped sides would show. The control keeps them, and
         // the AdjustRect row below counts on them.
         CRect margin(1, 2, 3, 4);
         tip.SetMargin(&margin);
         CRect back;
         tip.GetMargin(&back);
         return LRESULT{back == margin};
       },
       TRUE},
      {"AdjustRect grows by frame and margins",
       [&] {
         CRect rect(100, 100, 200, 150);
         tip.AdjustRect(&rect);
         // Packs left edge and width into one number. The rectangle grows by 4 pixels of frame on
         // each side, plus the margins 1 on the left and 3 on the right: left is 100 - 4 - 1 = 95
         // and width 100 + 8 + 4 = 112, which gives 95112.
         return LRESULT{rect.left * 1000 + rect.Width()};
       },
       (100 - 4 - 1) * 1000 + 100 + 8 + 4},
  });
}

TEST_F(AfxControlsTest, ToolTipShowsAfterRelayedMoveAndInitialDelay) {
  CButton button;
  ASSERT_TRUE(button.Create(L"Go", BS_PUSHBUTTON | WS_VISIBLE, rect_, &parent_, kControlId));
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&parent_, TTS_ALWAYSTIP));
  ASSERT_TRUE(tip.AddTool(&button, L"Press"));
  tip.SetDelayTime(TTDT_INITIAL, 400);
  // Relayed again and again by hand; the message is never posted, so the button itself does not
  // see it.
  MSG move{button.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {}};
  // Relays the move, lets the given time pass and answers whether the tip is up. The clock is the
  // host's own, so the delay is exact and the test does not wait.
  const auto shown_after = [&](uint32_t ms) {
    tip.RelayEvent(&move);
    kp::ui::null_host::AdvanceClock(ms);
    return tip.IsWindowVisible();
  };
  // A move resting on the tool shows the tip once the initial delay has passed.
  EXPECT_FALSE(shown_after(399));
  // 399 + 1 reaches the delay of 400 without relaying another move, so the time runs from the move
  // that came to rest.
  kp::ui::null_host::AdvanceClock(1);
  EXPECT_TRUE(tip.IsWindowVisible());
  TTTOOLINFOW current{};
  current.cbSize = sizeof(current);
  wchar_t text[80] = {};
  // The control copies the text into this buffer. The structure keeps pointing at it, so the
  // second query below refreshes the same buffer.
  current.lpszText = text;
  EXPECT_TRUE(tip.SendMessage(TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&current)));
  // For a tool that is a whole window, the id is that window's handle and the owning window is its
  // parent.
  EXPECT_EQ(current.uId, reinterpret_cast<UINT_PTR>(button.m_hWnd));
  EXPECT_EQ(current.hwnd, parent_.m_hWnd);
  EXPECT_STREQ(text, L"Press");
  // Pop hides it; new text shows on the next rest.
  tip.Pop();
  EXPECT_FALSE(tip.IsWindowVisible());
  tip.UpdateTipText(L"Again", &button);
  EXPECT_TRUE(shown_after(400));
  tip.SendMessage(TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&current));
  EXPECT_STREQ(text, L"Again");
  // An inactive control shows nothing.
  tip.Activate(FALSE);
  EXPECT_FALSE(tip.IsWindowVisible());
  // A full second is well beyond the 400 of delay, so it is the inactive state and not the time
  // that keeps the tip away.
  EXPECT_FALSE(shown_after(1000));
  tip.Activate(TRUE);
  EXPECT_TRUE(shown_after(400));
}

TEST_F(AfxControlsTest, WindowFontGoesThroughTheWindowsFontMessages) {
  CButton button;
  ASSERT_TRUE(button.Create(L"Go", BS_PUSHBUTTON | WS_VISIBLE, rect_, &parent_, kControlId));
  CFont font;
  // The size is in tenths of a point, so 90 is nine points.
  ASSERT_TRUE(font.CreatePointFont(90, L"Sans"));
  // A new button has been given no font, and the wrapper answers null instead of an object for the
  // system font.
  EXPECT_EQ(button.GetFont(), nullptr);
  button.SetFont(&font);
  CFont* got = button.GetFont();
  ASSERT_NE(got, nullptr);
  // Compares the handles, since what counts is that the button reports the font it was given. The
  // line after it checks that asking twice gives the same object.
  EXPECT_EQ(got->GetSafeHandle(), font.GetSafeHandle());
  EXPECT_EQ(button.GetFont(), got);
  // The button gives the font up here. That matters at the end of the test, because font is
  // declared after button and is therefore destroyed before it.
  button.SetFont(nullptr, FALSE);
  EXPECT_EQ(button.GetFont(), nullptr);
  // A window that keeps no font draws with the system font: no font object.
  EXPECT_EQ(parent_.GetFont(), nullptr);
  button.DestroyWindow();
}

}  // namespace
