// SPDX-License-Identifier: GPL-3.0-or-later
// The button, static and list box classes, and how owner-item messages reach the virtual
// functions of a button's or list box's own class.
#include <algorithm>
#include <string>
#include <utility>

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdatetime.h"
#include "platform/ui/afx/afxheader.h"
#include "platform/ui/afx/afxlist.h"
#include "platform/ui/afx/afxprogress.h"
#include "platform/ui/afx/afxrebar.h"
#include "platform/ui/afx/afxslider.h"
#include "platform/ui/afx/afxspin.h"
#include "platform/ui/afx/afxtab.h"
#include "platform/ui/afx/src/afx_control_create.h"
#include "platform/ui/afx/src/afx_ddx.h"
#include "platform/ui/controls/src/control_classes.h"

namespace {

// Whether the owner-item function called last was one of a class's own: the classes'
// versions clear it, leaving the message to the parent.
thread_local bool owner_item_handled = false;

// Matters only during RunOwnerItemHandler, which sets the flag before the call and reads it after.
// An override that also calls its base version therefore gives the message to the parent as well.
void LeaveOwnerItemToParent() { owner_item_handled = false; }

// Runs one owner-item function of a control object; TRUE, with its answer in *pResult,
// unless the function left the message to the parent.
template <typename Handler>
BOOL RunOwnerItemHandler(Handler&& handler, LRESULT* pResult) {
  // Saved because a handler can cause another owner-item call on this thread before it returns.
  const bool outer = std::exchange(owner_item_handled, true);
  const LRESULT answer = handler();
  // Takes this run's verdict and puts the outer one back. If an override paints and a nested call
  // falls to a default version, the nested run sees false, yet the outer run still finds true.
  if (!std::exchange(owner_item_handled, outer)) return FALSE;
  if (pResult != nullptr) *pResult = answer;
  return TRUE;
}

bool IsOwnerItemMessage(UINT message) {
  return message == WM_DRAWITEM || message == WM_MEASUREITEM || message == WM_COMPAREITEM || message == WM_DELETEITEM;
}

// Calls the virtual function of one owner-item message of a list or combo box object and
// answers its result.
template <typename Control>
LRESULT CallOwnerItem(Control& control, UINT message, LPARAM lParam) {
  switch (message) {
    case WM_DRAWITEM:
      control.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      return TRUE;
    case WM_MEASUREITEM:
      control.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      return TRUE;
    // The answer is a sort order in which 0 means equal, so the value cannot also say that nobody
    // handled the message; the separate flag does that.
    case WM_COMPAREITEM:
      return control.CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
    // Stands for WM_DELETEITEM. Callers must pass one of the four owner-item messages, because any
    // other would have its lParam read as a delete structure.
    default:
      control.DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
      return TRUE;
  }
}

// Runs the owner-item function of a message for a list or combo box object.
template <typename Control>
BOOL ReflectOwnerItem(Control& control, UINT message, LPARAM lParam, LRESULT* pResult) {
  const auto handle = [&] { return CallOwnerItem(control, message, lParam); };
  // The message test has to come first, since CallOwnerItem treats whatever it does not know as a
  // delete.
  return IsOwnerItemMessage(message) && RunOwnerItemHandler(handle, pResult);
}

}  // namespace

namespace kp::afx {

BOOL CreateControl(CWnd& control, LPCWSTR class_name, LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent,
                   UINT id) {
  // Must precede Create, which can find the window class by name only once it is registered.
  kp::ui::RegisterStandardControlClasses();
  return control.Create(class_name, text, style, rect, parent, id);
}

}  // namespace kp::afx

using kp::afx::CreateControl;

// These macros record the base class for run-time type checks such as IsDerivedFrom, so the second
// name has to match the real base in the class declaration.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CReBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

// ---- Creation ----

BOOL CButton::Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // Like the other child controls here, this differs only in class name and in whether there is a
  // caption; failure comes back as the FALSE of CWnd::Create.
  return kp::afx::CreateControl(*this, WC_BUTTONW, lpszCaption, dwStyle, rect, pParentWnd, nID);
}

