// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_header_ctrl.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/text.h"
#include "platform/ui/header.h"
#include "platform/ui/user.h"

namespace {

constexpr int kTextInset = 5;
constexpr int kTextLength = 260;
// The sort arrow sits in this strip below the item's top; a low header takes a smaller one.
constexpr int kArrowStrip = 5;
constexpr int kLowHeader = 18;
constexpr int kSmallArrow = 10, kArrow = 12;

}  // namespace

void CThemeHeaderCtrl::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  DrawGlossyGradient(dc, client, scheme->clrFace);
  const int count = static_cast<int>(::SendMessageW(m_hWnd, HDM_GETITEMCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    wchar_t text[kTextLength]{};
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_ORDER;
    item.pszText = text;
    item.cchTextMax = kTextLength - 1;
    ::SendMessageW(m_hWnd, HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    RECT box{};
    ::SendMessageW(m_hWnd, HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&box));
    DrawSolidLine(dc, box.right - 1, box.top, box.right - 1, box.bottom, scheme->clrShadow);
    RECT label{box.left + kTextInset, box.top, box.right - kTextInset, box.bottom};
    DrawTextInColour(dc, text, label, theThemeManager.GetMessageFont(), DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER,
                     scheme->clrButtonText);
    if (item.fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
      const int height = client.bottom - client.top < kLowHeader ? kSmallArrow : kArrow;
      DrawMarlettGlyph(dc, RECT{box.left, box.top, box.right, box.top + kArrowStrip},
                       (item.fmt & HDF_SORTUP) ? L't' : L'u', height, scheme->clrButtonText, FALSE);
    }
  }
  DrawSolidLine(dc, client.left, client.bottom - 1, client.right, client.bottom - 1, scheme->clrShadow);
}

LRESULT CThemeHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  if (message == WM_ERASEBKGND) return 1;
  return CHeaderCtrl::WindowProc(message, wParam, lParam);
}
