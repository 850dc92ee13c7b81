// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar classes: the control's wrapper and the pane model over it.
#include <algorithm>

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstatus.h"
#include "platform/ui/afx/src/afx_control_create.h"
#include "platform/ui/controls/src/control_classes.h"

IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatusBar, CWnd)

BOOL CStatusBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return kp::afx::CreateControl(*this, STATUSCLASSNAMEW, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CStatusBarCtrl::GetTextLength(int nPane, int* pType) const {
  const LRESULT answer = SendMessage(SB_GETTEXTLENGTHW, static_cast<WPARAM>(nPane));
  if (pType != nullptr) *pType = HIWORD(answer);
  return LOWORD(answer);
}

CString CStatusBarCtrl::GetText(int nPane, int* pType) const {
  CString text;
  const int length = GetTextLength(nPane);
  const LRESULT answer = SendMessage(SB_GETTEXTW, static_cast<WPARAM>(nPane),
                                     reinterpret_cast<LPARAM>(text.GetBufferSetLength(length)));
  text.ReleaseBuffer(length);
  if (pType != nullptr) *pType = HIWORD(answer);
  return text;
}

// ---- CStatusBar ----

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  const DWORD placed_by_owner = CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE;
  return kp::afx::CreateControl(*this, STATUSCLASSNAMEW, nullptr, dwStyle | placed_by_owner, CRect(), pParentWnd, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  if (nIDCount < 0 || (nIDCount > 0 && lpIDArray == nullptr)) return FALSE;
  panes_.assign(static_cast<size_t>(nIDCount), Pane{});
  for (int i = 0; i < nIDCount; ++i) {
    Pane& pane = panes_[static_cast<size_t>(i)];
    pane.id = lpIDArray[i];
    if (pane.id != 0 && !pane.text.LoadStringW(AfxGetResourceHandle(), pane.id)) return FALSE;
  }
  UpdateParts();
  return TRUE;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const {
  const auto found = std::find_if(panes_.begin(), panes_.end(), [&](const Pane& pane) { return pane.id == nIDFind; });
  return found == panes_.end() ? -1 : static_cast<int>(found - panes_.begin());
}

UINT CStatusBar::GetItemID(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? panes_[static_cast<size_t>(nIndex)].id : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  if (lpRect != nullptr) SendMessage(SB_GETRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
  if (nIndex < 0 || nIndex >= GetCount()) return;
  const Pane& pane = panes_[static_cast<size_t>(nIndex)];
  nID = pane.id;
  nStyle = pane.style;
  cxWidth = pane.width;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  if (nIndex < 0 || nIndex >= GetCount()) return;
  Pane& pane = panes_[static_cast<size_t>(nIndex)];
  pane.id = nID;
  pane.style = nStyle;
  pane.width = std::max(0, cxWidth);
  UpdateParts();
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? panes_[static_cast<size_t>(nIndex)].style : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
  if (nIndex < 0 || nIndex >= GetCount()) return;
  panes_[static_cast<size_t>(nIndex)].style = nStyle;
  UpdateParts();
}

CString CStatusBar::GetPaneText(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? panes_[static_cast<size_t>(nIndex)].text : CString();
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCWSTR lpszNewText, BOOL bUpdate) {
  if (nIndex < 0 || nIndex >= GetCount()) return FALSE;
  panes_[static_cast<size_t>(nIndex)].text = lpszNewText != nullptr ? lpszNewText : L"";
  ShowText(nIndex);
  if (bUpdate && m_hWnd != nullptr) UpdateWindow();
  return TRUE;
}

// The parts' right edges: each pane its width, the stretching panes sharing what is left of
// the client width.
void CStatusBar::UpdateParts() {
  if (m_hWnd == nullptr || panes_.empty()) return;
  CRect client;
  GetClientRect(&client);
  int fixed = 0;
  int stretching = 0;
  for (const Pane& pane : panes_) {
    fixed += pane.width;
    if (pane.style & SBPS_STRETCH) ++stretching;
  }
  const int extra = std::max(0, client.Width() - fixed);
  std::vector<int> edges;
  int right = 0;
  int shared = 0;
  for (const Pane& pane : panes_) {
    right += pane.width;
    if ((pane.style & SBPS_STRETCH) && stretching > 0) {
      const int part = extra / stretching + (shared++ < extra % stretching ? 1 : 0);
      right += part;
    }
    edges.push_back(right);
  }
  SendMessage(SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
  for (int i = 0; i < GetCount(); ++i) ShowText(i);
}

void CStatusBar::ShowText(int nIndex) {
  if (m_hWnd == nullptr) return;
  const Pane& pane = panes_[static_cast<size_t>(nIndex)];
  const bool shown = !(pane.style & SBPS_DISABLED);
  const int type = static_cast<int>(pane.style & (SBPS_NOBORDERS | SBPS_POPOUT));
  const LPCWSTR text = shown ? static_cast<LPCWSTR>(pane.text) : L"";
  SendMessage(SB_SETTEXTW, static_cast<WPARAM>(nIndex | type), reinterpret_cast<LPARAM>(text));
}

LRESULT CStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE) UpdateParts();
  return result;
}
