// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/anaglyph/composite_preview.h"

#include <cwchar>
#include <iterator>

#include "kba/kim_drawing.h"
#include "klu/utils/control_window.h"
#include "klu/wizards/panorama_wizard/info_box.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

// Shows either the composite picture or a line of text, depending on displayMode. WindowProc
// routes painting, scrolling and resizing, and the content size reported here gives the base class
// the extent to work with, which is zero while there is no composite. The window owns the
// composite and deletes it at the end.
CCompositePreview::~CCompositePreview() { KIMDeleteImageSafe(&composite); }

int CCompositePreview::ContentWidth() const { return composite ? compositeWidth : 0; }
int CCompositePreview::ContentHeight() const { return composite ? compositeHeight : 0; }

void CCompositePreview::SetMessage(const wchar_t* text) {
  std::wcsncpy(message, text ? text : L"", std::size(message) - 1);
  // The copy adds no terminator when the text fills all 255 places, so the last element is set
  // separately.
  message[std::size(message) - 1] = L'\0';
  // The text stays on show until displayMode is set back to the picture from outside.
  displayMode = kAnaglyphShowMessage;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CCompositePreview::Paint(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (displayMode & kAnaglyphShowMessage) {
    DrawCentredLine(dc, message, client);
    return;
  }
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
  if (!composite) return;
  const POINT corner = PictureCorner();
  RECT target{corner.x, corner.y, corner.x + DisplayedWidth(), corner.y + DisplayedHeight()};
  KIMStretchBlt(dc, &target, composite, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
}

LRESULT CCompositePreview::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // Paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      if (PaintControlMessage(m_hWnd, msg, wParam, [this](HDC dc) { Paint(dc); })) return 0;
      break;
    case WM_HSCROLL: OnScroll(SB_HORZ, LOWORD(wParam)); break;
    case WM_VSCROLL: OnScroll(SB_VERT, LOWORD(wParam)); break;
    case WM_LBUTTONDOWN: ::SetFocus(m_hWnd); break;
    case WM_SIZE: {
      // The base class handles the new size before OnSize runs, and returning here keeps it from
      // handling the message twice.
      const LRESULT handled = CWnd::WindowProc(msg, wParam, lParam);
      OnSize();
      return handled;
    }
    default: break;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}
