// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/frame/main_bar.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/main_fs_bar.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/panels/master_tab_bar.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/messages.h"

namespace {

// Builds, places and paints the two-row strip and switches its lower row when another tab becomes
// active. Create measures the rows first, then WM_CREATE builds the child windows at provisional
// places, and Layout gives them their real ones from the right edge leftwards. SetActiveModule
// swaps the menu bar and the tab's own window, then calls Layout again to fit that window between
// the menu bar and the tool bar. The row heights, the widest menu bar's width and the current tab
// window's handle are the state these steps share, so a change to the measures has to be followed
// by Layout.
constexpr int kCreateWidth = 500;
constexpr int kMenuMetric = 8;
constexpr int kMainMenuResource = 2026;
constexpr int kMainToolBarLayout = 13;
constexpr int kWindowButtonSize = 18;
constexpr int kEdgeMargin = 5;
constexpr int kMenuHostMargin = 2;
constexpr int kToolBarGap = 10;

// One row per module button: its command and the string resources for its caption and tip. The
// table drives creation, tips, layout, marking and separators alike, so a new row also needs a
// member and a case in ModuleButton, or it would land on the Manager button.
struct ModuleButtonInfo {
  UINT command;
  UINT caption;
  UINT tip;
};
// From left to right.
constexpr ModuleButtonInfo kModuleButtons[] = {
    {kManagerButton, 31746, 30891},
    {kViewerButton, 31750, 30893},
    {kEditorButton, 31743, 30890},
    {kRawButton, 31749, 30892},
};

constexpr UINT kCloseTip = 30888;
constexpr UINT kMinimizeTip = 30889;

// Rounds halves away from zero, so 4.5 becomes 5.
int RoundHalf(double value) { return static_cast<int>(std::lround(value)); }

// The module button a tab kind marks.
UINT ButtonOfKind(int kind) {
  switch (kind) {
    case ModuleTab::kManager: return kManagerButton;
    case ModuleTab::kViewer: return kViewerButton;
    case ModuleTab::kEditor:
    case ModuleTab::kVectorEditor: return kEditorButton;
    case ModuleTab::kRaw: return kRawButton;
    // No button has command 0, so an unlisted kind leaves all four unmarked.
    default: return 0;
  }
}

}  // namespace

// The two branches meet without a jump: a metric of 24 gives 28 and 25 gives 29.
int MainBarLowerRowHeight(int menuMetric) { return menuMetric < 25 ? 28 : menuMetric + 4; }

