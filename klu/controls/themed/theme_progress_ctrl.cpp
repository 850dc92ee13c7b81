// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_progress_ctrl.h"

#include <algorithm>

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/user.h"

namespace {

constexpr int kBarGradient = 20;

}  // namespace

int CThemeProgressCtrl::FilledRight() const {
  int lower = 0, upper = 0;
  GetRange(lower, upper);
  const int position = GetPos();
  if (upper == lower || position == lower) return 0;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int room = client.right - client.left - 2;
  // The share of the range covered, measured from its lower end.
  const double share = static_cast<double>(position - lower) / static_cast<double>(upper - lower);
  return std::clamp(static_cast<int>(share * room + 0.5), 0, room);
}

void CThemeProgressCtrl::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(useScheme);
  FillRect3D(dc, client, scheme.clrShadow, scheme.clrHighlight, scheme.clrFace);
  const int filled = FilledRight();
  if (filled <= client.left + 1) return;
  GradientFillVFromColor(dc, RECT{client.left + 1, client.top + 1, filled, client.bottom - 1}, scheme.clrSelection,
                         kBarGradient);
}

LRESULT CThemeProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); return 0;
    default: return CProgressCtrl::WindowProc(message, wParam, lParam);
  }
}
