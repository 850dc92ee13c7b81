// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog data exchange: a window's DoDataExchange names, control by control, which member
// holds the control's value (DDX_*) and which checks the value must pass (DDV_*). UpdateData
// runs it in one direction: loading shows the members in the controls, saving reads the
// controls into the members and validates them. A value that cannot be read or fails a check
// is reported to the user in a message box, the focus goes to the control concerned and the
// exchange stops there: UpdateData answers FALSE and the members after it keep their values.
#pragma once

#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

class KPLATFORM_API CDataExchange {
 public:
  // TRUE: controls to members and checks; FALSE: members to controls.
  BOOL m_bSaveAndValidate;
  // The window whose controls are exchanged.
  CWnd* m_pDlgWnd;
  // The control the last DDX call used, where the focus goes when a check fails, and whether
  // it takes text (its text is then selected).
  int m_idLastControl = 0;
  BOOL m_bEditLastControl = FALSE;
  // Set by Fail: the rest of the exchange does nothing and UpdateData answers FALSE.
  BOOL m_bFailed = FALSE;

  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

  // The control with the id, which becomes the last control; null once the exchange has
  // failed. A missing control fails the exchange as a failed check does.
  HWND PrepareCtrl(int nIDC);
  // The same for a control whose text is exchanged.
  HWND PrepareEditCtrl(int nIDC);
  // Marks the exchange failed, after the caller has told the user why: while saving the last
  // control gets the focus (and its whole text is selected). Every later DDX and DDV call of
  // the exchange does nothing; code of a DoDataExchange's own that follows a failure checks
  // m_bFailed.
  void Fail();
};

// Subclasses the control with the object the first time (a placeholder in the template
// becomes the object's window); later exchanges leave it as it is.
KPLATFORM_API void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// The control's text. Numbers are decimal (blanks around them are allowed); text that is not
// a number of the member's type and range is answered with "Please enter an integer." or
// "Please enter a number.". UINT and DWORD are the same type here.
KPLATFORM_API void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
KPLATFORM_API void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
KPLATFORM_API void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
KPLATFORM_API void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
KPLATFORM_API void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
KPLATFORM_API void DDX_Text(CDataExchange* pDX, int nIDC, float& value);

// A check box's state: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE (other values show
// unchecked).
KPLATFORM_API void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The radio buttons of the group that starts at nIDC (up to the next WS_GROUP control): the
// index of the checked one among them, -1 for none.
KPLATFORM_API void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// A list box's selected index, -1 for none.
KPLATFORM_API void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
// A list box's selected item by its text: saving reads the selected item's text (empty for
// none); loading selects the first item that begins with the value (DDX_LBString) or equals
// it (DDX_LBStringExact), either ignoring case, and no item when none does.
KPLATFORM_API void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
KPLATFORM_API void DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value);
// A scroll bar control's position.
KPLATFORM_API void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);

// Checks of saved values, each placed after the DDX call of its control. DDV_MaxChars also
// limits the edit control's text to nChars when loading ("Enter no more than %1
// characters."); the ranges are inclusive ("Enter an integer between %1 and %2.", "Enter a
// number between %1 and %2.").
KPLATFORM_API void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
KPLATFORM_API void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
KPLATFORM_API void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
KPLATFORM_API void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
KPLATFORM_API void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
KPLATFORM_API void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
KPLATFORM_API void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal);
