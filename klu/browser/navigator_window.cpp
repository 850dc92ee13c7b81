// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/navigator_window.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kClassName[] = L"KLU_WND_NAVIGATOR";

}  // namespace

CKluNavigator::CKluNavigator() { RegisterControlClass(kClassName, CS_HREDRAW | CS_VREDRAW); }

BOOL CKluNavigator::CreateIn(CWnd* parent, UINT id) {
  return CreateEx(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, parent->GetSafeHwnd(),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

void CKluNavigator::SetMode(int mode) {
  if (mode >= 1 && mode <= 9) m_nMode = mode;
}

LRESULT CKluNavigator::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  const auto paint = [this](HDC dc) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    FillSolidRectInclusive(dc, client, theThemeManager.GetColorScheme(TRUE)->clrWindow);
  };
  if (PaintControlMessage(m_hWnd, message, wParam, paint)) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}
