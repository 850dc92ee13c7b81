// SPDX-License-Identifier: GPL-3.0-or-later
// The window that shows a menu bar.
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/objects.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Connects a bar master to a child window: messages arriving in WindowProc become calls on
// pMaster, and with none attached the window just fills its background. Sizes go to OnBarSize,
// presses and moves to the bar's mouse methods, which repaint by themselves. The window hands the
// focus back to the one that had it.
constexpr wchar_t kHostClass[] = L"KDA_WND_MENUHOST";

// The signed casts matter: a point left of or above the window has negative coordinates, so 0xFFFF
// must read as -1, not 65535.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

}  // namespace

BOOL CExtMenuHost::Create(CWnd* parent, const RECT& rect) {
  if (!RegisterControlClass(kHostClass, CS_BYTEALIGNWINDOW | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) return FALSE;
  return CreateEx(0, kHostClass, L"MENU", WS_CHILD | WS_CLIPCHILDREN, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, nullptr);
}

LRESULT CExtMenuHost::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      const HDC dc = BeginPaint(m_hWnd, &ps);
      if (dc && pMaster) pMaster->PaintBar(dc);
      // Runs without a master too: the BeginPaint pair validates the area, and without it WM_PAINT
      // would keep coming.
      EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      ++client.right;
      ++client.bottom;
      FillSolidRect(reinterpret_cast<HDC>(wParam), client, theThemeManager.GetColorScheme(TRUE)->clrFace);
      return TRUE;
    }
    case WM_KLU_FRAMEACTIVATE:
      if (pMaster) pMaster->EndMenu(static_cast<BOOL>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      if (pMaster) pMaster->OnBarLButtonDown(PointOf(lParam));
      break;
    case WM_MOUSEMOVE:
      // Windows reports a leave once per request, so WM_MOUSELEAVE clears the flag and the next
      // move asks again; a failed request is retried the same way.
      if (!bTrackingLeave) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
        bTrackingLeave = TrackMouseEvent(&track);
      }
      if (pMaster) pMaster->OnBarMouseMove(PointOf(lParam));
      break;
    case WM_MOUSELEAVE:
      bTrackingLeave = FALSE;
      if (pMaster) pMaster->OnBarMouseLeave();
      return 0;
    case WM_SETFOCUS: {
      const HWND previous = reinterpret_cast<HWND>(wParam);
      if (previous && ::IsWindow(previous)) ::SetFocus(previous);
      return 0;
    }
    case WM_SIZE: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      if (pMaster) pMaster->OnBarSize(client);
      break;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
