// SPDX-License-Identifier: GPL-3.0-or-later
// The combo box class and its data exchange: the wrappers answer what their messages answer;
// an owner-drawn combo box draws (measures, compares, deletes) its items in virtual functions
// that the parent's reflection of the owner-item messages reaches.
#pragma once

#include "platform/ui/afx/afxdd.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxtypes.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/combobox.h"
#include "platform/win/export.h"

class KPLATFORM_API CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)

 public:
  CComboBox() = default;
  using CWnd::Create;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  int AddString(LPCWSTR lpszString) { return Send(CB_ADDSTRING, 0, lpszString); }
  int InsertString(int nIndex, LPCWSTR lpszString) { return Send(CB_INSERTSTRING, nIndex, lpszString); }
  int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
  // The buffer must hold GetLBTextLen(nIndex) + 1 characters.
  int GetLBText(int nIndex, LPWSTR lpszText) const { return Send(CB_GETLBTEXT, nIndex, lpszText); }
  // Empty for an index without an item.
  void GetLBText(int nIndex, CString& rString) const;
  int GetLBTextLen(int nIndex) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex))); }
  // Searches start after the given index (-1: from the top) and wrap around.
  int FindString(int nStartAfter, LPCWSTR lpszString) const { return Send(CB_FINDSTRING, nStartAfter, lpszString); }
  int FindStringExact(int nIndexStart, LPCWSTR lpszFind) const {
    return Send(CB_FINDSTRINGEXACT, nIndexStart, lpszFind);
  }
  int SelectString(int nStartAfter, LPCWSTR lpszString) { return Send(CB_SELECTSTRING, nStartAfter, lpszString); }
  DWORD_PTR GetItemData(int nIndex) const {
    return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex)));
  }
  int SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
  }
  void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
  int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
  void ShowDropDown(BOOL bShowIt = TRUE) { SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(bShowIt)); }
  BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
  void GetDroppedControlRect(LPRECT lprect) const {
    SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(lprect));
  }
  int GetDroppedWidth() const { return static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH)); }
  int SetDroppedWidth(UINT nWidth) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, nWidth)); }
  BOOL SetMinVisibleItems(int iMinVisible) {
    return static_cast<BOOL>(SendMessage(CB_SETMINVISIBLE, static_cast<WPARAM>(iMinVisible)));
  }
  int GetMinVisible() const { return static_cast<int>(SendMessage(CB_GETMINVISIBLE)); }
  // Index -1 is the selection field.
  int GetItemHeight(int nIndex) const {
    return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex)));
  }
  int SetItemHeight(int nIndex, UINT cyItemHeight) {
    return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), MAKELONG(cyItemHeight, 0)));
  }
  BOOL LimitText(int nMaxChars) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(nMaxChars))); }
  DWORD GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
  BOOL SetEditSel(int nStartChar, int nEndChar) {
    return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELONG(nStartChar, nEndChar)));
  }
  int GetTopIndex() const { return static_cast<int>(SendMessage(CB_GETTOPINDEX)); }
  int SetTopIndex(int nIndex) { return static_cast<int>(SendMessage(CB_SETTOPINDEX, static_cast<WPARAM>(nIndex))); }
  BOOL GetComboBoxInfo(PCOMBOBOXINFO pcbi) const {
    return static_cast<BOOL>(SendMessage(CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(pcbi)));
  }

  // Owner-drawn combo boxes (CBS_OWNERDRAWFIXED, CBS_OWNERDRAWVARIABLE).
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
  virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  int Send(UINT message, int index, LPCWSTR text) const {
    return static_cast<int>(SendMessage(message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
  }
};

// The selected index (-1: none).
KPLATFORM_API void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// Saving reads the combo box's text; loading selects the first item that begins with the
// value (DDX_CBString) or equals it (DDX_CBStringExact), either ignoring case, and else puts
// the value into the edit field.
KPLATFORM_API void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
KPLATFORM_API void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
