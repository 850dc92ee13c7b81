// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/bars/filter_bar.h"

#include "klu/utils/control_window.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kClassName[] = L"KLU_WND_BROWSERFILTERBAR";

}  // namespace

CKluBrowserFilterBar::CKluBrowserFilterBar() { RegisterControlClass(kClassName, CS_HREDRAW | CS_VREDRAW); }

BOOL CKluBrowserFilterBar::CreateIn(CWnd* parent) {
  return parent != nullptr && CreateEx(0, kClassName, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0,
                                       parent->GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kControlId)));
}

int CKluBrowserFilterBar::GetPanelsHeight() const { return 0; }

bool CKluBrowserFilterBar::RequestLayout() {
  const HWND parent = ::GetParent(m_hWnd);
  if (parent == nullptr) return false;
  NMHDR header{m_hWnd, kControlId, kLayoutNotify};
  return ::SendMessageW(parent, WM_NOTIFY, kControlId, reinterpret_cast<LPARAM>(&header)) == 1;
}
