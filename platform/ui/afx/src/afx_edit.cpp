// SPDX-License-Identifier: GPL-3.0-or-later
// The edit class's selection wrappers.
#include "platform/ui/afx/afxctl.h"

// Wraps the edit control's selection messages; positions come back through two DWORDs because the
// packed return value of EM_GETSEL holds just 16 bits for each.
void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
  DWORD start = 0;
  DWORD end = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  nStartChar = static_cast<int>(start);
  nEndChar = static_cast<int>(end);
}

void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll) {
  SetSel(static_cast<int>(LOWORD(dwSelection)), static_cast<int>(HIWORD(dwSelection)), bNoScroll);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
  SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
  // EM_SETSEL leaves the scroll position alone, so bringing the caret into view takes a message of
  // its own.
  if (!bNoScroll) SendMessage(EM_SCROLLCARET);
}
