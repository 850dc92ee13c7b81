// SPDX-License-Identifier: GPL-3.0-or-later
// The panel list: a scrolling column of panel containers, each under a header bar with its
// caption, an expand glyph and an optional check box and options button. A click on a header
// expands or collapses its panel, a right click offers a menu that shows or hides panels, the
// wheel and the own scroll bar scroll the column, and Tab moves through the items of all panels.
#pragma once

#include <memory>
#include <vector>

#include "klu/controls/themed/theme_scrollbar.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"

class CExtPanelContainer;

struct PanelEntry {
  CString strCaption;
  BOOL bExpanded = TRUE;
  BOOL bVisible = TRUE;
  // Owned by the list once added.
  CExtPanelContainer* pContainer = nullptr;
  int nGroup = 0;
};

class CExtPanelCtrl : public CWnd {
 public:
  // The first command of the show-or-hide menu; panel i is this + i.
  static constexpr UINT kFirstPanelCommand = 100;

  // Registers the window class.
  CExtPanelCtrl();
  ~CExtPanelCtrl() override;

  virtual void DrawItem(HDC dc, int panel);
  virtual void DrawBackground(HDC dc);

  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  // Takes the container's expanded and visible state, and the container.
  void AddPanel(const PanelEntry& entry);
  void LayoutPanels();
  // Empty for a panel that is not shown.
  RECT GetHeaderRect(int panel) const;
  RECT GetBodyRect(int panel) const;
  int GetTotalHeight() const;
  void UpdateScrollBar();
  void RedrawHeader(int panel);
  void MoveFocus(BOOL backward);
  BOOL IsPanelShown(int panel) const;
  int GetPanelCount() const { return static_cast<int>(panels.size()); }
  PanelEntry* GetPanel(int panel) const;
  // The show-or-hide menu as the right click shows it (the caller destroys it), and what a
  // command chosen from it does (0 does nothing).
  HMENU BuildPanelMenu() const;
  void OnPanelMenuCommand(UINT command);
  CThemeScrollBar& GetScrollBar() { return wndScrollBar; }

  BOOL bUseScheme = TRUE;
  CWnd* pNotifyWnd = nullptr;
  int nHeaderHeight = 25;
  int nScrollWidth = 0;
  int nScrollPos = 0;
  int nGroupFilter = 0;
  RECT rcNcMargin{0, 0, 0, 0};
  RECT rcMargin{1, 0, 1, 0};
  BOOL bShowHeaders = TRUE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  bool PassesFilter(const PanelEntry& entry) const { return nGroupFilter == -1 || nGroupFilter == entry.nGroup; }
  RECT BarRect() const;
  // The top of the panel's header, or false for a panel that is not shown.
  bool PanelTop(int panel, int* top) const;
  int BodyHeight(int panel) const;
  void Paint(HDC target);
  void OnLeftButton(POINT point);
  void OnRightButton(POINT point);
  void Scroll(int code, int thumb);
  void RepaintAll();
  void DestroyPanels();

  std::vector<std::unique_ptr<PanelEntry>> panels;
  CThemeScrollBar wndScrollBar;
};
