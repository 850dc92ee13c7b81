// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/frame/second_monitor_wnd.h"

#include <cmath>

#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_rebar_panel.h"
#include "klu/shell/panels/module_tab_bars.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/gdi/objects.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace {

// Builds and runs an owned pop-up that hosts one tab bar below its own caption, menu strip and
// tool bar. CreateOnMonitor makes the fixed parts, SetContent then swaps the hosted bar and the
// tool bar in, and RecalcLayout places them again after a size change. The menu bar's owner
// follows the content, so it returns to this window before a hosted bar goes. The close button
// does not destroy anything itself: its command is posted on to the owner window.
constexpr UINT kViewerMenu = 2042;
constexpr UINT kCaptionText = 31750;
// The theme's menu height: the system menu height plus 2, at least 18.
constexpr int kMenuHeightMetric = 8;
constexpr int kCloseButtonSize = 18;
constexpr int kCloseButtonMargin = 5;
constexpr int kMenuBarLeft = 2;
constexpr WCHAR kCloseGlyph = 114;
constexpr UINT_PTR kReBarPanelId = 1;
// Private messages of the viewer's panels that the window answers with 0 and ignores.
constexpr UINT kIgnoredPanelMessage = 0x809D;
constexpr UINT kIgnoredOptionsMessage = 0x8077;

}  // namespace

// Defaulted here because the header only forward-declares CMasterTabBar and CMainReBarPanel, and
// their unique_ptr members need the complete types.
CSecondMonitorWnd::CSecondMonitorWnd() = default;

