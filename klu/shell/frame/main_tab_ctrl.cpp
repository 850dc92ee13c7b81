// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/frame/main_tab_ctrl.h"

#include <algorithm>
#include <cmath>

#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/messages.h"

namespace {

// Lays out, paints and hit-tests a row of tabs whose list and active index live in
// theModuleTabSet. RecalcTabWidth derives one shared width, GetTabRect and GetCloseBoxRect turn it
// into rectangles, and painting, mouse handling and tooltips all build on those two. Mouse moves
// only record the hot tab or close box and invalidate; Paint later reads that state. The width
// must be recalculated when the tab count changes, since only WM_SIZE does it here.
constexpr int kCloseBoxSize = 14;
constexpr int kNewTabIcon = 94;
constexpr int kInactiveDrop = 2;
constexpr int kCaptionLeft = 28;
constexpr int kCaptionRight = 20;

// The casts to short keep negative coordinates negative; a plain LOWORD would turn -1 into 65535.
POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

bool IsManager(int index) { return theModuleTabSet.GetTabKind(index) == ModuleTab::kManager; }

}  // namespace

BOOL CMainTabCtrl::Create(CWnd* mainBar) {
  return CreateEx(0, kExtPanelClass, L"MainTabCtrl", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                  mainBar->GetSafeHwnd(), nullptr);
}

void CMainTabCtrl::RecalcTabWidth() {
  const int count = theModuleTabSet.GetTabCount();
  // Without tabs the division below would be by zero, so the previous width stays in force.
  if (count <= 0 || m_hWnd == nullptr) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // At a client width of 1000 the room is 1000 - 5 - 5 - 22 = 968: five tabs get 193.6, rounded to
  // 194, while four would get 242 and are capped at 220.
  const double room = client.right - m_nLeftMargin - m_nRightReserve - m_nNewTabSize;
  m_nTabWidth = std::min(m_nMaxTabWidth, static_cast<int>(std::lround(room / count)));
  // The tips are registered with tab rectangles, so they are rebuilt after the new width is set.
  UpdateToolTips();
}

void CMainTabCtrl::UpdateToolTips() {
  // The control is recreated rather than updated, which drops the tools of closed or moved tabs in
  // one go.
  if (m_toolTip.GetSafeHwnd() != nullptr) m_toolTip.DestroyWindow();
  if (!m_toolTip.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX)) return;
  const int count = theModuleTabSet.GetTabCount();
  for (int i = 0; i < count; ++i) {
    const ModuleTab& tab = theModuleTabSet.GetTab(i);
    const wchar_t* text = tab.szFullText[0] != L'\0' ? tab.szFullText : tab.szCaption;
    if (text[0] == L'\0') continue;
    const RECT rect = GetTabRect(i);
    m_toolTip.AddTool(this, text, &rect, static_cast<UINT_PTR>(i + 1));
  }
  const wchar_t* name = CCommandTable::GetName(static_cast<int>(kNewEditorTabCommand));
  if (name == nullptr || name[0] == L'\0') return;
  const RECT button = GetTabRect(count);
  m_toolTip.AddTool(this, name, &button, static_cast<UINT_PTR>(count + 1));
}

BOOL CMainTabCtrl::PreTranslateMessage(MSG* pMsg) {
  // The base class translates first and its result is returned unchanged; relaying to the tooltip
  // does not mark the message as handled.
  const BOOL done = CWnd::PreTranslateMessage(pMsg);
  if (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= 0x20D && m_toolTip.GetSafeHwnd() != nullptr) {
    m_toolTip.RelayEvent(pMsg);
  }
  return done;
}

RECT CMainTabCtrl::GetTabRect(int index) const {
  // Any index from the tab count up yields the new-tab button's square. With five tabs of 194 it
  // starts at 5 + 5 * 194 = 975, right where the last tab ends.
  if (index >= theModuleTabSet.GetTabCount()) {
    const int left = m_nLeftMargin + index * m_nTabWidth;
    return RECT{left, 9, left + m_nNewTabSize, 9 + m_nNewTabSize};
  }
  const int left = m_nLeftMargin + index * m_nTabWidth;
  return RECT{left, m_nTopMargin, left + m_nTabWidth, m_nTopMargin + m_nTabHeight};
}

RECT CMainTabCtrl::GetCloseBoxRect(int index) const {
  const RECT tab = GetTabRect(index);
  // A 14-pixel box in a 26-pixel tab gets an inset of 6, used both above it and to its right. For
  // tab 0 at width 220 the box spans 205 to 219 across and 12 to 26 down.
  const int inset = static_cast<int>(std::lround((m_nTabHeight - kCloseBoxSize) / 2.0));
  const int left = tab.right - inset - kCloseBoxSize;
  const int top = m_nTopMargin + inset;
  return RECT{left, top, left + kCloseBoxSize, top + kCloseBoxSize};
}