BOOL CMainBar::Create(CWnd* frame) {
  // Has to come before CreateEx, which takes the full height and, through WM_CREATE, already
  // places the menu host by these measures.
  MeasureRows();
  if (!CreateEx(0, kExtPanelClass, L"MainBar", WS_CHILD | WS_CLIPCHILDREN, 0, 0, kCreateWidth, m_nFullHeight,
                frame->GetSafeHwnd(), reinterpret_cast<HMENU>(1))) {
    return FALSE;
  }
  if (m_tabs.GetSafeHwnd() == nullptr) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

// Each value builds on the one before, so the order matters. With a menu metric of 20 the lower
// row is 28 and the bar 32 + 28 = 60 high; with 30 they are 34 and 66.
void CMainBar::MeasureRows() {
  m_nMenuBarHeight = theThemeManager.GetMenuMetric(kMenuMetric);
  m_nLowerRowHeight = MainBarLowerRowHeight(m_nMenuBarHeight);
  m_nFullHeight = m_nUpperRowHeight + m_nLowerRowHeight;
}

int CMainBar::OnCreate() {
  // Null when the parent is not a CMainFrame, which is why the other methods test m_pFrame before
  // using it.
  m_pFrame = dynamic_cast<CMainFrame*>(GetParent());
  if (const CKluCoordinator* coordinator = GetCoordinator()) m_bLargeIcons = coordinator->GetLargeIcons();
  // Only the tabs are indispensable: -1 from WM_CREATE makes CreateEx fail. The later steps report
  // nothing, so a failure there does not stop the bar's creation.
  if (!m_tabs.Create(this)) return -1;
  CreateModuleButtons();
  CreateMenuBars();
  CreateToolBar();
  CreateWindowButtons();
  CreateToolTips();
  return 0;
}

// Serves both creation and a change of settings. A button that already has a window only gets its
// new size, and its position is left to Layout. The width is the caption's width in the large font
// plus the padding, so a caption 60 pixels wide gives a button of 78.
void CMainBar::CreateModuleButtons() {
  HFONT font = theThemeManager.CreateLargeUIFont(TRUE);
  HDC dc = ::GetDC(m_hWnd);
  const HGDIOBJ old = SelectObject(dc, font);
  for (const ModuleButtonInfo& info : kModuleButtons) {
    const CString caption = LoadText(info.caption).c_str();
    const int width = MeasureTextLine(dc, caption.GetString()).cx + m_nModuleButtonPadding;
    CThemeModuleButton& button = ModuleButton(info.command);
    button.useScheme = m_bUseScheme;
    if (button.GetSafeHwnd() == nullptr) {
      button.Create(this, caption, RECT{0, 0, width, m_nModuleButtonHeight}, info.command, TRUE);
    } else {
      ::SetWindowPos(button.GetSafeHwnd(), nullptr, 0, 0, width, m_nModuleButtonHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // The font must be out of the DC before it is deleted, since GDI does not delete a selected
  // object properly.
  SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  DeleteObject(font);
}

void CMainBar::CreateMenuBars() {
  struct Bar {
    CExtMenuMaster* master;
    UINT menu;
    BOOL allItems;
  };
  const Bar bars[] = {{&m_menuManager, 2001, FALSE},
                      {&m_menuEditor, 2003, FALSE},
                      {&m_menuVector, 2017, FALSE},
                      {&m_menuViewer, 2042, TRUE},
                      {&m_menuRaw, 2043, TRUE}};
  // The host gets the width of the widest module bar, not of the active one, so the room that
  // GetToolRect reports starts at the same x for every module.
  m_nWidestMenuBar = 0;
  for (const Bar& bar : bars) {
    bar.master->bUseScheme = m_bUseScheme;
    bar.master->CreateBar(this, bar.menu, 0, 0, bar.allItems);
    m_nWidestMenuBar = std::max(m_nWidestMenuBar, bar.master->GetBarWidth(TRUE));
  }
  const int top = LowerRowTop(m_nMenuBarHeight);
  m_moduleMenuHost.Create(this, RECT{kMenuHostMargin, top, m_nWidestMenuBar + kMenuHostMargin,
                                     top + m_nMenuBarHeight});
  m_moduleMenuHost.ShowWindow(SW_SHOW);

  m_menuMain.bUseScheme = m_bUseScheme;
  m_menuMain.CreateBar(this, kMainMenuResource, 2, 0, FALSE);
  m_menuMain.SetOwner(m_pFrame ? m_pFrame->GetSafeHwnd() : nullptr);
  // The registration is global and is taken back in WM_DESTROY, because it points at a member of
  // this bar.
  CExtMenuMaster::SetMainMenuMaster(&m_menuMain);
  // A provisional rectangle; Layout moves the host to the right edge once the bar's width is
  // known.
  m_menuHost.Create(this, RECT{0, 0, 200, 20});
  m_menuHost.ShowWindow(SW_SHOW);
  m_menuHost.pMaster = &m_menuMain;
  m_menuMain.SetBarWindow(m_menuHost.GetSafeHwnd());
}

void CMainBar::CreateToolBar() {
  m_toolBar.nLayoutIndex = kMainToolBarLayout;
  m_toolBar.SetIconSize(m_bLargeIcons);
  const RECT rect{0, 0, 100, m_nToolBarHeight};
  // A missing tool bar is tolerated: Layout tests its handle before moving it.
  if (!m_toolBar.Create(this, &rect)) return;
  // The full-screen button with its drop-down of the modes; the layout places it.
  m_toolBar.AddComboButton(static_cast<int>(kSwitchFullScreenCommand));
  RefreshToolBar();
  if (m_pFrame) m_toolBar.SetFocusWindow(m_pFrame->GetSafeHwnd());
  m_toolBar.SelectItemGroup(1);
  m_toolBar.ShowWindow(SW_SHOW);
}

// Both buttons start at the origin; Layout places and shows them in full screen and hides them
// otherwise.
void CMainBar::CreateWindowButtons() {
  const RECT rect{0, 0, kWindowButtonSize, kWindowButtonSize};
  m_btnClose.Create(this, rect, kCloseCommand);
  m_btnClose.SetGlyph(L'r');
  m_btnMinimize.Create(this, rect, kMinimizeCommand);
  m_btnMinimize.SetGlyph(L'0');
  m_btnClose.useScheme = m_btnMinimize.useScheme = m_bUseScheme;
}

void CMainBar::CreateToolTips() {
  // TTS_ALWAYSTIP shows the tips even while the frame is inactive. The buttons must exist by now,
  // so OnCreate calls this last.
  if (!m_toolTip.Create(this, TTS_ALWAYSTIP)) return;
  m_toolTip.SetDelayTime(300);
  for (const ModuleButtonInfo& info : kModuleButtons) {
    m_toolTip.AddTool(&ModuleButton(info.command), LoadText(info.tip).c_str());
  }
  m_toolTip.AddTool(&m_btnClose, LoadText(kCloseTip).c_str());
  m_toolTip.AddTool(&m_btnMinimize, LoadText(kMinimizeTip).c_str());
}

CThemeModuleButton& CMainBar::ModuleButton(UINT command) {
  switch (command) {
    case kViewerButton: return m_btnViewer;
    case kEditorButton: return m_btnEditor;
    case kRawButton: return m_btnRaw;
    default: return m_btnManager;
  }
}

void CMainBar::OnSettingsChanged() {
  // Measure, resize the buttons, then lay out: Layout reads the button widths back from their
  // windows and would otherwise place them by the old ones.
  MeasureRows();
  CreateModuleButtons();
  ::MoveWindow(m_moduleMenuHost.GetSafeHwnd(), kMenuHostMargin, LowerRowTop(m_nMenuBarHeight), m_nWidestMenuBar,
               m_nMenuBarHeight, TRUE);
  Layout();
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

std::array<CExtMenuMaster*, 6> CMainBar::MenuBars() {
  return {&m_menuManager, &m_menuEditor, &m_menuVector, &m_menuViewer, &m_menuRaw, &m_menuMain};
}

// Dividing by 2.0 keeps the half pixel for the rounding. In a lower row of 28 below an upper row
// of 32, a height of 24 gives 32 + 2 = 34 and a height of 19 gives 32 + 5 = 37.
int CMainBar::LowerRowTop(int height) const {
  return m_nUpperRowHeight + RoundHalf((m_nLowerRowHeight - height) / 2.0);
}

void CMainBar::ReloadMenus() {
  for (CExtMenuMaster* bar : MenuBars()) bar->ReloadMenu();
}

void CMainBar::InvalidateMenus() {
  for (CExtMenuMaster* bar : MenuBars()) bar->InvalidateMenu();
}

void CMainBar::Layout() {
  if (m_hWnd == nullptr) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int width = client.right;

  const int menuWidth = m_menuMain.GetBarWidth(TRUE);
  const int menuLeft = width - menuWidth - kMenuHostMargin;
  ::MoveWindow(m_menuHost.GetSafeHwnd(), menuLeft, LowerRowTop(m_nMenuBarHeight), menuWidth, m_nMenuBarHeight, TRUE);
  if (m_toolBar.GetSafeHwnd() != nullptr) {
    // The width of the item group currently selected; the bar's right edge stays 10 pixels left of
    // the main menu.
    const int toolWidth = m_toolBar.CalcGroupWidth(m_toolBar.GetItemGroup());
    ::MoveWindow(m_toolBar.GetSafeHwnd(), menuLeft - kToolBarGap - toolWidth, LowerRowTop(m_nToolBarHeight), toolWidth,
                 m_nToolBarHeight, TRUE);
  }
  if (::IsWindow(m_hModuleBarWnd)) {
    // GetToolRect reads the tool bar's actual window position, so this must follow the move above.
    const RECT tool = GetToolRect();
    ::SetWindowPos(m_hModuleBarWnd, nullptr, tool.left, tool.top, tool.right - tool.left, tool.bottom - tool.top,
                   SWP_NOACTIVATE | SWP_NOZORDER);
  }

  // The running right edge of the room still free in the upper row; each control placed below
  // takes its width and gap off it.
  int right = width - kEdgeMargin;
  const BOOL fullScreen = m_pFrame != nullptr && m_pFrame->IsFullScreen();
  if (fullScreen) {
    // In a bar 1000 wide, close goes to 1000 - 5 - 18 = 977 and minimize to 977 - 3 - 18 = 956, so
    // the module buttons end at 956 - 12 = 944.
    const int closeLeft = width - kEdgeMargin - kWindowButtonSize;
    const int minimizeLeft = closeLeft - 3 - kWindowButtonSize;
    ::SetWindowPos(m_btnClose.GetSafeHwnd(), nullptr, closeLeft, 6, kWindowButtonSize, kWindowButtonSize,
                   SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
    ::SetWindowPos(m_btnMinimize.GetSafeHwnd(), nullptr, minimizeLeft, 6, kWindowButtonSize, kWindowButtonSize,
                   SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
    right = minimizeLeft - m_nButtonGap;
  } else {
    m_btnClose.ShowWindow(SW_HIDE);
    m_btnMinimize.ShowWindow(SW_HIDE);
  }
  // Runs backwards through the table because the buttons are placed from the right. No gap is
  // taken after the leftmost one; the tabs get what is left less the edge margin, and never a
  // negative width.
  for (int i = static_cast<int>(std::size(kModuleButtons)) - 1; i >= 0; --i) {
    CThemeModuleButton& button = ModuleButton(kModuleButtons[i].command);
    RECT rect{};
    ::GetWindowRect(button.GetSafeHwnd(), &rect);
    const int buttonWidth = rect.right - rect.left;
    ::SetWindowPos(button.GetSafeHwnd(), nullptr, right - buttonWidth, 4, buttonWidth, m_nModuleButtonHeight,
                   SWP_NOACTIVATE | SWP_NOZORDER);
    right -= buttonWidth + (i > 0 ? m_nButtonGap : 0);
  }
  ::MoveWindow(m_tabs.GetSafeHwnd(), 0, 0, std::max(0, right - kEdgeMargin), m_nUpperRowHeight, TRUE);
}

RECT CMainBar::GetToolRect() const {
  RECT toolBar{};
  ::GetWindowRect(m_toolBar.GetSafeHwnd(), &toolBar);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&toolBar), 2);
  const int left = kMenuHostMargin + m_nWidestMenuBar + m_nButtonGap;
  // When the tool bar reaches into the menu's space the rectangle collapses to zero width instead
  // of turning inside out. With left at 314 and the tool bar at 310, the right side is 314, not
  // 298.
  return RECT{left, m_nUpperRowHeight, std::max(left, static_cast<int>(toolBar.left) - m_nButtonGap), m_nFullHeight};
}

void CMainBar::SetActiveModule(CWnd* module, HWND barWindow) {
  if (CExtMenuPopup* open = m_menuMain.OpenLevel(); open != nullptr) m_menuMain.CancelMenu();
  // The previous tab's window is hidden only if it differs from the new one and still exists, as
  // its tab may have been destroyed since.
  if (m_hModuleBarWnd != nullptr && m_hModuleBarWnd != barWindow && ::IsWindow(m_hModuleBarWnd)) {
    ::ShowWindow(m_hModuleBarWnd, SW_HIDE);
  }
  // The kind comes from the tab set, not from the module argument, so the tab set must already
  // count the new tab as active.
  const int kind = theModuleTabSet.GetActiveKind();
  const UINT active = ButtonOfKind(kind);
  for (const ModuleButtonInfo& info : kModuleButtons) ModuleButton(info.command).SetActive(info.command == active);

  if (m_pActiveMenuBar != nullptr) m_pActiveMenuBar->CancelMenu();
  CExtMenuMaster* bars[] = {&m_menuManager, &m_menuEditor, &m_menuVector, &m_menuViewer};
  // The kind indexes the array directly, so the array's order has to match the ModuleTab values
  // from kManager to kViewer. Any kind outside that range gets no menu bar.
  m_pActiveMenuBar = kind >= ModuleTab::kManager && kind <= ModuleTab::kViewer ? bars[kind] : nullptr;
  CExtMenuMaster::SetModuleBarMaster(m_pActiveMenuBar);
  m_moduleMenuHost.pMaster = m_pActiveMenuBar;
  if (m_pActiveMenuBar != nullptr) {
    const HWND frame = m_pFrame ? m_pFrame->GetSafeHwnd() : nullptr;
    // The state the frame last told the modules: at start the frame counts as active before
    // it is shown, and the window system's active window is not yet the frame.
    m_pActiveMenuBar->EndMenu(m_pFrame != nullptr && m_pFrame->IsActive());
    m_pActiveMenuBar->SetBarWindow(m_moduleMenuHost.GetSafeHwnd());
    auto* tabBar = dynamic_cast<CMasterTabBar*>(module);
    const HWND single = tabBar != nullptr ? tabBar->GetSinglePanelWindow() : nullptr;
    // Without a single panel window the frame takes the menu's commands (the workspaces, the
    // Manager's panels), so none goes to a window that is no longer there.
    m_pActiveMenuBar->SetOwner(single != nullptr ? single : frame);
    RECT host{};
    ::GetClientRect(m_moduleMenuHost.GetSafeHwnd(), &host);
    // Switching modules does not resize the host, so the newly attached bar is handed the client
    // rectangle here.
    m_pActiveMenuBar->OnBarSize(host);
  }
  ::InvalidateRect(m_moduleMenuHost.GetSafeHwnd(), nullptr, TRUE);

  // Stored before Layout, which places whatever window this member names; the window is shown only
  // afterwards, so it appears already in its place. It is shown without activation, so the switch
  // does not move the focus to it.
  m_hModuleBarWnd = barWindow;
  if (::IsWindow(barWindow)) {
    Layout();
    ::ShowWindow(barWindow, SW_SHOWNOACTIVATE);
    ::RedrawWindow(barWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

BOOL CMainBar::PreTranslateMessage(MSG* pMsg) {
  const BOOL done = CWnd::PreTranslateMessage(pMsg);
  if (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= 0x20D && m_toolTip.GetSafeHwnd() != nullptr) {
    // The tool tip control learns of the mouse only through relayed messages. The base class's
    // answer is returned unchanged, so relaying never swallows a message.
    m_toolTip.RelayEvent(pMsg);
    m_toolTip.Activate(TRUE);
  }
  return done;
}

LRESULT CMainBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (result == -1) return -1;
      // Runs after the base class has handled WM_CREATE; a -1 from here makes the window's
      // creation fail too.
      return OnCreate();
    }
    case WM_ERASEBKGND:
      Paint(reinterpret_cast<HDC>(wParam));
      // Nonzero tells the system that the background is done, so it does not erase again.
      return 1;
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      Layout();
      return result;
    }
    case WM_LBUTTONDBLCLK:
      // A double click on the bar switches full screen.
      if (m_pFrame != nullptr) m_pFrame->SwitchFullScreen();
      break;
    case WM_KLU_FULLSCREEN:
      // The window buttons show only in full screen.
      Layout();
      return 0;
    case WM_COMMAND:
      // The bar's own commands come first. What remains is passed on only if a control sent it
      // (lParam not 0), and with lParam 0, so the frame sees it like a menu command.
      if (OnBarCommand(LOWORD(wParam))) return 0;
      // The tool bar's other commands are the frame's.
      if (m_pFrame != nullptr && lParam != 0) return m_pFrame->SendMessage(message, wParam, 0);
      break;
    case WM_DESTROY:
      // Both global registrations are withdrawn only if they still name this bar's menus, so
      // another bar's are left alone. The second test compares with m_pActiveMenuBar, which is
      // therefore cleared last.
      if (CExtMenuMaster::MainMenuMaster() == &m_menuMain) CExtMenuMaster::SetMainMenuMaster(nullptr);
      if (CExtMenuMaster::ModuleBarMaster() == m_pActiveMenuBar) CExtMenuMaster::SetModuleBarMaster(nullptr);
      m_pActiveMenuBar = nullptr;
      break;
    default:
      // Painted whole on erasing; WM_PAINT and WM_PRINTCLIENT paint the same.
      if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// Everything is derived from the scheme's face colour and drawn into the buffer's DC rather than
// straight to the target. The upper row is darker than the face by 25, or by 35 in a dark scheme.
void CMainBar::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const ScopedMemDCBuffer buffer(target, client);
  HDC dc = buffer.dc();
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(m_bUseScheme);
  const COLORREF upperColour = OffsetColor(scheme.clrFace, scheme.bDark ? -35 : -25);
  const RECT upper{client.left, client.top, client.right, client.top + m_nUpperRowHeight};
  DrawGlossyGradient(dc, upper, upperColour);
  const COLORREF outline = OffsetColor(upperColour, -25);
  Draw3DFrame(dc, upper, outline, outline);
  const RECT lower{client.left, upper.bottom, client.right - 1, client.bottom - 1};
  FillRect3DInclusive(dc, lower, scheme.clrHighlight, scheme.clrShadow, scheme.clrFace);

  // On a dark scheme the lines are lighter than the row, otherwise darker, so that they stand out
  // in both.
  const COLORREF separator = OffsetColor(upperColour, scheme.bDark ? 25 : -25);
  for (const ModuleButtonInfo& info : kModuleButtons) {
    RECT rect{};
    ::GetWindowRect(ModuleButton(info.command).GetSafeHwnd(), &rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    // Half the gap to the right of each button: one ending at 900 has its line at 906 and the next
    // button starts at 912.
    const int x = rect.right + m_nButtonGap / 2;
    DrawLine(dc, x, 6, x, 26, PS_SOLID, 1, separator);
  }
}