CSecondMonitorWnd::~CSecondMonitorWnd() {
  // The hosted module goes first, while its windows can still be destroyed one by one.
  DestroyHostedBar();
  if (m_pReBarPanel && m_pReBarPanel->GetSafeHwnd() != nullptr) m_pReBarPanel->DestroyWindow();
  m_pReBarPanel.reset();
  // Sends WM_DESTROY, whose handler calls DestroyHostedBar a second time; that call finds no bar
  // and returns. Done in this body, while the members and this class's WindowProc are still in
  // place.
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

// A FALSE from CreateEx leaves nothing behind, but one from the rebar panel comes after the window
// exists, which then lives until the destructor destroys it.
BOOL CSecondMonitorWnd::CreateOnMonitor(CWnd* parent, const RECT& rect) {
  if (!CreateEx(0, kExtPanelClass, L"KLUSecondMonitorWnd", WS_POPUP | WS_CLIPCHILDREN, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, parent != nullptr ? parent->GetSafeHwnd() : nullptr,
                nullptr)) {
    return FALSE;
  }
  // Both heights are set before CreateMenuBar, which centres the bar with them, and before a
  // layout can ask GetContentTop for the strip's lower edge.
  m_nMenuBarHeight = theThemeManager.GetMenuMetric(kMenuHeightMetric);
  m_nMenuStripHeight = m_nMenuBarHeight + 4;
  CreateMenuBar();
  CreateCloseButton();
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  return CreateReBarPanel();
}

void CSecondMonitorWnd::CreateMenuBar() {
  m_menuBar.bUseScheme = m_nThemed;
  m_menuBar.CreateBar(this, kViewerMenu, 0, 0, TRUE);
  m_menuBar.SetOwner(m_hWnd);
  // Centres the bar in its strip: a bar height of 20 gives a strip of 24, half the difference is
  // 2, so the bar runs from 28 + 2 = 30 to 50 inside a strip from 28 to 52.
  const int top = kCaptionHeight + static_cast<int>(std::lround((m_nMenuStripHeight - m_nMenuBarHeight) / 2.0));
  m_rcMenuBar = RECT{kMenuBarLeft, top, kMenuBarLeft + m_menuBar.GetBarWidth(TRUE), top + m_nMenuBarHeight};
  if (!m_menuHost.Create(this, m_rcMenuBar)) return;
  m_menuHost.ShowWindow(SW_SHOW);
  // The host points at m_menuBar and is declared after it in the class, so it is destroyed first
  // and the pointer never outlives its target.
  m_menuHost.pMaster = &m_menuBar;
  m_menuBar.SetBarWindow(m_menuHost.GetSafeHwnd());
}

void CSecondMonitorWnd::CreateCloseButton() {
  // Created in the top left corner; RecalcLayout moves it to the right end, which needs a hosted
  // bar.
  if (!m_btnClose.Create(this, RECT{0, 0, kCloseButtonSize, kCloseButtonSize}, kCloseCommand)) return;
  m_btnClose.useScheme = m_nThemed;
  m_btnClose.SetGlyph(kCloseGlyph);
  m_btnClose.ShowWindow(SW_SHOW);
}

BOOL CSecondMonitorWnd::CreateReBarPanel() {
  auto panel = std::make_unique<CMainReBarPanel>();
  if (!panel->Create(this, kReBarPanelId)) return FALSE;
  // Stored only once its window exists, so a non-null m_pReBarPanel means that Create succeeded.
  m_pReBarPanel = std::move(panel);
  ::RedrawWindow(m_pReBarPanel->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return TRUE;
}

// Reached from SetContent, WM_DESTROY and the destructor; without a bar it does nothing, so the
// repeated calls at shutdown do no harm.
void CSecondMonitorWnd::DestroyHostedBar() {
  if (!m_pBar) return;
  // The menu bar's commands come back here until another panel takes them.
  m_menuBar.SetOwner(m_hWnd);
  m_pBar->CloseAllPanelViews();
  m_pBar.reset();
}

// Takes ownership of the bar. It must not be the one hosted already, since that one is deleted
// before the new pointer is stored. A null bar leaves the window empty, and the layout at the end
// then returns at once.
void CSecondMonitorWnd::SetContent(CMasterTabBar* bar, HWND toolbar) {
  DestroyHostedBar();
  m_pBar.reset(bar);
  if (m_pBar) {
    ::SetParent(m_pBar->GetSafeHwnd(), m_hWnd);
    // A bar with a single panel gets the menu commands sent to that panel; otherwise this window
    // stays the owner.
    if (const HWND single = m_pBar->GetSinglePanelWindow()) m_menuBar.SetOwner(single);
  }
  if (m_pReBarPanel) {
    m_pReBarPanel->SetReBar(toolbar);
    if (toolbar != nullptr) ::ShowWindow(toolbar, SW_SHOWNOACTIVATE);
  }
  RecalcLayout();
}

BOOL CSecondMonitorWnd::CanClose() { return m_pBar ? m_pBar->CanClose() : TRUE; }

void CSecondMonitorWnd::ShowItem(IUnknown* folder, KDAITEM item) {
  // The module type is checked first because the static_cast below is valid only for a viewer bar.
  if (!m_pBar || m_pBar->GetModuleType() != CMasterTabBar::kViewer) return;
  if (CKluViewer* viewer = static_cast<CViewerTabBar*>(m_pBar.get())->GetModuleFrame()) viewer->ShowItemFile(folder, item);
}

void CSecondMonitorWnd::RecalcLayout() {
  // The flag turns away calls that arrive while the children are being moved.
  if (!m_pBar || m_bInLayout || GetSafeHwnd() == nullptr) return;
  m_bInLayout = TRUE;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int width = client.right - client.left;
  const int top = client.top + GetContentTop();
  // In a 1920 by 1080 client with a strip of 24 the content starts at 52. A rebar of 30 puts the
  // hosted bar at 82 with height 998; if it wraps to 56, the bar starts at 108 with height 972.
  int height = 0;
  if (m_pReBarPanel) {
    height = m_pReBarPanel->GetReBarHeight();
    m_pReBarPanel->MoveTo(0, top, width, height);
    // A band that wraps at the new width changes the rebar's height.
    const int settled = m_pReBarPanel->GetReBarHeight();
    if (settled != height) {
      height = settled;
      m_pReBarPanel->MoveTo(0, top, width, height);
    }
    ::RedrawWindow(m_pReBarPanel->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  ::SetWindowPos(m_pBar->GetSafeHwnd(), nullptr, client.left, top + height, width, client.bottom - (top + height),
                 SWP_NOACTIVATE | SWP_NOZORDER);
  if (m_btnClose.GetSafeHwnd() != nullptr) {
    RECT button{};
    ::GetWindowRect(m_btnClose.GetSafeHwnd(), &button);
    // The width comes from the window itself: 18 in a client 1920 wide puts the left edge at 1920
    // - 18 - 5 = 1897.
    const int buttonWidth = button.right - button.left;
    ::SetWindowPos(m_btnClose.GetSafeHwnd(), nullptr, client.right - buttonWidth - kCloseButtonMargin,
                   kCloseButtonMargin, buttonWidth, kCloseButtonSize, SWP_NOACTIVATE | SWP_NOZORDER);
  }
  m_bInLayout = FALSE;
}

void CSecondMonitorWnd::PaintBackground(HDC dc) const {
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(m_nThemed);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  RECT all = client;
  // Fills the whole client area first; the caption gradient, its text and the strip's frame are
  // then drawn over it, so this order matters.
  FillSolidRectInclusive(dc, all, scheme.clrFace);

  const RECT caption{client.left, client.top, client.right, client.top + kCaptionHeight};
  DrawGlossyGradient(dc, caption, OffsetColor(scheme.clrFace, scheme.bDark ? -35 : -25));
  HFONT font = theThemeManager.CreateMenuFont(0, TRUE, FALSE, FALSE);
  const RECT text{caption.left + 5, caption.top, caption.right - 5, caption.bottom};
  theThemeManager.DrawLabelText(dc, LoadText(kCaptionText).c_str(), text, font,
                                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX, scheme.clrButtonText,
                                scheme.bDark);
  DeleteObject(font);

  const RECT strip{client.left, caption.bottom, client.right, caption.bottom + m_nMenuStripHeight};
  Draw3DFrame(dc, strip, scheme.clrHighlight, scheme.clrShadow);
}

LRESULT CSecondMonitorWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      PaintBackground(reinterpret_cast<HDC>(wParam));
      return TRUE;
    case WM_PAINT: {
      // Painting only validates: beginning it erases, which draws everything.
      PAINTSTRUCT paint{};
      ::BeginPaint(m_hWnd, &paint);
      ::EndPaint(m_hWnd, &paint);
      return 0;
    }
    case WM_SIZE: {
      // The base class sees the new size before the children are placed. While the window is being
      // created no bar is hosted, and the layout returns early.
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      RecalcLayout();
      return result;
    }
    case WM_SETFOCUS: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (m_pBar) m_pBar->FocusSinglePanel();
      return result;
    }
    case WM_DESTROY:
      // The parent gets WM_DESTROY before its children do, so the hosted bar's windows still exist
      // here.
      DestroyHostedBar();
      break;
    case WM_COMMAND:
      // The close button (the main bar's close command) asks the main frame for the second-monitor toggle, which closes
      // the window through the module tab set once the viewer agrees: the main frame's own close command closes the main
      // window. Posted, so that the window is not deleted under its button.
      if (LOWORD(wParam) == kCloseCommand) {
        if (const HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) ::PostMessageW(owner, WM_COMMAND, kSecondMonitorCommand, 0);
        return 0;
      }
      break;
    case kIgnoredPanelMessage:
    case kIgnoredOptionsMessage:
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
