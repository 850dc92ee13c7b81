// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/multi_slider.h"

#include <cmath>
#include <cstdio>

#include "kba/kim.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"

namespace {

// Turns mouse input into three values by way of grab flags: a press sets them in HitTest, moves
// narrow them in ResolveOverlap, and Apply limits, stores and mirrors the result before redrawing.
// Positions are kept in value units, and Scale derives pixels from the current client width at
// each use. The middle thumb has no stored place; GammaPosition computes it from gamma and both
// outer values. Notify tells the parent from the rest timer, on release and after a double click.
constexpr UINT_PTR kRestTimerId = 1;
constexpr UINT kRestMs = 300;
constexpr double kPi = 3.14159265358979323846;

double Degrees(double radians) { return radians * 180.0 / kPi; }
double Radians(double degrees) { return degrees * kPi / 180.0; }

// Under mouse capture the column can lie left of the window, so the low word is read as signed:
// 0xFFFB is -5, not 65531.
int XOf(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }

void Triangle(HDC dc, int p, int dx, int dy, COLORREF fill) {
  const POINT corners[3] = {{p + 7 + dx, 1 + dy}, {p + 12 + dx, 6 + dy}, {p + 2 + dx, 6 + dy}};
  const HBRUSH brush = CreateSolidBrush(fill);
  const HGDIOBJ old = SelectObject(dc, brush);
  Polygon(dc, corners, 3);
  SelectObject(dc, old);
  DeleteObject(brush);
}

}  // namespace

int CMultiSlider::SetMinGap(int gap) {
  const int previous = minGap;
  minGap = gap;
  return previous;
}

void CMultiSlider::SetBuddies(CExtSliderSpin* blackEdit, CExtSliderSpin* gammaEdit, CWnd* whiteWnd) {
  blackBuddy = blackEdit;
  gammaBuddy = gammaEdit;
  whiteBuddy = whiteWnd;
}

void CMultiSlider::SetValues(int b, double g, int w) {
  black = b;
  gamma = g;
  white = w;
}

void CMultiSlider::GetValues(int* b, float* g, int* w) const {
  if (b) *b = static_cast<int>(black);
  if (g) *g = static_cast<float>(gamma);
  if (w) *w = static_cast<int>(white);
}

// Taking off 15 pixels leaves room for a thumb at the right end. A client 270 wide with range 0 to
// 255 gives 255 / 255 = 1 pixel per unit, with thumb tips from 7 to 262.
double CMultiSlider::Scale() const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  // An empty range (the state after construction) draws every value at the left end.
  return rangeMax == rangeMin ? 0.0 : static_cast<double>(client.right - 15) / (rangeMax - rangeMin);
}

int CMultiSlider::ValueToPixel(double value) const { return static_cast<int>(value * Scale()); }

// The result is in value units, not pixels, and falls as gamma rises. Gamma 1.0 is an angle of 45
// degrees: (45 - 6.011) / 0.307 = 127, so t = 128 / 255, which is 128 between black 0 and white
// 255.
double CMultiSlider::GammaPosition(double g, double b, double w) const {
  const double t = (255 - (Degrees(std::atan(g)) - 6.011) / 0.307) / 255;
  return b + (w - b) * t;
}

// At black the angle is 84.279 degrees and gamma about 9.98; at white it is 5.994 degrees and
// about 0.105. The fixed 9.99 and 0.1 therefore carry the curve on past its ends. Equal outer
// values would divide by zero, hence the 1.0.
double CMultiSlider::GammaFromPosition(double v) const {
  if (v < black) return 9.99;
  if (v > white) return 0.1;
  if (white == black) return 1.0;
  return std::tan(Radians((255 - (v - black) * 255 / (white - black)) * 0.307 + 5.994));
}

// All three values must lie within the range, gamma included, even those whose flag is off. The
// order check compares against the stored opposite thumb, not the other argument. FALSE means
// nothing changed; on success the linked edits are still not written.
BOOL CMultiSlider::SetThumbs(int b, double g, int w, BOOL setBlack, BOOL setGamma, BOOL setWhite, BOOL keepOrder) {
  const auto outside = [this](double v) { return v < rangeMin || v > rangeMax; };
  if (outside(b) || outside(g) || outside(w)) return FALSE;
  if (keepOrder && ((setBlack && b > white) || (setWhite && black > w))) return FALSE;
  Apply(b, g, w, setBlack, setGamma, setWhite, FALSE, keepOrder);
  return TRUE;
}

