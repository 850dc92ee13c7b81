// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/panels/panel_tab_ctrl.h"

#include <cwchar>

#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/panels/panel_view.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

namespace {

// Runs a strip of tabs for a panel: it measures, places, paints and hit-tests them and reports
// clicks to the owning view. Each tab's width is fixed when it is added, and GetTabRect derives
// every position from those widths, so painting and the mouse agree. A click selects the tab and
// calls the owner, while SelectTab changes the selection silently. Changes of selection or hover
// only invalidate the window; the drawing itself happens in Paint.
constexpr int kTabPadding = 20;
constexpr UINT kCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;

// Offsets that turn dark on a light scheme and light on a dark one (and back).
int Toward(BOOL dark, int lightAmount) { return dark ? -lightAmount : lightAmount; }

}  // namespace

// Tab rectangles use this fixed height, one pixel less than a panel caption, and not the window's
// actual height.
CPanelViewTabCtrl::CPanelViewTabCtrl(CPanelView* owner)
    : m_pOwner(owner), m_nHeight(CPanelView::CaptionHeight() - 1) {}

BOOL CPanelViewTabCtrl::Create(CWnd* parent, const RECT& rect) {
  return CreateEx(0, L"KLU_WND_EXTPANEL", L"PanelViewTabCtrl", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, parent->GetSafeHwnd(), nullptr);
}

void CPanelViewTabCtrl::AddTab(const wchar_t* caption, int value) {
  PanelTab tab;
  // The copy stops one short of the array, so a longer caption is cut and the last element stays
  // as PanelTab set it up. A null caption counts as empty.
  std::wcsncpy(tab.szCaption, caption != nullptr ? caption : L"", std::size(tab.szCaption) - 1);
  const HDC dc = ::GetDC(m_hWnd);
  // The second argument is the one PaintTab sets for a selected tab. Measuring with that font
  // means the caption fits when selected, and the tabs do not shift as the selection moves.
  const HFONT font = theThemeManager.CreateUIFont(0, TRUE, FALSE, FALSE);
  const HGDIOBJ previous = ::SelectObject(dc, font);
  // A caption 60 pixels wide gives a tab of 80, which leaves 10 on each side as the text is
  // centred.
  tab.nWidth = MeasureTextLine(dc, tab.szCaption).cx + kTabPadding;
  ::SelectObject(dc, previous);
  ::DeleteObject(font);
  ::ReleaseDC(m_hWnd, dc);
  tab.nValue = value;
  m_tabs.push_back(tab);
}

void CPanelViewTabCtrl::SelectTab(int index) {
  // An index past the end is ignored and the selection stays; a negative one clears it.
  if (index >= GetTabCount()) return;
  m_nSelected = index < 0 ? -1 : index;
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The left edge is the margin plus the widths of the tabs before it: with widths 80 and 60, tab 1
// runs from margin + 80 to margin + 140. An index out of range gives a rectangle of zero width,
// which no point can hit.
RECT CPanelViewTabCtrl::GetTabRect(int index) const {
  int left = m_nLeftMargin;
  for (int i = 0; i < index && i < GetTabCount(); ++i) left += m_tabs[static_cast<size_t>(i)].nWidth;
  const int width = index >= 0 && index < GetTabCount() ? m_tabs[static_cast<size_t>(index)].nWidth : 0;
  return RECT{left, 0, left + width, m_nHeight};
}

int CPanelViewTabCtrl::TabAt(POINT point) const {
  for (int i = 0; i < GetTabCount(); ++i) {
    const RECT rect = GetTabRect(i);
    // PtInRect leaves out the right and bottom edges, so the pixel where two tabs meet belongs to
    // the right one alone.
    if (::PtInRect(&rect, point)) return i;
  }
  return -1;
}

void CPanelViewTabCtrl::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const ScopedMemDCBuffer buffer(target, client);
  HDC dc = buffer.dc();
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(TRUE);
  const BOOL dark = scheme.bDark;
  // The gradient has to cover the whole client area, because WM_ERASEBKGND is answered without
  // erasing anything.
  GradientFillV(dc, client, OffsetColor(scheme.clrFace, dark ? 6 : 10), OffsetColor(scheme.clrFace, dark ? -6 : -10));
  DrawSolidLine(dc, client.left, client.top, client.right, client.top,
                dark ? OffsetColor(scheme.clrWindow, -8) : OffsetColor(scheme.clrFace, -35));
  // The selected tab is painted last: every tab is drawn one pixel into its right neighbour, and a
  // neighbour painted later would cover its outline.
  for (int i = 0; i < GetTabCount(); ++i) {
    if (i != m_nSelected) PaintTab(dc, i);
  }
  if (m_nSelected >= 0) PaintTab(dc, m_nSelected);
}

