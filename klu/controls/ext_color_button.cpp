// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/ext_color_button.h"

#include <cwchar>

#include "klu/controls/color_buttons.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_edit.h"
#include "klu/editor/color_picker.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/image_drawing.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

// Draws a two-part colour button and turns mouse releases into a colour choice or a switch of
// picking mode. WindowProc records at the press which part was hit, and DrawItem uses that to sink
// the right half. ReleasedAt then acts on the release point and posts the outcome to the notify
// window or the parent. The picking flag outlives the click and keeps the picker half sunken until
// a further click or ResetPressed clears it. The icon list depends on the scheme's face colour and
// is rebuilt whenever the scheme or the theme setting changes.
IMPLEMENT_DYNCREATE(CExtColorButton, CButton)

namespace {

constexpr UINT kPickerBitmap = 4031;
constexpr int kIconWidth = 11;
constexpr COLORREF kIconMask = RGB(0, 255, 0);
constexpr UINT kTipDelayMs = 500;
// A disabled swatch shows this share of its colour over the face.
constexpr double kDisabledShare = 0.3;
constexpr int kPickingLift = 40;

}  // namespace

CExtColorButton::CExtColorButton() { BuildIcons(); }

CExtColorButton::~CExtColorButton() {
  tooltip.DestroyWindow();
  if (icons) ImageList_Destroy(icons);
}

// Replaces the list as a whole, since its grey copy is made for one face colour. Image 0 is the
// normal icon and image 1 the grey one, the order DrawItem relies on.
void CExtColorButton::BuildIcons() {
  if (icons) ImageList_Destroy(icons);
  icons = LoadImageListWithGreyCopy(AfxGetResourceHandle(), kPickerBitmap, kIconWidth, kIconMask,
                                    theThemeManager.GetColorScheme(themeColours)->clrFace, nullptr);
}

CString CExtColorButton::TipText() const { return ColorTipText(colour, -1); }

void CExtColorButton::SetColor(COLORREF value) {
  colour = value;
  // The tooltip has no window before the first DrawItem. A colour set earlier is only stored, and
  // DrawItem takes the text from it when it creates the tooltip.
  if (tooltip.m_hWnd) tooltip.UpdateTipText(TipText().GetString(), this);
  Repaint();
}

void CExtColorButton::SetThemeColors(BOOL on) {
  themeColours = on;
  BuildIcons();
}

void CExtColorButton::SetPressed() {
  picking = TRUE;
  Repaint();
}

void CExtColorButton::ResetPressed() {
  picking = FALSE;
  Repaint();
}

BOOL CExtColorButton::InPickerPart(POINT point) const {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int h = client.bottom - client.top;
  // The comparisons are strict: in a button 100 wide and 20 high the picker part is x 81 to 99 and
  // y 1 to 19. Its first column, 81, is the divider that DrawItem computes as right - h + 1.
  return client.right - h < point.x && point.x < client.right && client.top < point.y && point.y < client.bottom;
}

// Posting instead of sending lets the button finish its own mouse handling before the receiver
// reacts.
void CExtColorButton::Post(UINT message) {
  ::PostMessageW(notifyWindow ? notifyWindow : ::GetParent(m_hWnd), message,
                 static_cast<WPARAM>(::GetDlgCtrlID(m_hWnd)), 0);
}

