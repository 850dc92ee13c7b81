// SPDX-License-Identifier: GPL-3.0-or-later
// The caption bar of a group of items in a panel: a click collapses or expands the group and
// lays the panel out again; the expanded state is kept under the header's own registry key.
#pragma once

#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"

class CExtPanelContainer;

class CPanelGroupHeader : public CWnd {
  DECLARE_DYNCREATE(CPanelGroupHeader)

 public:
  // Registers the window class.
  CPanelGroupHeader();
  ~CPanelGroupHeader() override;

  // A hidden child with the caption as its text.
  BOOL Create(CWnd* parent, const wchar_t* caption, const RECT& rect);

  BOOL bUseScheme = TRUE;
  CString strRegKey;
  CExtPanelContainer* pContainer = nullptr;
  BOOL bExpanded = TRUE;
  BOOL bCanCollapse = TRUE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC target);
  void Toggle();
};
