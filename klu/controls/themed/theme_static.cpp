// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_static.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Draws texts and divider lines in response to background erasing, so they lie over whatever the
// parent shows. The shared base class passes the device context of an erase or print message to
// the derived class's Draw, while WM_PAINT ends the update without drawing. A change of look
// therefore has to be requested with an erase, as a plain invalidation would not reach Draw.
constexpr int kTextInset = 2;

}  // namespace

LRESULT CThemeEraseDrawn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
    // Both messages carry the device context in wParam; returning 1 says the background is done,
    // so the default erase does not cover the drawing.
    case WM_PRINTCLIENT: Draw(reinterpret_cast<HDC>(wParam)); return 1;
    // BeginPaint sends any pending WM_ERASEBKGND, which is where Draw runs, and validates the
    // window; without that WM_PAINT would keep coming.
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      ::BeginPaint(m_hWnd, &ps);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ENABLE: ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); return 0;
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}

BOOL CThemeStatic::CreateFromPlaceholder(CWnd* dialog, UINT id, BOOL useSchemeColours) {
  if (!dialog) return FALSE;
  const HWND item = ::GetDlgItem(dialog->m_hWnd, static_cast<int>(id));
  if (!item) return FALSE;
  // Text and place are copied before the item is destroyed, and its id is then free for the new
  // window.
  const int length = ::GetWindowTextLengthW(item);
  CString text;
  ::GetWindowTextW(item, text.GetBuffer(length + 1), length + 1);
  text.ReleaseBuffer();
  RECT place{};
  ::GetWindowRect(item, &place);
  ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  ::DestroyWindow(item);
  useScheme = useSchemeColours;
  return CreateEx(0, nullptr, text, WS_CHILD | WS_VISIBLE, place.left, place.top, place.right - place.left,
                  place.bottom - place.top, dialog->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

void CThemeStatic::Draw(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The clip to the client area holds for the parent's background only; restoring the context
  // lifts it before the text is drawn.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
  PaintParentBackground(m_hWnd, dc);
  RestoreDC(dc, saved);
  const ColorScheme* scheme = theThemeManager.GetColorScheme(useScheme);
  const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
  CString text;
  GetWindowText(text);
  RECT area = client;
  area.left += kTextInset;
  // DT_VCENTER, the default alignment, takes effect only together with DT_SINGLELINE.
  theThemeManager.DrawLabelText(dc, text.GetString(), area, font ? font : theThemeManager.GetDialogFont(),
                                DT_END_ELLIPSIS | DT_SINGLELINE | alignmentFormat | extraFormat,
                                enabled ? scheme->clrButtonText : scheme->clrGrayText, glow && scheme->bDark);
}

// A shadow row with a highlight row below it looks engraved; the other rows are left as they were.
void CThemeStaticDiv::Draw(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  DrawSolidLine(dc, client.left - 1, client.top, client.right, client.top,
                theThemeManager.GetSysColor(COLOR_BTNSHADOW, -1));
  DrawSolidLine(dc, client.left - 1, client.top + 1, client.right, client.top + 1,
                theThemeManager.GetSysColor(COLOR_BTNHIGHLIGHT, -1));
}
