// SPDX-License-Identifier: GPL-3.0-or-later
// The strip across the top of the main frame. Its upper row holds the module tabs on the left
// and, right-aligned, the four module buttons (and in full screen the minimize and close
// buttons); its lower row holds the active module's menu bar on the left and, on the right, the
// main tool bar and the main menu's picture items. The module tab set creates it, moves it into
// the full-screen bar and tells it which module became active.
#pragma once

#include <array>

#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/themed/theme_module_button.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/shell/frame/main_rebar_panel.h"
#include "klu/shell/frame/main_tab_ctrl.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxwnd.h"

class CMainFrame;
class CMsgCenterMessages;

// The window class of the suite's panels, which the main frame registers.
inline constexpr wchar_t kExtPanelClass[] = L"KLU_WND_EXTPANEL";

// The commands of the main bar's buttons and menus.
enum MainBarCommand : UINT {
  kManagerButton = 1,
  kViewerButton = 2,
  kEditorButton = 3,
  kRawButton = 4,
  kFirstNewsCommand = 1624,
  kLastNewsCommand = 1723,
  kCloseCommand = 10509,
  kCheckNewsCommand = 10525,
  kMarkNewsReadCommand = 10526,
  kMinimizeCommand = 10527,
  kMessagesCommand = 10528,
  kSecondMonitorCommand = 10539,
};

class CMainBar : public CWnd {
 public:
  static constexpr int kUpperRowHeight = 32;

  // A visible child of the frame, named "MainBar", id 1, 500 pixels wide and full height.
  BOOL Create(CWnd* frame);
  // Both rows: the upper row and the lower row, which follows the menu font.
  int GetFullHeight() const { return m_nFullHeight; }
  CMainTabCtrl& Tabs() { return m_tabs; }

  // A tab became active: its module window (the tab's bar) and the window the bar shows for the
  // tab in its lower row (null for none). The module buttons mark the kind, the kind's menu bar
  // becomes the current one and the tab's window replaces the previous tab's.
  void SetActiveModule(CWnd* module, HWND barWindow);
  // Places the main menu, the tool bar, the window and module buttons and the tabs.
  void Layout();
  // Measures the rows and the buttons again from the look object, then lays out.
  void OnSettingsChanged();
  // The window that receives the Manager menu bar's commands.
  void SetManagerMenuOwner(HWND owner) { m_menuManager.SetOwner(owner); }
  HWND GetManagerMenuOwner() const { return m_menuManager.GetOwner(); }
  // Every menu bar builds its menu again now, or before its next drop-down.
  void ReloadMenus();
  void InvalidateMenus();
  // The tool bar takes its stored layout and its drop-downs again.
  void RefreshToolBar();

  // The lower row's room between the module's menu bar and the tool bar, where a tab's own
  // window goes.
  RECT GetToolRect() const;
  // The menu bar of the active module, null for a RAW converter tab.
  CExtMenuMaster* GetActiveMenuBar() const { return m_pActiveMenuBar; }
  CExtMenuMaster& MainMenu() { return m_menuMain; }
  CExtMenuHost& ModuleMenuHost() { return m_moduleMenuHost; }
  CExtMenuHost& MainMenuHost() { return m_menuHost; }
  CExtToolBarCtrl& ToolBar() { return m_toolBar; }
  CThemeModuleButton& ModuleButton(UINT command);
  CThemeToolBarButton& CloseButton() { return m_btnClose; }
  CThemeToolBarButton& MinimizeButton() { return m_btnMinimize; }
  CToolTipCtrl& ToolTip() { return m_toolTip; }

  // The drop-downs of the tool bar's full-screen and messages buttons: they build their menu,
  // let the update handlers set its items, show it below the button and carry out the choice.
  void ShowFullScreenMenu(HWND button);
  void ShowNewsMenu(HWND button);
  // Carries out a command of the bar's buttons and menus; FALSE for another command.
  BOOL OnBarCommand(UINT command);

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int OnCreate();
  void CreateModuleButtons();
  void CreateMenuBars();
  void CreateToolBar();
  void CreateWindowButtons();
  void CreateToolTips();
  void MeasureRows();
  // The top of a control of that height centred in the lower row.
  int LowerRowTop(int height) const;
  // Every menu bar: the modules' and the main menu's.
  std::array<CExtMenuMaster*, 6> MenuBars();
  BOOL UpdateCommand(CCmdUI* state);
  void ShowMessagesIcon(int icon);
  void TrackMenu(HMENU menu, HWND button);
  void Paint(HDC dc);

  CExtMenuHost m_menuHost;
  CExtMenuHost m_moduleMenuHost;
  CMainTabCtrl m_tabs;
  CExtMenuMaster* m_pActiveMenuBar = nullptr;
  HWND m_hModuleBarWnd = nullptr;
  CExtMenuMaster m_menuManager, m_menuEditor, m_menuVector, m_menuViewer, m_menuRaw, m_menuMain;
  CToolTipCtrl m_toolTip;
  CMainFrame* m_pFrame = nullptr;
  CExtToolBarCtrl m_toolBar;
  CThemeToolBarButton m_btnClose, m_btnMinimize;
  CThemeModuleButton m_btnManager, m_btnViewer, m_btnEditor, m_btnRaw;
  int m_nButtonGap = 12;
  int m_nModuleButtonHeight = 24;
  int m_nModuleButtonPadding = 18;
  int m_nMenuBarHeight = 0;
  int m_nLowerRowHeight = 28;
  int m_nUpperRowHeight = kUpperRowHeight;
  int m_nToolBarHeight = 24;
  int m_nFullHeight = 0;
  int m_nWidestMenuBar = 0;
  int m_bUseScheme = 1;
  int m_bLargeIcons = 0;
};

// The lower row's height for a menu metric: 28 below 25, else the metric plus 4.
int MainBarLowerRowHeight(int menuMetric);

// The news entries above the news menu's own items: messages and group headings in list order
// with commands from 1624 on (at most 100), indented by four blanks per depth, a separator above
// each group heading but the first entry and one below the last entry; an entry's data is its
// new mark. Without entries the mark-all-read item is disabled.
void InsertNewsItems(HMENU menu, const CMsgCenterMessages& messages);
