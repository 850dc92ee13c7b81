// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/ext_div_static_ctrl.h"

#include <cwchar>

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/image_drawing.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Paints a static control in one of four looks: a caption with a line on both sides, a shaded
// caption band, a large header, or a vertical separator. WindowProc routes painting to Paint,
// which fills a memory buffer with the parent's background, reads the window text and hands both
// to the painter for the current style. The caption line and the separator take their colours from
// the scheme selected by themed, while the band uses the system colours directly and the header a
// fixed scheme. PreSubclassWindow first strips the borders and style bits that the control does
// not want.
constexpr int kCaptionLeft = 17;
constexpr int kLineBeforeEnd = 13;
constexpr int kLineAfterGap = 21;
constexpr UINT kCaptionFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_LEFT;
constexpr DWORD kRemovedStyles = 0x1007;
constexpr int kBandShade = -30;
constexpr int kHeaderShade = 20;
constexpr int kHeaderScheme = 3;
constexpr int kHeaderFontHeight = -20;
constexpr COLORREF kHeaderText = 0xF5F5F5;

void DrawCaption(HDC dc, const RECT& client, const wchar_t* caption, HFONT font, COLORREF colour) {
  RECT area{kCaptionLeft, client.top, client.right, client.bottom};
  DrawTextInColour(dc, caption, area, font, kCaptionFormat, colour);
}

// Rounds half a pixel up: a length of 20 gives start + 10, and 21 gives start + 11.
int HalfWay(int start, int length) { return start + static_cast<int>(static_cast<float>(length) * 0.5f + 0.5f); }

}  // namespace

void CExtDivStaticCtrl::PreSubclassWindow() {
  // SWP_FRAMECHANGED makes Windows recompute the frame; without it the client area would keep the
  // size it had with the old edge.
  ModifyStyleEx(WS_EX_STATICEDGE, 0, SWP_FRAMECHANGED);
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  ModifyStyle(kRemovedStyles, 0, SWP_FRAMECHANGED);
  CWnd::PreSubclassWindow();
}

void CExtDivStaticCtrl::PaintCaptionLine(HDC dc, const RECT& client, const wchar_t* caption) const {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(themed);
  const HFONT font = theThemeManager.GetDialogFont();
  const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
  DrawCaption(dc, client, caption, font, enabled ? scheme->clrButtonText : scheme->clrGrayText);
  const int y = HalfWay(client.top, client.bottom - client.top);
  // The extent is measured with the font selected in the DC, so it must be the one the caption was
  // drawn with. The previous font goes back in afterwards.
  const HGDIOBJ old = ::SelectObject(dc, font);
  SIZE text{};
  ::GetTextExtentPoint32W(dc, caption, static_cast<int>(std::wcslen(caption)), &text);
  ::SelectObject(dc, old);
  // The short piece left of the caption ends at 13, four pixels before the text starts at 17.
  Draw3DFrameInclusive(dc, RECT{client.left, y, kLineBeforeEnd, y + 1}, scheme->clrShadow, scheme->clrHighlight);
  // The right piece starts four pixels after the text: a caption 100 wide occupies 17 to 117 and
  // the line begins at 121. When the caption leaves no room for it, the piece is dropped.
  if (text.cx + kLineAfterGap < client.right) {
    Draw3DFrameInclusive(dc, RECT{text.cx + kLineAfterGap, y, client.right, y + 1}, scheme->clrShadow,
                         scheme->clrHighlight);
  }
}

void CExtDivStaticCtrl::PaintCaptionBand(HDC dc, const RECT& client, const wchar_t* caption) const {
  GradientFillVFromColor(dc, client, ::GetSysColor(COLOR_BTNFACE), kBandShade);
  DrawFrameRect(dc, client, PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  // The two light lines lie just inside the frame, one pixel in from its top and bottom rows.
  DrawLine(dc, client.left + 1, client.top + 1, client.right - 1, client.top + 1, PS_SOLID, 1, light);
  DrawLine(dc, client.left + 1, client.bottom - 2, client.right - 1, client.bottom - 2, PS_SOLID, 1, light);
  // This font is created for each paint and must be deleted below, unlike the dialog font in
  // PaintCaptionLine, which is only borrowed from the theme manager.
  const HFONT font = theThemeManager.CreateShellFont(0, FALSE, FALSE, FALSE);
  DrawCaption(dc, client, caption, font, ::GetSysColor(COLOR_BTNTEXT));
  ::DeleteObject(font);
}

void CExtDivStaticCtrl::PaintLargeHeader(HDC dc, const RECT& client, const wchar_t* caption) const {
  const COLORREF face = theThemeManager.GetSysColor(COLOR_BTNFACE, kHeaderScheme);
  // The gradient runs from a lighter to a darker shade, equally far from the face colour on either
  // side.
  GradientFillV(dc, client, OffsetColor(face, kHeaderShade), OffsetColor(face, -kHeaderShade));
  // Taking 16 from the height centres the image vertically: a header 40 high puts it at 12.
  DrawStateStripImage(dc, client.right - 26, HalfWay(client.top, client.bottom - client.top - 16),
                      theThemeManager.GetMenuImage(0), 0, 0);
  const HFONT font = theThemeManager.CreateShellFont(kHeaderFontHeight, FALSE, FALSE, FALSE);
  RECT area{kCaptionLeft, client.top, client.right, client.bottom};
  DrawGlowText(dc, area, caption, font, kCaptionFormat, kHeaderText, RGB(0, 0, 0), 10, POINT{2, 2}, 1.5);
  ::DeleteObject(font);
  // Drawn last, so that the frame stays on top of the gradient and the text.
  DrawFrameRect(dc, client, PS_SOLID, 1, face);
}

void CExtDivStaticCtrl::PaintSeparator(HDC dc, const RECT& client) const {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(themed);
  // A dark column with a light one beside it reads as an engraved vertical groove; the caption is
  // not shown in this look.
  DrawSolidLine(dc, client.left, client.top, client.left, client.bottom + 1, scheme->clrShadow);
  DrawSolidLine(dc, client.left + 1, client.top, client.left + 1, client.bottom + 1, scheme->clrHighlight);
}

void CExtDivStaticCtrl::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  // The caption line and the separator leave most of the area untouched, so the parent's
  // background has to be in the buffer before them. An unknown style shows nothing else.
  PaintParentBackground(m_hWnd, dc);
  CString caption;
  GetWindowText(caption);
  switch (style) {
    case kCaptionLine: PaintCaptionLine(dc, client, caption.GetString()); break;
    case kCaptionBand: PaintCaptionBand(dc, client, caption.GetString()); break;
    case kLargeHeader: PaintLargeHeader(dc, client, caption.GetString()); break;
    case kSeparator: PaintSeparator(dc, client); break;
    default: break;
  }
}

LRESULT CExtDivStaticCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Painting messages end here with 0; the rest go on to the switch.
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  switch (message) {
    // Paint fills the whole client area, so a separate erase would only flicker.
    case WM_ERASEBKGND: return TRUE;
    // The caption line is grey when disabled, so a change of state needs a repaint, done at once
    // after the base class has handled the message.
    case WM_ENABLE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      return result;
    }
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