void CExtColorButton::Repaint() {
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CExtColorButton::DrawEdges(HDC dc, const RECT& c, int b, bool swatchSunken, bool pickerSunken, COLORREF light,
                                COLORREF dark) {
  // A sunken half is the raised one with its light and dark edges exchanged. The swatch ends at
  // column b and the picker begins at b + 1, so each half gets a full frame of its own.
  const COLORREF swatchLight = swatchSunken ? dark : light, swatchDark = swatchSunken ? light : dark;
  DrawSolidLine(dc, c.left, c.top, c.left, c.bottom, swatchLight);
  DrawSolidLine(dc, c.left, c.top, b, c.top, swatchLight);
  DrawSolidLine(dc, c.left, c.bottom - 1, b, c.bottom - 1, swatchDark);
  DrawSolidLine(dc, b, c.top, b, c.bottom, swatchDark);
  const COLORREF pickerLight = pickerSunken ? dark : light, pickerDark = pickerSunken ? light : dark;
  DrawSolidLine(dc, b + 1, c.top, b + 1, c.bottom, pickerLight);
  DrawSolidLine(dc, b + 1, c.top, c.right, c.top, pickerLight);
  DrawSolidLine(dc, b + 1, c.bottom - 1, c.right, c.bottom - 1, pickerDark);
  DrawSolidLine(dc, c.right - 1, c.top, c.right - 1, c.bottom, pickerDark);
}

void CExtColorButton::DrawItem(LPDRAWITEMSTRUCT item) {
  // Created on the first paint, when the button is certain to have a window; later paints find it
  // and skip this.
  if (!tooltip.m_hWnd && tooltip.Create(this, TTS_ALWAYSTIP)) {
    tooltip.AddTool(this, TipText().GetString());
    tooltip.SetDelayTime(kTipDelayMs);
    tooltip.Activate(TRUE);
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(item->hDC, client);
  const HDC dc = buffer.dc();
  PaintParentBackground(m_hWnd, dc);
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(themeColours);
  const COLORREF border = theThemeManager.GetBorderColor(m_hWnd, themeColours);
  const bool disabled = (item->itemState & ODS_DISABLED) != 0;
  const COLORREF swatch = disabled ? MixColors(colour, scheme.clrFace, kDisabledShare) : colour;
  const int h = client.bottom - client.top, b = client.right - h + 1;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  // pressOnPicker tells the halves apart while the button is held down; picking alone keeps the
  // picker half sunken after the release.
  const bool swatchSunken = selected && !pressOnPicker;
  const bool pickerSunken = (selected && pressOnPicker) || picking;
  // The platform draws no visual styles: the classic look always applies.
  GradientFillVFromColor(dc, client, scheme.clrFace, scheme.nFaceGradient);
  DrawEdges(dc, client, b, swatchSunken, pickerSunken, scheme.clrHighlight, border);
  if (picking) {
    FillSolidRect(dc, RECT{b + 2, client.top + 2, client.right, client.bottom},
                  OffsetColor(scheme.clrFace, kPickingLift));
  }
  // A pressed swatch moves one pixel right and down, as the icon below does for a pressed picker.
  const int s = swatchSunken ? 1 : 0;
  FillSolidRect(dc, RECT{client.left + 2 + s, client.top + 2 + s, b + s, client.bottom - 1 + s}, swatch);
  if (icons) {
    // Centres the icon in the picker square: for h = 21 the offset is (21 - 11) / 2 + 1 = 6, or 7
    // when sunken.
    const int g = (h - kIconWidth) / 2 + 1 + (pickerSunken ? 1 : 0);
    ImageList_Draw(icons, disabled ? 1 : 0, dc, b - 1 + g, client.top + g, ILD_NORMAL);
  }
}

BOOL CExtColorButton::PreTranslateMessage(MSG* msg) {
  if (const BOOL handled = CButton::PreTranslateMessage(msg)) return handled;
  if (tooltip.m_hWnd && msg->message >= WM_MOUSEMOVE && msg->message <= 0x20D) {
    tooltip.RelayEvent(msg);
    tooltip.Activate(TRUE);
  }
  // Relaying does not consume the message, so the button still receives it.
  return FALSE;
}

void CExtColorButton::ReleasedAt(POINT point) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // A release outside the button does nothing, so a press can be cancelled by dragging away.
  if (!::PtInRect(&client, point)) return;
  // The release point decides, not pressOnPicker: a press on the swatch that is released over the
  // picker part toggles picking.
  if (InPickerPart(point)) {
    picking = !picking;
    Post(picking ? WM_KLU_PICKSTARTED : WM_KLU_PICKENDED);
    Repaint();
    return;
  }
  COLORREF chosen = colour;
  // A cancelled picker leaves the colour as it was and posts nothing.
  if (!PickColor(m_hWnd, &chosen)) return;
  // The new colour is stored before the message goes out, so a receiver that calls GetColor gets
  // it.
  SetColor(chosen);
  Post(WM_KLU_COLORCHOSEN);
}

LRESULT CExtColorButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // While the mouse is captured, coordinates can be negative; the cast to short turns 0xFFFF into
  // -1 instead of 65535.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_LBUTTONDOWN:
      // Set before the base class handles the press, because the redraw for the pressed state
      // already reads it.
      pressOnPicker = InPickerPart(point);
      // Pressing the swatch ends picking mode first, and the receiver is told before any colour
      // can be chosen.
      if (picking && !pressOnPicker) {
        picking = FALSE;
        Post(WM_KLU_PICKENDED);
      }
      break;
    // The second press of a double click runs through the same code as a first one, so
    // pressOnPicker and picking stay current.
    case WM_LBUTTONDBLCLK: ::SendMessageW(m_hWnd, WM_LBUTTONDOWN, wParam, lParam); break;
    case WM_LBUTTONUP: {
      // The button's own release first, so that the picker opens with the mouse free.
      const LRESULT result = CButton::WindowProc(message, wParam, lParam);
      ReleasedAt(point);
      return result;
    }
    // DrawItem covers the whole client area, so erasing first would only cause flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_KLU_SCHEMECHANGED: BuildIcons(); return 0;
    default: break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

void DDX_ExtColorButton(CDataExchange* dx, CExtColorButton& button, COLORREF& value) {
  if (!button.m_hWnd) return;
  if (dx->m_bSaveAndValidate) {
    value = button.GetColor();
  } else {
    // SetColor also refreshes the tooltip and the picture, and posts no message, so loading a page
    // does not look like a user's choice.
    button.SetColor(value);
  }
}
