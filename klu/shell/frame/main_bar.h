// SPDX-License-Identifier: GPL-3.0-or-later
// The strip across the top of the main frame: its upper row holds the module tabs, its lower
// row the bars of the active module. The rebar panel below it holds the active module's rebar.
#pragma once

#include "klu/shell/frame/main_tab_ctrl.h"
#include "platform/ui/afx/afxwnd.h"

class CMasterTabBar;

// The window class of the suite's panels, which the main frame registers.
inline constexpr wchar_t kExtPanelClass[] = L"KLU_WND_EXTPANEL";

class CMainBar : public CWnd {
 public:
  static constexpr int kUpperRowHeight = 32;

  // A visible child of the frame, named "MainBar", id 1, 500 pixels wide and full height.
  BOOL Create(CWnd* frame);
  // Both rows: the upper row and the lower row, which follows the menu font.
  int GetFullHeight() const;
  CMainTabCtrl& Tabs() { return m_tabs; }
  // The bar's own tool window, which a module tab other than a RAW tab shows (null for none).
  HWND GetToolWindow() const { return nullptr; }
  // Switches to a tab's bar (null: none): the previous tab's tool window is hidden, a RAW tab's
  // tool window shown.
  void ShowModuleTools(const CMasterTabBar* bar, HWND tool);
  // Places the bar's rows again after the settings changed.
  void Relayout();
  // Draws the bar's buttons again after their customisation.
  void RefreshButtonGroups();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);

  CMainTabCtrl m_tabs;
  HWND m_hShownTool = nullptr;
};

class CMainReBarPanel : public CWnd {
 public:
  // A visible child of the frame, named "MainReBarPanel", id 2.
  BOOL Create(CWnd* frame);
  // The active module's rebar (null for none).
  void SetReBar(HWND rebar) { m_hReBar = rebar; }
  // Moves the panel and sizes the rebar to fill it.
  void MoveTo(int x, int y, int width, int height);
  // The rebar's bar height, 0 without a rebar.
  int GetReBarHeight() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HWND m_hReBar = nullptr;
};
