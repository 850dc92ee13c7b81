// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/manager_rebar.h"

CKluManagerReBar::CKluManagerReBar() { registryKey = L"Rebars11\\BrowserRebar"; }

BOOL CKluManagerReBar::Create(const RECT& rect, CWnd* parent, UINT id, CWnd* target) {
  useScheme = 1;
  m_pCommandTarget = target;
  return CKReBarCtrl::Create(rect, parent, id);
}