void CPanelViewTabCtrl::PaintTab(HDC dc, int index) {
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(TRUE);
  const BOOL dark = scheme.bDark;
  const bool selected = index == m_nSelected;
  const bool hot = index == m_nHot;
  RECT rect = GetTabRect(index);
  // The extra pixel makes adjoining tabs share an edge. It is for drawing only; hit testing uses
  // the plain rectangle.
  rect.right += 1;
  if (selected) {
    // The offset from the window colour is 5 on a dark scheme and -10 on a light one; hovering
    // adds 5, giving 10 and -5.
    const COLORREF fill = OffsetColor(scheme.clrWindow, (dark ? 5 : -10) + (hot ? 5 : 0));
    DrawGlossyGradient(dc, rect, fill);
    const COLORREF outline = dark ? OffsetColor(scheme.clrWindow, -8) : OffsetColor(scheme.clrFace, -35);
    DrawSolidLine(dc, rect.left, rect.top + 2, rect.left, rect.bottom - 1, outline);
    DrawSolidLine(dc, rect.right - 1, rect.top + 2, rect.right - 1, rect.bottom - 1, outline);
    DrawSolidLine(dc, rect.left + 1, rect.bottom - 1, rect.right - 1, rect.bottom - 1, outline);
    DrawSolidLine(dc, rect.left, rect.top, rect.right, rect.top, outline);
    // The lower corners fade from the outline into the face.
    const double weights[] = {0.8, 0.4, 0.15};
    // Step 0 sets the corner pixel on the bottom row; steps 1 and 2 set the next two pixels
    // inwards, one row higher. The right side mirrors the left.
    for (int i = 0; i < 3; ++i) {
      const COLORREF blend = MixColors(outline, scheme.clrFace, weights[i]);
      ::SetPixel(dc, rect.left + i, rect.bottom - 1 - (i == 0 ? 0 : 1), blend);
      ::SetPixel(dc, rect.right - 1 - i, rect.bottom - 1 - (i == 0 ? 0 : 1), blend);
    }
    // The first and third weights blend the outer edge pixels with the face behind the strip, the
    // second blends the inner ones with the tab's own fill.
    const double upper[] = {0.45, 0.25, 0.85};
    ::SetPixel(dc, rect.left, rect.top + 1, MixColors(outline, scheme.clrFace, upper[0]));
    ::SetPixel(dc, rect.right - 1, rect.top + 1, MixColors(outline, scheme.clrFace, upper[0]));
    ::SetPixel(dc, rect.left + 1, rect.top + 1, MixColors(outline, fill, upper[1]));
    ::SetPixel(dc, rect.right - 2, rect.top + 1, MixColors(outline, fill, upper[1]));
    ::SetPixel(dc, rect.left, rect.top + 2, MixColors(outline, scheme.clrFace, upper[2]));
    ::SetPixel(dc, rect.right - 1, rect.top + 2, MixColors(outline, scheme.clrFace, upper[2]));
  }
  const COLORREF text = scheme.clrButtonText;
  // On a light scheme the offsets are -20 for selected and hot, 0 for selected, 20 for hot and 60
  // for the rest; a dark scheme flips the signs. A hovered tab's text thus comes closer to the
  // full text colour than an idle one's.
  const COLORREF colour = selected && hot ? OffsetColor(text, Toward(dark, -20))
                          : selected      ? text
                          : hot           ? OffsetColor(text, Toward(dark, 20))
                                          : OffsetColor(text, Toward(dark, 60));
  const HFONT font = theThemeManager.CreateUIFont(0, selected, FALSE, FALSE);
  theThemeManager.DrawLabelText(dc, m_tabs[static_cast<size_t>(index)].szCaption, rect, font, kCaptionFormat, colour,
                                dark && selected);
  ::DeleteObject(font);
}

void CPanelViewTabCtrl::OnMouseMove(POINT point) {
  const int hot = TabAt(point);
  // Windows sends WM_MOUSELEAVE once per request, so the first move after entering has to ask for
  // it. Without it the last hovered tab would stay lit.
  if (!m_bTracking) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_hWnd;
    // A failed request leaves the flag clear, and the next move tries again.
    m_bTracking = ::TrackMouseEvent(&track);
    m_nHot = hot;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  } else if (hot != m_nHot) {
    // Moves within one tab cause no repaint; only a change of the hovered tab does.
    m_nHot = hot;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
}

LRESULT CPanelViewTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Claims the erase as done, which avoids a flash of background before Paint covers
      // everything.
      return TRUE;
    case WM_LBUTTONDOWN: {
      const int index = TabAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (index >= 0) {
        // Stored before the owner is called, so the owner already finds the new selection. A click
        // on the selected tab is reported again, and one beside the tabs changes nothing.
        m_nSelected = index;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        if (m_pOwner != nullptr) m_pOwner->OnTabSelected(index);
      }
      break;
    }
    case WM_MOUSEMOVE:
      OnMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      break;
    case WM_MOUSELEAVE:
      m_nHot = -1;
      // Tracking ended with this message, so clearing the flag lets the next move request it anew.
      m_bTracking = FALSE;
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return 0;
    default:
      // A message that the paint helper does not take goes on to the base class.
      if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