LRESULT CMainTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      RecalcTabWidth();
      return result;
    }
    case WM_LBUTTONDOWN:
      OnLButtonDown(PointOf(lParam));
      return 0;
    case WM_LBUTTONDBLCLK: {
      const POINT point = PointOf(lParam);
      for (int i = 0; i < theModuleTabSet.GetTabCount(); ++i) {
        const RECT tab = GetTabRect(i);
        // A double click on a tab is swallowed, so the second press of a quick pair neither closes
        // nor activates anything.
        if (PtInRect(&tab, point)) return 0;
      }
      break;  // the empty strip: the main bar switches full screen
    }
    case WM_MBUTTONUP: {
      const POINT point = PointOf(lParam);
      for (int i = 0; i < theModuleTabSet.GetTabCount(); ++i) {
        const RECT tab = GetTabRect(i);
        if (PtInRect(&tab, point)) {
          // Closing a tab can shift the indexes, so the loop stops right after it.
          theModuleTabSet.CloseTab(i);
          break;
        }
      }
      break;
    }
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(lParam));
      break;
    case WM_KLU_FRAMEACTIVATION:
      // The frame lost the activation: a Ctrl+Tab walk ends, and in full screen the bar goes.
      if (!wParam) {
        theModuleTabSet.EndCycling();
        const CMainFrame* frame = theModuleTabSet.GetFrame();
        if (frame != nullptr && frame->IsFullScreen()) theModuleTabSet.HideFullScreenBar();
      }
      return 0;
    case WM_MOUSELEAVE:
      // Leave tracking works once per request; clearing m_bTracking makes the next mouse move ask
      // for it again.
      m_nHotItem = m_nHotCloseBox = -1;
      m_bTracking = FALSE;
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return 0;
    default:
      if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CMainTabCtrl::OnLButtonDown(POINT point) {
  const int count = theModuleTabSet.GetTabCount();
  for (int i = 0; i < count; ++i) {
    const RECT box = GetCloseBoxRect(i);
    // The close box lies inside its tab, so it is tested first; otherwise a click on it would only
    // activate the tab.
    if (!IsManager(i) && PtInRect(&box, point)) {
      theModuleTabSet.CloseTab(i);
      return;
    }
    const RECT tab = GetTabRect(i);
    if (PtInRect(&tab, point)) {
      theModuleTabSet.Activate(i, FALSE);
      return;
    }
  }
  const RECT button = GetTabRect(count);
  if (PtInRect(&button, point)) {
    // Posting lets this click handler return before the command runs.
    if (CWnd* main = AfxGetMainWnd()) ::PostMessageW(main->GetSafeHwnd(), WM_COMMAND, kNewEditorTabCommand, 0);
    return;
  }
  Default();
}

void CMainTabCtrl::OnMouseMove(POINT point) {
  // The old hot state is kept so that, once tracking is on, a move repaints only when the state
  // has changed.
  const int hot = m_nHotItem, hotBox = m_nHotCloseBox;
  m_nHotItem = m_nHotCloseBox = -1;
  const int count = theModuleTabSet.GetTabCount();
  for (int i = 0; i < count; ++i) {
    const RECT box = GetCloseBoxRect(i);
    const RECT tab = GetTabRect(i);
    if (!IsManager(i) && PtInRect(&box, point)) {
      m_nHotCloseBox = i;
      break;
    }
    if (PtInRect(&tab, point)) {
      m_nHotItem = i;
      break;
    }
  }
  const RECT button = GetTabRect(count);
  // A hot index equal to the tab count stands for the new-tab button; Paint compares against the
  // same value.
  if (PtInRect(&button, point)) m_nHotItem = count;
  if (!m_bTracking) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    // If the request fails, m_bTracking stays FALSE and the next move tries again.
    m_bTracking = TrackMouseEvent(&track);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  } else if (hot != m_nHotItem || hotBox != m_nHotCloseBox) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
}

void CMainTabCtrl::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const ScopedMemDCBuffer buffer(target, client);
  HDC dc = buffer.dc();
  PaintParentBackground(m_hWnd, dc);
  // The colour is sampled before any tab is drawn, so it is the bare parent background; PaintTab
  // uses it to cut out the tab corners.
  const COLORREF background = GetPixel(dc, 0, 0);
  const int count = theModuleTabSet.GetTabCount();
  const int active = theModuleTabSet.GetActiveIndex();
  for (int i = 0; i < count; ++i) {
    if (i != active) PaintTab(dc, i, FALSE, background);
  }
  const RECT button = GetTabRect(count);
  theThemeManager.DrawStockIcon(dc, button.left + 4, 11, kNewTabIcon, m_nHotItem == count, FALSE, TRUE, 255);
  // The active tab comes last because neighbouring tabs overlap by one pixel and its outline has
  // to lie on top. The range check covers an index that names no tab.
  if (active >= 0 && active < count) PaintTab(dc, active, TRUE, background);
}

