// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/dialogs/ext_dialog.h"

#include <cmath>

#include "kba/registry.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/window_placement.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/monitor.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"

namespace {

// Keeps a resizable dialog's size across runs and gives it a size grip. WindowProc routes the
// messages: painting records the grip's rectangle, which sizing invalidates and hit testing turns
// into a drag corner, and destruction writes the size to the registry. RestoreWindowPlacement
// reads it back under strRegistryKey, so that key has to be set first, and the window rectangle it
// captures becomes the minimum size. The free functions convert between window and client sizes
// and shift or stretch single children.
constexpr int kSideBanner = 112;

RECT ClientRect(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return r;
}

RECT WorkAreaOf(HWND hwnd) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // A window that touches no monitor is given the primary one's work area.
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

}  // namespace

constexpr WORD kAppIcon = 100;

CExtDialog::CExtDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

CExtDialog::~CExtDialog() {
  if (hAppIcon) DestroyIcon(hAppIcon);
}

BOOL CExtDialog::OnInitDialog() {
  InitDialogFromTemplate(this, m_lpszTemplateName, AfxGetResourceHandle());
  if (!hAppIcon) hAppIcon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kAppIcon));
  if (hAppIcon) SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hAppIcon));
  return TRUE;
}

void CExtDialog::PreSubclassWindow() {
  const LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
  // Added at subclassing, before OnInitDialog runs, so that FrameThickness later measures the
  // resizable border. WS_CLIPCHILDREN keeps the dialog's own painting off its children.
  SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | WS_CLIPCHILDREN | WS_THICKFRAME | WS_MAXIMIZEBOX);
  CDialog::PreSubclassWindow();
}

