// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/values/angle_ctrl.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "kba/kim_fills.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/window_placement.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/dialog.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Shows an angle on a dial and in a numeric field, both children of a host window that takes over
// a dialog placeholder's place and id. Mouse input becomes degrees in SetFromPoint and goes
// through SetAngle, which redraws the dial and passes the angle to the host for the field and the
// dialog. A value that arrives through the host's ShowInControl is only stored and drawn. Degrees
// start at the left of the centre and grow clockwise, shifted by zeroOffset; SetFromPoint and
// DrawDial must agree on this. CreateFromPlaceholder has to run first, as it makes and links the
// windows.
constexpr wchar_t kClassName[] = L"KLU_WND_EXTANGLECTRL";
constexpr UINT kDialId = 1001;
constexpr int kScale = 4;
constexpr double kPi = 3.141592654;
constexpr WORD kShrinkResampling = 3;

// A disc as the union of one rectangle per row (regions are rectangles here).
HRGN CreateDiscRegion(int left, int top, int right, int bottom) {
  // Starts empty and grows by one rectangle per row; the caller deletes the result. The radius
  // comes from the width alone, so the rectangle has to be square to give a round disc.
  const HRGN disc = CreateRectRgn(0, 0, 0, 0);
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0, r = (right - left) / 2.0;
  for (int y = top; y < bottom; ++y) {
    // A row is measured at its middle. In a 4 by 4 square the radius is 2: row 0 has dy = -1.5 and
    // half = 1.32, so it covers x from 1 to 3; row 1 has half = 1.94 and covers 0 to 4.
    const double dy = y + 0.5 - cy;
    if (std::fabs(dy) >= r) continue;
    const double half = std::sqrt(r * r - dy * dy);
    const HRGN row =
        CreateRectRgn(static_cast<int>(std::lround(cx - half)), y, static_cast<int>(std::lround(cx + half)), y + 1);
    CombineRgn(disc, disc, row, RGN_OR);
    DeleteObject(row);
  }
  return disc;
}

void FillDisc(HDC dc, const RECT& all, const RECT& disc, COLORREF colour, int amount) {
  const HRGN region = CreateDiscRegion(disc.left, disc.top, disc.right, disc.bottom);
  SelectClipRgn(dc, region);
  // The gradient runs over the whole area and the clip cuts the disc out of it, so discs of
  // different sizes share one range of shades.
  GradientFillVFromColor(dc, all, colour, amount);
  // A null region removes all clipping from the DC, including any the caller had set.
  SelectClipRgn(dc, nullptr);
  DeleteObject(region);
}

}  // namespace

// ---- CExtAngleParent ----

HWND CExtAngleParent::ControlWindow() const { return angle ? angle->m_hWnd : nullptr; }

// Stores the value directly and not through SetAngle, which would call SyncBuddy and NotifyChange
// on this same host again.
void CExtAngleParent::ShowInControl(float value) {
  if (!angle) return;
  angle->value = value;
  angle->RedrawNow();
}

void CExtAngleParent::EnableParts(BOOL enable) {
  if (angle) ::EnableWindow(angle->m_hWnd, enable);
  // Enabling the dial reaches the field through WM_ENABLE only when the dial's state changes, so
  // the field is also set here.
  if (buddy) buddy->Enable(enable);
}

// ---- CExtAngleCtrl ----

CExtAngleCtrl::~CExtAngleCtrl() {
  // The pointer is cleared before the field is destroyed, so a message handled by the dial
  // meanwhile finds no field.
  delete std::exchange(edit, nullptr);
  DestroyWindow();
}

