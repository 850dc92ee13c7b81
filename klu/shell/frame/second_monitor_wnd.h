// SPDX-License-Identifier: GPL-3.0-or-later
// The full-screen window on another monitor than the main window's: a borderless pop-up with a
// caption strip, the viewer's own menu bar and tool bar, and one viewer tab bar below them. While
// it is open the viewer follows the browsers' focused item; the module tab set opens and closes
// it and hands it that item.
#pragma once

#include <memory>

#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "kba/folder_items.h"
#include "platform/ui/afx/afxwnd.h"

class CMainReBarPanel;
class CMasterTabBar;
struct IUnknown;

class CSecondMonitorWnd : public CWnd {
 public:
  static constexpr int kCaptionHeight = 28;

  CSecondMonitorWnd();
  ~CSecondMonitorWnd() override;

  // Makes the window over the rectangle (screen coordinates), owned by the parent, with its menu
  // bar, close button and rebar panel; hidden until the caller shows it. FALSE when the window
  // cannot be made.
  BOOL CreateOnMonitor(CWnd* parent, const RECT& rect);
  // Hosts the bar (owned from now on; a bar hosted before loses its panels and goes) and shows
  // the tool bar window in the rebar panel (none for null).
  void SetContent(CMasterTabBar* bar, HWND toolbar);
  // Whether the hosted bar may close; TRUE without one.
  BOOL CanClose();
  // With a viewer bar hosted, its viewer opens the file of the folder's item.
  void ShowItem(IUnknown* folder, KDAITEM item);
  // Lays the rebar panel, the hosted bar and the close button out over the client area.
  void RecalcLayout();

  CMasterTabBar* GetHostedBar() const { return m_pBar.get(); }
  CMainReBarPanel* GetReBarPanel() const { return m_pReBarPanel.get(); }
  HWND GetCloseButton() const { return m_btnClose.GetSafeHwnd(); }
  HWND GetMenuBarWindow() const { return m_menuHost.GetSafeHwnd(); }
  CExtMenuMaster& MenuBar() { return m_menuBar; }
  // The top of the rebar panel: below the caption strip and the menu strip.
  int GetContentTop() const { return kCaptionHeight + m_nMenuStripHeight; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateMenuBar();
  void CreateCloseButton();
  BOOL CreateReBarPanel();
  void DestroyHostedBar();
  void PaintBackground(HDC dc) const;

  std::unique_ptr<CMasterTabBar> m_pBar;
  int m_nThemed = 1;
  CExtMenuMaster m_menuBar;
  CExtMenuHost m_menuHost;
  int m_nMenuStripHeight = 0;
  int m_nMenuBarHeight = 0;
  RECT m_rcMenuBar{};
  std::unique_ptr<CMainReBarPanel> m_pReBarPanel;
  BOOL m_bInLayout = FALSE;
  CThemeToolBarButton m_btnClose;
};