// The frame's thickness around the client area, as AdjustWindowRect gives it for the style.
SIZE CExtDialog::FrameThickness() const {
  // An empty client rectangle grows by the frame on each side, so the differences are the frame's
  // totals: (-8, -31, 8, 8) gives 16 by 39.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)), FALSE);
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

void CExtDialog::RestoreWindowPlacement() {
  const SIZE frame = FrameThickness();
  ::GetWindowRect(m_hWnd, &rcInitialWindow);
  // Measured before anything is resized: the window rectangle is the floor that WM_GETMINMAXINFO
  // reports, and the client size serves as the default for the stored values.
  const RECT client = ClientRect(m_hWnd);
  const wchar_t* key = strRegistryKey.GetString();
  const BOOL zoomed = KbaLoadRegBOOLW(key, L"bZoomed", FALSE, 0);
  const int cx = KbaLoadRegIntW(key, L"cx", client.right, INT32_MIN, INT32_MAX, 0);
  const int cy = KbaLoadRegIntW(key, L"cy", client.bottom, INT32_MIN, INT32_MAX, 0);
  // The stored value is the client size plus the extra, so the extra comes off and the frame goes
  // on. A stored cx of 500 with an extra of 20 and a frame of 16 gives a window 496 wide; its
  // client is 480, and OnDestroy stores 480 + 20 = 500 again.
  const int width = cx + frame.cx - nExtraWidth, height = cy + frame.cy - nExtraHeight;
  if (zoomed) {
    MaximiseWithRestoreSize(m_hWnd, width, height);
    return;
  }
  // Sized at (0, 0), then centred over the owner (the work area without one).
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  CentreOverOwner(m_hWnd);
}

RECT CExtDialog::GetSideBannerRect() {
  nSideBannerWidth = kSideBanner;
  const RECT client = ClientRect(m_hWnd);
  return RECT{0, 0, kSideBanner, client.bottom};
}

void CExtDialog::OnSize(UINT /*type*/, int cx, int cy) {
  // A minimised window reports a zero size; laying the children out against it would collapse
  // them.
  if (cx == 0 || cy == 0) return;
  if (!IsRectEmpty(&rcSizeGrip)) {
    ::InvalidateRect(m_hWnd, &rcSizeGrip, TRUE);
    const int w = rcSizeGrip.right - rcSizeGrip.left, h = rcSizeGrip.bottom - rcSizeGrip.top;
    // Both places need repainting, since rcSizeGrip still holds the grip as last drawn. With a
    // 16-pixel grip and a new client of 400 by 300, the new corner runs from (384, 284) to (400,
    // 300).
    const RECT corner{cx - w, cy - h, cx, cy};
    ::InvalidateRect(m_hWnd, &corner, TRUE);
  }
  resizeStack.Resize(this);
}

void CExtDialog::OnPaint() {
  PAINTSTRUCT ps{};
  // The BeginPaint and EndPaint pair runs even when no grip is drawn, as it validates the update
  // region; without it WM_PAINT would keep coming.
  const HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (dc && bResizable && !::IsZoomed(m_hWnd)) {
    const RECT client = ClientRect(m_hWnd);
    rcSizeGrip = theThemeManager.DrawSizeGrip(POINT{client.right - 1, client.bottom - 1}, dc, bGripUsesScheme);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CExtDialog::OnDestroy() {
  if (!bResizable) return;
  const bool zoomed = ::IsZoomed(m_hWnd) != FALSE;
  SIZE size{};
  if (zoomed) {
    // The client area of a maximised window is the screen's, not the size to return to, so the
    // restore rectangle is measured instead.
    size = RestoreClientSize(m_hWnd, FrameThickness());
  } else {
    const RECT client = ClientRect(m_hWnd);
    size = SIZE{client.right, client.bottom};
  }
  const wchar_t* key = strRegistryKey.GetString();
  KbaSaveRegBOOLW(key, L"bZoomed", zoomed ? TRUE : FALSE, 0);
  KbaSaveRegIntW(key, L"cx", size.cx + nExtraWidth, 0);
  KbaSaveRegIntW(key, L"cy", size.cy + nExtraHeight, 0);
}

LRESULT CExtDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SIZE: {
      const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return result;
    }
    case WM_GETMINMAXINFO: {
      const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      // This message already arrives while the window is being created; until
      // RestoreWindowPlacement has filled the rectangle, the default minimum stands.
      if (!IsRectEmpty(&rcInitialWindow)) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{rcInitialWindow.right - rcInitialWindow.left, rcInitialWindow.bottom - rcInitialWindow.top};
      }
      return result;
    }
    case WM_NCHITTEST: {
      // Screen coordinates are signed: on a monitor left of the primary one, a low word of 0xFFF6
      // means -10, not 65526.
      POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ::ScreenToClient(m_hWnd, &point);
      // Answering with the corner code makes the system start a resize when the grip is dragged.
      // The rectangle is empty until the grip is first painted, and then no point hits it.
      if (bResizable && PtInRect(&rcSizeGrip, point)) return HTBOTTOMRIGHT;
      break;
    }
    // The size is read here because the window still exists; the base handling follows.
    case WM_DESTROY: OnDestroy(); break;
    default: break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void MaximiseWithRestoreSize(HWND window, int width, int height) {
  const RECT work = WorkAreaOf(window);
  // Rounds halves upwards: a work area 1921 wide and a width of 800 give 560.5, so 561. Floor
  // keeps that direction when the window is larger than the work area: a difference of -3 gives
  // -1.
  const int left = work.left + static_cast<int>(std::floor((work.right - work.left - width) / 2.0 + 0.5));
  const int top = work.top + static_cast<int>(std::floor((work.bottom - work.top - height) / 2.0 + 0.5));
  // The present placement is read first, so the fields not set below keep their values.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  ::GetWindowPlacement(window, &placement);
  placement.rcNormalPosition = RECT{left, top, left + width, top + height};
  placement.showCmd = SW_SHOWMAXIMIZED;
  ::SetWindowPlacement(window, &placement);
}

SIZE RestoreClientSize(HWND window, SIZE frame) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  ::GetWindowPlacement(window, &placement);
  const RECT& normal = placement.rcNormalPosition;
  // A restore rectangle of 816 by 639 with a frame of 16 by 39 gives a client of 800 by 600.
  return SIZE{normal.right - normal.left - frame.cx, normal.bottom - normal.top - frame.cy};
}

void MoveChildBy(HWND parent, HWND child, int dx, int dy) {
  RECT r{};
  ::GetWindowRect(child, &r);
  // GetWindowRect answers in screen coordinates, while SetWindowPos places a child in its
  // parent's; the rectangle is mapped as two points.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  ::SetWindowPos(child, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveDlgItemBy(HWND parent, int id, int dx, int dy) {
  // An id without a control is ignored, so one layout can serve templates that lack some items.
  if (const HWND child = GetDlgItem(parent, id)) MoveChildBy(parent, child, dx, dy);
}

// Needs no mapping to the parent, since only differences of edges are used and SWP_NOMOVE ignores
// the position.
void SizeChildBy(HWND /*parent*/, HWND child, int dx, int dy) {
  RECT r{};
  ::GetWindowRect(child, &r);
  ::SetWindowPos(child, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SizeDlgItemBy(HWND parent, int id, int dx, int dy) {
  if (const HWND child = GetDlgItem(parent, id)) SizeChildBy(parent, child, dx, dy);
}