void CMultiSlider::Apply(double b, double g, double w, BOOL setBlack, BOOL setGamma, BOOL setWhite,
                         BOOL updateBuddies, BOOL keepOrder) {
  if (!setBlack && !setGamma && !setWhite) return;
  if (setBlack) {
    black = b;
    if (black < rangeMin) black = rangeMin;
    // With white 255 and a gap of 10, a black of 250 is pulled back to 245. Coming after the lower
    // limit, the gap wins where both cannot hold.
    if (keepOrder && black > white - minGap) black = white - minGap;
    if (updateBuddies && blackBuddy) blackBuddy->SetValue(static_cast<float>(black));
  }
  if (setGamma) {
    gamma = g;
    if (keepOrder) {
      const double v = GammaPosition(gamma, black, white);
      if (v < black) gamma = 9.99;
      if (v > white) gamma = 0.1;
    }
    if (updateBuddies && gammaBuddy && white != black) gammaBuddy->SetValue(static_cast<float>(gamma));
  }
  if (setWhite) {
    white = w;
    if (keepOrder && white < black + minGap) white = black + minGap;
    if (white > rangeMax) white = rangeMax;
    if (updateBuddies && whiteBuddy && whiteBuddy->m_hWnd) {
      wchar_t text[16];
      std::swprintf(text, 16, L"%d", static_cast<int>(white));
      ::SetWindowTextW(whiteBuddy->m_hWnd, text);
    }
  }
  if (m_hWnd) {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
  }
}

// A child is placed in parent coordinates, so the screen rectangle is mapped first. Moving left by
// 6 and adding 12 to the width widens the control by 6 pixels on both sides.
void CMultiSlider::PreSubclassWindow() {
  RECT r{};
  ::GetWindowRect(m_hWnd, &r);
  ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&r), 2);
  ::SetWindowPos(m_hWnd, nullptr, r.left - 6, r.top, r.right - r.left + 12, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowLongW(m_hWnd, GWL_STYLE, ::GetWindowLongW(m_hWnd, GWL_STYLE) & ~0x0007);
  CWnd::PreSubclassWindow();
}

// Flags are only set here, never cleared, so overlapping thumbs can be grabbed together until a
// move decides. The open interval makes a thumb at pixel 0 answer to columns 2 to 12.
void CMultiSlider::HitTest(int x) {
  auto hit = [x](int p) { return p + 1 < x && x < p + 13; };
  if (hit(ValueToPixel(black))) blackGrabbed = TRUE;
  if (nThumbs == 3 && hit(ValueToPixel(GammaPosition(gamma, black, white)))) gammaGrabbed = TRUE;
  if (hit(ValueToPixel(white))) whiteGrabbed = TRUE;
}

// The side of the tip the mouse moves to decides which overlapping thumb stays grabbed. With white
// at pixel 255 and gamma at 250, column 258 is left of white's tip at 262, so gamma is kept.
// Exactly on the tip nothing is dropped and the next move decides.
void CMultiSlider::ResolveOverlap(int x) {
  const int blackCentre = ValueToPixel(black) + 7, whiteCentre = ValueToPixel(white) + 7;
  if (blackGrabbed && gammaGrabbed && whiteGrabbed) {
    if (x < blackCentre) gammaGrabbed = whiteGrabbed = FALSE;
    if (x > blackCentre) blackGrabbed = gammaGrabbed = FALSE;
  } else if (gammaGrabbed && whiteGrabbed) {
    if (x < whiteCentre) whiteGrabbed = FALSE;
    if (x > whiteCentre) gammaGrabbed = FALSE;
  } else if (blackGrabbed && gammaGrabbed) {
    if (x < blackCentre) gammaGrabbed = FALSE;
    if (x > blackCentre) blackGrabbed = FALSE;
  }
}

void CMultiSlider::Notify() {
  if (const HWND parent = ::GetParent(m_hWnd)) {
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), EN_CHANGE), reinterpret_cast<LPARAM>(m_hWnd));
  }
}