BOOL CExtAngleCtrl::CreateFromPlaceholder(UINT id, CWnd* owner, float angle, int offset, int creationFlags) {
  const HWND placeholder = owner ? ::GetDlgItem(owner->m_hWnd, static_cast<int>(id)) : nullptr;
  if (!placeholder) return FALSE;
  dialog = owner;
  ctrlId = static_cast<int>(id);
  flags = creationFlags;
  value = angle;
  zeroOffset = offset;
  halfCircle = (flags & kHalfCircle) ? 1 : 0;
  oneDecimal = (flags & kOneDecimal) ? 1 : 0;
  RECT client{};
  ::GetClientRect(placeholder, &client);
  const int w = client.right, h = client.bottom;
  ::ShowWindow(placeholder, SW_HIDE);
  RECT units{0, 0, 12, 12};
  // Height of the field: 12 vertical dialog units in pixels. MapDialogRect works only on a real
  // dialog; for another owner the theme's dialog font gives the measure.
  const int s = ::MapDialogRect(owner->m_hWnd, &units)
                    ? units.bottom
                    : DialogUnitsToPixels(theThemeManager.GetDialogFont(), SIZE{12, 12}).cy;
  RECT place{};
  ::GetWindowRect(placeholder, &place);
  ::MapWindowPoints(nullptr, owner->m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  if (!parent.CreateEx(0, nullptr, L"ExtSliderParent", WS_CHILD | WS_VISIBLE, place.left, place.top,
                       place.right - place.left, place.bottom - place.top, owner->m_hWnd,
                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)))) {
    return FALSE;
  }
  if (!RegisterControlClass(kClassName, CS_SAVEBITS)) return FALSE;
  ::DestroyWindow(placeholder);
  // The dial takes what the field leaves: with h = 100 and s = 20 it is 80 high and the field
  // starts at y = 80.
  if (!CreateEx(0, kClassName, L"ExtAngleCtrl", WS_CHILD | WS_VISIBLE, 0, 0, w, h - s, parent.m_hWnd,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kDialId)))) {
    return FALSE;
  }
  centreX = static_cast<int>(std::floor(w / 2.0 + 0.5));
  centreY = static_cast<int>(std::floor((h - s) / 2.0 + 0.5));
  // A dial 60 wide and 80 high has its centre at (30, 40) and a radius of 30 - 5 = 25; the 5
  // pixels keep the circle off the edge.
  radius = std::min(centreX, centreY) - 5;
  edit = new CExtSliderSpin;
  // Made without WS_VISIBLE and shown once font, range, format and value are set.
  if (!edit->CreateEx(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD, 0, h - s, w, s, parent.m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kValueEditId)))) {
    return FALSE;
  }
  edit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetDialogFont()), FALSE);
  edit->SetRangeEx(0, halfCircle ? 180.0f : 360.0f, 1, 0, FALSE);
  edit->SetFormat(oneDecimal ? L"%3.1f \u00b0" : L"%3.0f \u00b0");
  edit->SetValue(value);
  edit->ShowWindow(SW_SHOW);
  // Linked last: until now ShowInControl and EnableParts find null pointers and do nothing, so
  // setting up the field does not act on the dial.
  parent.angle = this;
  parent.buddy = edit;
  return TRUE;
}

