// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_slider.h"

#include <algorithm>
#include <cmath>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_pressable.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/edit.h"
#include "platform/ui/user.h"
#include "platform/win/debug_output.h"

namespace {

constexpr wchar_t kClassName[] = L"KLUThemeSlider";
constexpr UINT kSpinId = 1001;
constexpr UINT_PTR kDelayTimer = 1;
constexpr int kSpinHeightUnits = 10;
constexpr int kNarrowUnits = 33, kWideUnits = 45, kSpinUnits = 39;
constexpr int kBarInset = 2;
constexpr int kThumbNormal = 1, kThumbDisabled = 5;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

CThemeSlider::CThemeSlider() { RegisterThemedControlClass(kClassName); }

CThemeSlider::~CThemeSlider() {
  DestroyWindow();
  delete spin;
}

BOOL CThemeSlider::Create(CWnd* parent, const RECT* rect, UINT id, float low, float high, float by,
                          const CString& format, UINT flags) {
  if (!CreateEx(0, kClassName, L"", WS_CHILD | WS_CLIPCHILDREN, rect->left, rect->top, Width(*rect), Height(*rect),
                parent ? parent->GetSafeHwnd() : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)))) {
    return FALSE;
  }
  minimum = low;
  maximum = high;
  step = by;
  // The track takes the whole client area (the creation rectangle at the origin).
  ::GetClientRect(m_hWnd, &track);
  if (!(flags & kWithSpin)) return TRUE;
  const int units = (flags & kNarrowSpin) ? kNarrowUnits : (flags & kWideSpin) ? kWideUnits : kSpinUnits;
  spinWidth = DialogUnitsToPixels(theThemeManager.GetDialogFont(), SIZE{units, kSpinHeightUnits}).cx;
  LayOut();
  delete spin;  // of an earlier window of this slider
  spin = new CThemeSpin;
  spin->useScheme = useScheme;
  if (!spin->Create(this, &spinRect, kSpinId, low, high, by, format)) return FALSE;
  spin->ShowWindow(SW_SHOWNA);
  return TRUE;
}

void CThemeSlider::LayOut() {
  ::GetClientRect(m_hWnd, &track);
  if (!spinWidth) return;
  spinRect = RECT{track.right - spinWidth, track.top, track.right, track.bottom};
  track.right = spinRect.left - gap;
}

RECT CThemeSlider::ThumbRect() const {
  const SIZE thumb = theThemeManager.GetSliderThumbSize(useScheme);
  const float span = maximum - minimum;
  const float share = span != 0 ? (value - minimum) / span : 0.0f;
  const int left = track.left + static_cast<int>(share * static_cast<float>(Width(track) - thumb.cx) + 0.5f);
  const int top = track.top + static_cast<int>((Height(track) - thumb.cy) * 0.5 + 0.5);
  return RECT{left, top, left + thumb.cx, top + thumb.cy};
}

RECT CThemeSlider::BarRect() const {
  const int top = track.top + static_cast<int>((Height(track) - barHeight) * 0.5 + 0.5);
  return RECT{track.left + kBarInset, top, track.right - kBarInset, top + barHeight};
}

void CThemeSlider::PaintGradients(HDC dc, const RECT& bar) {
  RECT inner = bar;
  ::InflateRect(&inner, -1, -1);
  const int width = Width(inner);
  const int lowerTop = (Height(inner) - 2) / 2 + inner.top + 1;
  const int count = std::min(stopCount, kMaxStops);
  const auto x = [&](int percent) { return inner.left + static_cast<int>(percent * width / 100.0 + 0.5); };
  for (int i = 1; i < count; ++i) {
    GradientFillH(
        dc,
        RECT{x(upperStops[i - 1].percent), inner.top, x(upperStops[i].percent), twoTracks ? lowerTop : inner.bottom},
        upperStops[i - 1].colour, upperStops[i].colour);
    if (!twoTracks) continue;
    GradientFillH(dc, RECT{x(lowerStops[i - 1].percent), lowerTop, x(lowerStops[i].percent), inner.bottom},
                  lowerStops[i - 1].colour, lowerStops[i].colour);
  }
}

void CThemeSlider::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  PaintParentBackground(m_hWnd, dc);
  const ColorScheme* scheme = theThemeManager.GetColorScheme(useScheme);
  const RECT bar = BarRect();
  FillRect3D(dc, bar, theThemeManager.GetBorderColor(m_hWnd, useScheme), scheme->clrHighlight, scheme->clrFace);
  const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
  if (enabled && stopCount >= 2) PaintGradients(dc, bar);
  theThemeManager.DrawTrackbarThumb(dc, m_hWnd, ThumbRect(), enabled ? kThumbNormal : kThumbDisabled, useScheme);
}