BOOL CStatic::Create(LPCWSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return kp::afx::CreateControl(*this, WC_STATICW, lpszText, dwStyle, rect, pParentWnd, nID);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // No caption is taken, so the edit control starts out empty.
  return kp::afx::CreateControl(*this, WC_EDITW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return kp::afx::CreateControl(*this, WC_LISTBOXW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return kp::afx::CreateControl(*this, WC_COMBOBOXW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return kp::afx::CreateControl(*this, PROGRESS_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return kp::afx::CreateControl(*this, TRACKBAR_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return kp::afx::CreateControl(*this, UPDOWN_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return kp::afx::CreateControl(*this, DATETIMEPICK_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return kp::afx::CreateControl(*this, WC_HEADERW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CReBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return kp::afx::CreateControl(*this, REBARCLASSNAMEW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return kp::afx::CreateControl(*this, WC_TABCONTROLW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return kp::afx::CreateControl(*this, WC_SCROLLBARW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  kp::ui::RegisterStandardControlClasses();
  // Bypasses CreateControl because a tooltip is a pop-up, not a child: the parent handle becomes
  // its owner, and it has no control ID. It starts with no size, and a null parent gives it no
  // owner.
  return CreateEx(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | dwStyle, 0, 0, 0, 0,
                  pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, nullptr);
}

// ---- Owner-drawn buttons ----

void CButton::DrawItem(LPDRAWITEMSTRUCT) { LeaveOwnerItemToParent(); }

namespace {

// Runs a control's own DrawItem for a reflected WM_DRAWITEM, unless the class left it to
// the parent.
template <typename Control>
BOOL ReflectDrawItem(Control& control, UINT message, LPARAM lParam, LRESULT* pResult) {
  // WM_DRAWITEM has no answer of its own to compute, so a drawn item always reports TRUE.
  const auto draw = [&] {
    control.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return LRESULT{TRUE};
  };
  // Other messages return FALSE before anything is called, so callers can try this first and then
  // go on.
  return message == WM_DRAWITEM && RunOwnerItemHandler(draw, pResult);
}

}  // namespace

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // TRUE means that an override drew the item. With the default DrawItem this is FALSE, and the
  // message goes on to CWnd like any other.
  if (ReflectDrawItem(*this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// The default versions draw and measure nothing; they only mark the message as the parent's.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) { LeaveOwnerItemToParent(); }
void CListCtrl::MeasureItem(LPMEASUREITEMSTRUCT) { LeaveOwnerItemToParent(); }

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (ReflectDrawItem(*this, message, lParam, pResult)) return TRUE;
  const auto measure = [&] {
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    return LRESULT{TRUE};
  };
  // Measuring needs its own step because ReflectDrawItem covers drawing alone. Compare and delete
  // messages are not offered to this class and go straight to CWnd.
  if (message == WM_MEASUREITEM && RunOwnerItemHandler(measure, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) { LeaveOwnerItemToParent(); }

BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Drawing is the one owner-item message a header object can take over.
  if (ReflectDrawItem(*this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- List boxes ----

CString kp::afx::ListItemText(HWND list, int index, UINT length_message, UINT text_message) {
  const auto item = static_cast<WPARAM>(index);
  const LRESULT length = SendMessageW(list, length_message, item, 0);
  // Errors are negative, so a bad index and an empty string both give an empty result; the caller
  // cannot tell them apart.
  if (length <= 0) return CString();
  // One character more than the length, because the control also writes a terminating null.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied = SendMessageW(list, text_message, item, reinterpret_cast<LPARAM>(text.data()));
  // Trims to what was really copied and drops the null: with length 5 the buffer holds 6, and a
  // copy of 5 leaves 5. A failed copy answers -1, which clamps to 0 and gives an empty string.
  text.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length)));
  return CString(std::move(text));
}

void CListBox::GetText(int nIndex, CString& rString) const { rString = kp::afx::ListItemText(m_hWnd, nIndex); }

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
  // The point is in client coordinates. Each one is cut to 16 bits, as the message packs both into
  // lParam.
  const auto answer = static_cast<DWORD>(
      SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))));
  // An answer of 0x00010003 means outside, with item 3 the nearest. The index returned is
  // therefore a hit only while bOutside is FALSE, and callers must test that first.
  bOutside = HIWORD(answer) != 0;
  return LOWORD(answer);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) { LeaveOwnerItemToParent(); }

void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) { LeaveOwnerItemToParent(); }

int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) {
  LeaveOwnerItemToParent();
  // A placeholder: with the flag cleared, RunOwnerItemHandler drops this value and the parent does
  // the comparing.
  return 0;
}

void CListBox::DeleteItem(LPDELETEITEMSTRUCT) { LeaveOwnerItemToParent(); }

// Calls the virtual function directly, without RunOwnerItemHandler, so the caller gets an answer
// but not whether a default version left the item to the parent.
LRESULT CListBox::CallOwnerItemHandler(UINT message, LPARAM lParam) { return CallOwnerItem(*this, message, lParam); }

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Covers all four owner-item messages; those left to the parent, and all other messages,
  // continue to CWnd.
  if (ReflectOwnerItem(*this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- Combo boxes ----

void CComboBox::GetLBText(int nIndex, CString& rString) const {
  // A combo box has its own message numbers for the length and the text, but reports errors as
  // negative values too, so the shared helper works unchanged.
  rString = kp::afx::ListItemText(m_hWnd, nIndex, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

// Combo boxes follow the same rule as list boxes: a class takes an item message over by overriding
// its function without calling this version.
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) { LeaveOwnerItemToParent(); }

void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) { LeaveOwnerItemToParent(); }

int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) {
  LeaveOwnerItemToParent();
  // Not a verdict that the items are equal; it is discarded in the same way as the list box's.
  return 0;
}

void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) { LeaveOwnerItemToParent(); }

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // *pResult is written only when an override handled the message, so CWnd receives it untouched
  // otherwise.
  if (ReflectOwnerItem(*this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