void CMainTabCtrl::PaintTab(HDC dc, int index, BOOL active, COLORREF background) {
  const ModuleTab& entry = theModuleTabSet.GetTab(index);
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(TRUE);
  const COLORREF face = scheme.clrFace, light = scheme.clrHighlight, text = scheme.clrButtonText;
  const BOOL dark = scheme.bDark;
  const BOOL cycle = index == m_nCycleTab;
  // The tab of a Ctrl+Tab walk looks hot without the mouse, and a hot close box keeps its whole
  // tab hot.
  const BOOL hot = cycle || index == m_nHotItem || index == m_nHotCloseBox;
  RECT rect = GetTabRect(index);
  // One extra pixel makes adjacent tabs share a border column instead of showing a double line.
  rect.right += 1;
  if (!active) rect.top += kInactiveDrop;

  // Body and outline.
  DrawGlossyGradient(dc, rect, OffsetColor(face, active ? (hot ? 10 : 0) : (hot ? -10 : -20)));
  const COLORREF outline = OffsetColor(face, -60);
  Draw3DFrame(dc, rect, outline, outline);
  // Rounded top corners.
  const COLORREF corner = MixColors(outline, OffsetColor(face, dark ? -35 : -25), 0.8);
  for (const int x : {static_cast<int>(rect.left), static_cast<int>(rect.right) - 1}) {
    // The step points into the tab from either side, so one loop body serves both corners: three
    // pixels return to the background and the fourth gets a blend that softens the curve.
    const int inward = x == rect.left ? 1 : -1;
    SetPixel(dc, x, rect.top, background);
    SetPixel(dc, x + inward, rect.top, background);
    SetPixel(dc, x, rect.top + 1, background);
    SetPixel(dc, x + inward, rect.top + 1, corner);
  }
  // The inner light edge and the bottom line.
  const COLORREF edge = active ? light : OffsetColor(light, -30);
  for (int y = rect.top + 2; y < rect.bottom - 1; ++y) SetPixel(dc, rect.left + 1, y, edge);
  for (int x = rect.left + 2; x <= rect.right - 3; ++x) SetPixel(dc, x, rect.top + 1, edge);
  // This row replaces the outline's bottom edge. On the active tab it is close to the face colour,
  // so the tab seems open below; on the others it repeats the outline's shade.
  const COLORREF bottom = OffsetColor(face, active ? -13 : -60);
  for (int x = rect.left + 1; x < rect.right - 1; ++x) SetPixel(dc, x, rect.bottom - 1, bottom);

  theThemeManager.DrawStockIcon(dc, rect.left + 5, rect.top + 4, static_cast<unsigned>(entry.nIcon), active, FALSE,
                                TRUE, 255);

  // The caption.
  const int shade = active ? (hot ? (dark ? 20 : -20) : 0) : (hot ? (dark ? -20 : 20) : (dark ? -60 : 60));
  // The font is created for this one caption and must be deleted after the text is drawn, or each
  // repaint would leak a GDI object.
  HFONT font = theThemeManager.CreateUIFont(0, active, FALSE, FALSE);
  const RECT caption{rect.left + kCaptionLeft, rect.top, rect.right - kCaptionRight, rect.bottom};
  theThemeManager.DrawLabelText(dc, entry.szCaption, caption, font,
                                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX,
                                OffsetColor(text, shade), FALSE);
  DeleteObject(font);

  // The close box of the tabs that can close.
  if (entry.nKind == ModuleTab::kManager) return;
  RECT box = GetCloseBoxRect(index);
  if (!active) OffsetRect(&box, 0, kInactiveDrop);
  // During a Ctrl+Tab walk the highlighted tab's close box is not drawn hot, even with the mouse
  // over it.
  const BOOL boxHot = index == m_nHotCloseBox && !cycle;
  if (boxHot) {
    HBRUSH brush = CreateSolidBrush(OffsetColor(face, active ? -5 : -15));
    FillRect(dc, &box, brush);
    DeleteObject(brush);
  }
  const COLORREF glyph = boxHot   ? text
                         : active ? OffsetColor(face, dark ? 40 : -40)
                                  : OffsetColor(OffsetColor(face, -20), dark ? 20 : -20);
  const RECT glyphRect{box.left + 1, box.top + 1, box.right, box.bottom};
  // In the Marlett font the letter r is the close cross.
  DrawMarlettGlyph(dc, glyphRect, L'r', 9, glyph, FALSE);
}