void CThemeSlider::Repaint() {
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Whole steps, halves away from zero, then the range; a range without steps takes any value.
float CThemeSlider::Snapped(float wanted) const {
  const float stepped = step > 0 ? std::round(wanted / step) * step : wanted;
  return std::clamp(stepped, minimum, maximum);
}

void CThemeSlider::SetValue(float wanted, BOOL notify) {
  if (dragging) return;
  ApplyValue(wanted, notify != FALSE, true);
}

void CThemeSlider::ApplyValue(float wanted, bool notify, bool delayedReport) {
  value = Snapped(wanted);
  if (spin) spin->SetValue(value, FALSE, FALSE);
  if (notify) NotifyChange(delayedReport);
  Repaint();
}

void CThemeSlider::ValueFromPointer(int x, bool delayedReport) {
  const SIZE thumb = theThemeManager.GetSliderThumbSize(useScheme);
  const int room = Width(track) - thumb.cx;
  if (room <= 0) return;
  const float raw = static_cast<float>(x - static_cast<int>(thumb.cx * 0.5 + 0.5) - track.left) * (maximum - minimum) /
                        static_cast<float>(room) +
                    minimum;
  ApplyValue(Snapped(raw), true, delayedReport);
}

void CThemeSlider::SendChange() {
  ::SendMessageW(NotificationTarget(m_hWnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), EN_CHANGE),
                 reinterpret_cast<LPARAM>(m_hWnd));
}

void CThemeSlider::NotifyChange(bool delayedReport) {
  if (delayTimer) {
    ::KillTimer(m_hWnd, kDelayTimer);
    delayTimer = 0;
  }
  if (!delayed || !delayedReport) {
    SendChange();
    return;
  }
  delayTimer = ::SetTimer(m_hWnd, kDelayTimer, delay, nullptr);
  ::SendMessageW(NotificationTarget(m_hWnd), WM_KLU_CHANGESCHEDULED, static_cast<WPARAM>(::GetDlgCtrlID(m_hWnd)),
                 reinterpret_cast<LPARAM>(m_hWnd));
}

void CThemeSlider::MouseDown(POINT point) {
  dragging = 1;
  Repaint();
  ::SetCapture(m_hWnd);
  const RECT thumb = ThumbRect();
  if (::PtInRect(&thumb, point)) {
    tracking = 1;
  } else if (::PtInRect(&track, point)) {
    ValueFromPointer(point.x, false);
    tracking = 1;
  }
}

LRESULT CThemeSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: MouseDown(point); return 0;
    case WM_MOUSEMOVE:
      if (::GetCapture() == m_hWnd) {
        if (tracking && (point.x != lastPoint.x || point.y != lastPoint.y)) {
          lastPoint = point;
          ValueFromPointer(point.x, true);
        }
      } else if (!hover) {
        TRACKMOUSEEVENT request{sizeof request, TME_LEAVE, m_hWnd, HOVER_DEFAULT};
        ::TrackMouseEvent(&request);
        tracking = 1;
        hover = 1;
        Repaint();
      }
      return 0;
    case WM_LBUTTONUP:
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      dragging = 0;
      tracking = 0;
      Repaint();
      if (focusWindow) ::SetFocus(focusWindow);
      return 0;
    case WM_MOUSELEAVE:
      hover = 0;
      tracking = 0;
      Repaint();
      return 0;
    case WM_MOUSEWHEEL:
      ApplyValue(value + (static_cast<short>(HIWORD(wParam)) > 0 ? step : -step), true, true);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != kSpinId || HIWORD(wParam) != EN_CHANGE || !spin) break;
      {
        const float typed = spin->GetValueFromEdit();
        if (typed != value || std::isnan(typed) || std::isnan(value)) {
          value = typed;
          Repaint();
          NotifyChange(true);
        }
      }
      return 0;
    case WM_TIMER:
      if (wParam != kDelayTimer) break;
      ::KillTimer(m_hWnd, kDelayTimer);
      delayTimer = 0;
      SendChange();
      return 0;
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      LayOut();
      if (spin && spin->m_hWnd) {
        ::SetWindowPos(spin->m_hWnd, nullptr, spinRect.left, spinRect.top, 0, 0,
                       SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
      }
      return result;
    }
    case WM_KLU_DISPATCHCHANGES:
      if (delayTimer) {
        ::KillTimer(m_hWnd, kDelayTimer);
        delayTimer = 0;
        OutputDebugStringW(L"CThemeSlider::OnDispatchChanges sending change\n");
        SendChange();
      }
      return 0;
    case WM_ENABLE:
      if (GetSpinWindow()) ::EnableWindow(GetSpinWindow(), static_cast<BOOL>(wParam));
      Repaint();
      return 0;
    case WM_DESTROY:
      if (spin) spin->DestroyWindow();
      break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