void CExtAngleCtrl::RedrawNow() {
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Takes the angle as it is, without wrapping or limiting it.
void CExtAngleCtrl::SetAngle(float angle) {
  value = angle;
  RedrawNow();
  parent.SyncBuddy(angle);
  parent.NotifyChange(angle);
  // Paint messages wait behind other input, so the field is drawn at once to keep up with a drag.
  if (edit && edit->m_hWnd) ::RedrawWindow(edit->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CExtAngleCtrl::SetFromPoint(POINT point) {
  // Left of the centre is 0, above it 90, right 180. With zeroOffset 90 a point above gives 0, and
  // a point to the left gives -90, which becomes 270.
  float angle = static_cast<float>(std::atan2(static_cast<double>(centreY - point.y),
                                              static_cast<double>(centreX - point.x)) *
                                   180.0 / kPi) -
                static_cast<float>(zeroOffset);
  if (angle < 0) angle += 360;
  // Both ends of a diameter mean the same angle, so 270 becomes 90; exactly 180 stays 180.
  if (halfCircle && angle > 180) angle -= 180;
  SetAngle(angle);
}

// The dial at four times its size, on the background already in the DC.
void CExtAngleCtrl::DrawDial(HDC dc, int w, int h) const {
  const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
  const int amount = enabled ? 35 : 15;
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const double a = (zeroOffset + value) * kPi / 180;
  // The reverse of SetFromPoint. With radius 25, zeroOffset 90 and value 0 this gives dx = 0 and
  // dy = 25, and the tip, at centre minus offset, points straight up.
  const int dx = static_cast<int>(std::lround(std::cos(a) * radius));
  const int dy = static_cast<int>(std::lround(std::sin(a) * radius));
  const int cx = centreX * kScale, cy = centreY * kScale, r = radius * kScale;
  const RECT all{0, 0, w * kScale, h * kScale};
  FillDisc(dc, all, RECT{cx - r, cy - r, cx + r, cy + r}, face, amount);
  // The inner disc is 3 final pixels smaller all round and shaded the opposite way, which leaves a
  // rim.
  FillDisc(dc, all, RECT{cx - r + 3 * kScale, cy - r + 3 * kScale, cx + r - 3 * kScale, cy + r - 3 * kScale}, face,
           -amount);
  // One pixel wide after the image is shrunk by kScale.
  const HPEN pen = CreatePen(PS_SOLID, kScale, shadow);
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, cx - r, cy - r, cx + r, cy + r);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  const COLORREF pointer = enabled ? RGB(255, 0, 0) : shadow;
  const POINT from = halfCircle ? POINT{(centreX + dx) * kScale, (centreY + dy) * kScale} : POINT{cx, cy};
  DrawLine(dc, from.x, from.y, (centreX - dx) * kScale, (centreY - dy) * kScale, PS_SOLID, kScale, pointer);
}

void CExtAngleCtrl::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int w = client.right, h = client.bottom;
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  if (dialog) DrawParentBackground(m_hWnd, dialog->m_hWnd, dc);
  const HIMAGE large = w > 0 && h > 0 ? KIMCreateImage(w * kScale, h * kScale, 24) : 0;
  // On failure or an empty window the buffer holds just the dialog's background.
  if (!large) return;
  const HDC largeDc = CreateCompatibleDC(dc);
  const HGDIOBJ old = SelectObject(largeDc, KIMGetBitmap(large));
  SetStretchBltMode(largeDc, COLORONCOLOR);
  // The background is enlarged too, so that shrinking blends the dial's edges with it.
  StretchBlt(largeDc, 0, 0, w * kScale, h * kScale, dc, 0, 0, w, h, SRCCOPY);
  DrawDial(largeDc, w, h);
  // The bitmap must leave the DC before the image is used further and deleted.
  SelectObject(largeDc, old);
  DeleteDC(largeDc);
  const HIMAGE small = KIMNewSizeImageEx(large, w, h, kShrinkResampling, nullptr);
  KIMDeleteImage(large);
  if (!small) return;
  RECT place = client;
  KIMBitBlt(dc, &place, small, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
  KIMDeleteImage(small);
}

LRESULT CExtAngleCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  // The casts keep the sign: during a captured drag, x can be 0xFFFB, which means -5.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_ERASEBKGND: return 0;
    case WM_SETFOCUS: PassFocusToBuddy(edit, reinterpret_cast<HWND>(wParam)); return 0;
    case WM_ENABLE:
      RedrawNow();
      if (edit) edit->Enable(static_cast<BOOL>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      if (::IsWindowEnabled(m_hWnd)) {
        ::SetCapture(m_hWnd);
        dragging = 1;
        SetFromPoint(point);
      }
      break;
    case WM_MOUSEMOVE:
      if (dragging) SetFromPoint(point);
      break;
    case WM_LBUTTONUP:
      if (dragging) {
        ::ReleaseCapture();
        SetFromPoint(point);
        dragging = 0;
      }
      break;
    // Change notices go through the host, so a request to flush them is passed on to it.
    case WM_EXT_FLUSHCHANGE: return ::SendMessageW(parent.m_hWnd, WM_EXT_FLUSHCHANGE, wParam, lParam);
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void DDX_ExtAngleCtrl(CDataExchange* pDX, CExtAngleCtrl& control, int& value) {
  if (!::IsWindow(control.m_hWnd)) return;
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int>(control.GetAngle());
  } else {
    // Loading goes through SetAngle, so it also reaches NotifyChange.
    control.SetAngle(static_cast<float>(value));
  }
}
