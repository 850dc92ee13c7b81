// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/panels/panel_tab_ctrl.h"

#include "kdrk/panels/raw_panel_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/draw.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace kdrk {
namespace {

constexpr wchar_t kClassName[] = L"KDA_WND_EXTPANELCTRL";

// The casts to short keep the sign: a point just left of the window has 0xFFFF in the low word and
// must become -1, not 65535.
POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

}  // namespace

BOOL CExtPanelTabCtrl::Create(CWnd* parent, const RECT& rect) {
  RegisterControlClass(kClassName, CS_BYTEALIGNWINDOW | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  return CreateEx(0, kClassName, L"RawPanelTabCtrl", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, nullptr);
}

void CExtPanelTabCtrl::AddTab(const wchar_t* tip, int icon, int filter) {
  PanelTabItem tab{};
  if (tip) wcsncpy(tab.tip, tip, 260);
  tab.icon = icon;
  tab.filter = filter;
  tabs_.push_back(tab);
  MakeToolTips();
}

void CExtPanelTabCtrl::SelectTab(int index) {
  // An index outside the tabs changes nothing. Choosing the current tab again still passes its
  // filter to the list.
  if (index < 0 || index >= GetTabCount()) return;
  selected_ = index;
  Repaint();
  if (list_) list_->SetTabFilter(tabs_[static_cast<size_t>(index)].filter);
}

// Tests cells of full height, also for unselected tabs, which are drawn two pixels lower. PtInRect
// leaves out the right edge, so x = kTabWidth belongs to tab 1 alone.
int CExtPanelTabCtrl::HitTest(POINT point) const {
  for (int i = 0; i < GetTabCount(); ++i) {
    const RECT hit{kTabWidth * i, 0, kTabWidth * (i + 1), kTabHeight};
    if (PtInRect(&hit, point)) return i;
  }
  return -1;
}

RECT CExtPanelTabCtrl::TabRect(int index) const {
  const int top = index == selected_ ? 0 : 2;
  // One pixel wider than the cell, so neighbours overlap and share a border line.
  return RECT{kTabWidth * index, top, kTabWidth * index + kTabWidth + 1, kTabHeight};
}

// Builds the tooltip window anew with all tabs each time, and does nothing while the control has
// no window. The tool ids run from 1, one above the tab's index.
void CExtPanelTabCtrl::MakeToolTips() {
  if (!m_hWnd) return;
  if (tooltip_.m_hWnd) tooltip_.DestroyWindow();
  if (!tooltip_.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX)) return;
  for (int i = 0; i < GetTabCount(); ++i) {
    const RECT hit{kTabWidth * i, 0, kTabWidth * (i + 1), kTabHeight};
    tooltip_.AddTool(this, tabs_[static_cast<size_t>(i)].tip, &hit, static_cast<UINT_PTR>(i + 1));
  }
}

void CExtPanelTabCtrl::Repaint() {
  // RDW_UPDATENOW paints before the call returns, so SelectTab shows the new tab before the list
  // starts to change.
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CExtPanelTabCtrl::PaintTab(HDC dc, int index) {
  const ColorScheme& s = *theThemeManager.GetColorScheme(TRUE);
  const bool selected = index == selected_, hot = index == hot_;
  const RECT r = TabRect(index);
  COLORREF colour = selected ? s.clrFace : OffsetColor(s.clrFace, -20);
  if (hot) colour = OffsetColor(colour, 10);
  DrawGlossyGradient(dc, r, colour);
  DrawFrameRect(dc, r, PS_SOLID, 1, s.clrDarkShadow);
  DrawSolidLine(dc, r.left + 1, r.top + 1, r.right - 1, r.top + 1,
                selected ? s.clrHighlight : OffsetColor(s.clrHighlight, -30));
  // The selected tab's lower edge takes the face colour and so opens into the band below; the
  // others are closed off by a dark line.
  DrawSolidLine(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, selected ? s.clrFace : s.clrDarkShadow);
  theThemeManager.DrawStockIcon(dc, r.left + 9, r.top + 5,
                                static_cast<unsigned>(tabs_[static_cast<size_t>(index)].icon), selected, FALSE, FALSE,
                                255);
}

void CExtPanelTabCtrl::Paint(HDC target) {
  RECT client{};
  GetClientRect(&client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  const ColorScheme& s = *theThemeManager.GetColorScheme(TRUE);
  FillSolidRect(dc, client, s.clrFace);
  const RECT band{client.left, client.bottom - kBandHeight, client.right, client.bottom};
  DrawSolidLine(dc, band.left, band.top, band.right, band.top, s.clrDarkShadow);
  DrawSolidLine(dc, band.left, band.top, band.left, band.bottom, s.clrDarkShadow);
  DrawSolidLine(dc, band.right - 1, band.top, band.right - 1, band.bottom, s.clrDarkShadow);
  for (int i = 0; i < GetTabCount(); ++i) {
    if (i != selected_) PaintTab(dc, i);
  }
  // Painted last, because the tabs overlap by a pixel and a later neighbour would cover the
  // selected tab's border.
  if (selected_ >= 0 && selected_ < GetTabCount()) PaintTab(dc, selected_);
}

void CExtPanelTabCtrl::OnMouseMove(POINT point) {
  // A request for WM_MOUSELEAVE is used up once that message arrives. The handler therefore clears
  // tracking_, and the next move asks again.
  if (!tracking_) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    tracking_ = TrackMouseEvent(&track);
  }
  const int hot = HitTest(point);
  // Moves within the same tab end here, so the control is not repainted for each of them.
  if (hot == hot_) return;
  hot_ = hot;
  Repaint();
}

LRESULT CExtPanelTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The tooltip sees the mouse messages only through this relay, which must stand before the
  // switch, since the cases there return.
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && tooltip_.m_hWnd) {
    MSG relayed{m_hWnd, message, wParam, lParam, 0, {}};
    tooltip_.RelayEvent(&relayed);
    tooltip_.Activate(TRUE);
  }
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  switch (message) {
    // Paint fills the whole client area itself; erasing it first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE: OnMouseMove(PointOf(lParam)); return 0;
    case WM_MOUSELEAVE:
      hot_ = -1;
      tracking_ = FALSE;
      Repaint();
      return 0;
    case WM_LBUTTONDOWN: {
      const int index = HitTest(PointOf(lParam));
      if (index >= 0) SelectTab(index);
      return 0;
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}

}  // namespace kdrk