void CMultiSlider::OnMouseMove(int x) {
  if (!IsDragging()) return;
  ResolveOverlap(x);
  const double scale = Scale();
  const double v = scale == 0 ? 0 : (x - 7) / scale;
  Apply(v, GammaFromPosition(v), v, blackGrabbed, gammaGrabbed, whiteGrabbed, TRUE, TRUE);
  if (restTimer) ::KillTimer(m_hWnd, restTimer);
  restTimer = ::SetTimer(m_hWnd, kRestTimerId, kRestMs, nullptr);
  pending[0] = black;
  pending[1] = gamma;
  pending[2] = white;
}

void CMultiSlider::OnButtonUp() {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (IsDragging()) {
    if (restTimer) ::KillTimer(m_hWnd, restTimer);
    // The grab flags are cleared only after this call, so IsDragging still returns TRUE while the
    // parent handles the message.
    Notify();
  }
  blackGrabbed = gammaGrabbed = whiteGrabbed = FALSE;
}

void CMultiSlider::OnDoubleClick(int x) {
  // Windows sends the double click in place of the second button-down, so the thumb has to be
  // found again here.
  HitTest(x);
  if (!IsDragging()) return;
  if (blackGrabbed) black = 0;
  if (gammaGrabbed) gamma = 1.0;
  if (whiteGrabbed) white = 255;
  Apply(black, gamma, white, blackGrabbed, gammaGrabbed, whiteGrabbed, TRUE, TRUE);
  if (restTimer) ::KillTimer(m_hWnd, restTimer);
  Notify();
  blackGrabbed = gammaGrabbed = whiteGrabbed = FALSE;
}

void CMultiSlider::DrawThumbs(HDC dc, HPEN pen, int dx, int dy) {
  const HGDIOBJ old = SelectObject(dc, pen);
  Triangle(dc, ValueToPixel(white), dx, dy, GetSysColor(COLOR_BTNFACE));
  if (nThumbs == 3) Triangle(dc, ValueToPixel(GammaPosition(gamma, black, white)), dx, dy, RGB(128, 128, 128));
  Triangle(dc, ValueToPixel(black), dx, dy, RGB(0, 0, 0));
  SelectObject(dc, old);
}

void CMultiSlider::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const HIMAGE buffer = KIMCreateImage(client.right, client.bottom, 24);
  if (!buffer) return;
  const HDC dc = CreateCompatibleDC(target);
  const HGDIOBJ oldBitmap = SelectObject(dc, KIMGetBitmap(buffer));
  FillSolidRect(dc, RECT{0, 0, client.right + 1, client.bottom + 1}, GetSysColor(COLOR_BTNFACE));
  if (bBaseline) {
    const HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, client.left + 7, client.top, nullptr);
    LineTo(dc, client.right - 7, client.top);
    SelectObject(dc, old);
  }
  if (::IsWindowEnabled(m_hWnd)) {
    DrawThumbs(dc, static_cast<HPEN>(GetStockObject(BLACK_PEN)), 0, 0);
  } else {
    const HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    const HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    DrawThumbs(dc, light, 2, 1);
    DrawThumbs(dc, shadow, 0, 0);
    DeleteObject(light);
    DeleteObject(shadow);
  }
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  KIMDeleteImage(buffer);
}

LRESULT CMultiSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      const HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wParam)); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_LBUTTONDOWN:
      ::SetCapture(m_hWnd);
      HitTest(XOf(lParam));
      break;
    case WM_MOUSEMOVE: OnMouseMove(XOf(lParam)); break;
    case WM_LBUTTONUP: OnButtonUp(); break;
    case WM_LBUTTONDBLCLK: OnDoubleClick(XOf(lParam)); break;
    case WM_TIMER:
      if (wParam == restTimer && restTimer) {
        // The timer is not stopped when it fires and returns every 300 ms; comparing with the last
        // announced values keeps a resting mouse from repeating the message.
        if (pending[0] != announced[0] || pending[1] != announced[1] || pending[2] != announced[2]) {
          std::copy(std::begin(pending), std::end(pending), announced);
          Notify();
        }
        return 0;
      }
      break;
    case WM_DESTROY: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (restTimer) ::KillTimer(m_hWnd, restTimer);
      restTimer = 0;
      return result;
    }
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
