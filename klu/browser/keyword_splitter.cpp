// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/keyword_splitter.h"

#include <algorithm>

#include "klu/browser/browser_frame.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"

LRESULT CKluBrowserKeywordSplitter::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
      return TRUE;
    case WM_LBUTTONDOWN:
      dragging_ = 1;
      ::SetCapture(m_hWnd);
      break;
    case WM_LBUTTONUP:
      if (dragging_) {
        ::ReleaseCapture();
        dragging_ = 0;
      }
      break;
    case WM_MOUSEMOVE:
      if (dragging_) FollowMouse(lParam);
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CKluBrowserKeywordSplitter::Paint() {
  PAINTSTRUCT paint{};
  HDC target = ::BeginPaint(m_hWnd, &paint);
  if (target != nullptr) {
    RECT client{};
    GetClientRect(&client);
    const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
    CDC* dc = CDC::FromHandle(target);
    dc->FillSolidRect(&client, scheme->clrFace);
    dc->Draw3dRect(&client, scheme->clrHighlight, scheme->clrShadow);
  }
  ::EndPaint(m_hWnd, &paint);
}

void CKluBrowserKeywordSplitter::FollowMouse(LPARAM lParam) {
  auto* browser = dynamic_cast<CKluBrowser*>(GetParent());
  if (browser == nullptr) return;
  POINT point{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  ::MapWindowPoints(m_hWnd, browser->GetSafeHwnd(), &point, 1);
  RECT client{};
  browser->GetClientRect(&client);
  browser->SetKeywordPanelWidth(std::max(0, static_cast<int>(point.x - client.left - GetWidth() / 2)));
}
