// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's rebar in the main frame's tool-bar area: two bands, each holding a tool bar of
// the stored layouts (the main commands, and the rating and colour label of the current
// image), sized for the icon-size option, whose commands and update requests go to the viewer
// frame. Its band layout is kept under its own key; the tool bars' layouts in the stored
// tool-bar layouts.
#pragma once

#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/bars/stored_rebar.h"

class CViewerReBar : public CKReBarCtrl {
 public:
  // The window id the viewer gives the rebar.
  static constexpr UINT kControlId = 1027;
  // The tool-bar layouts the two bands show, and the bands' ids.
  static constexpr int kMainLayout = 6;
  static constexpr int kAttributesLayout = 11;
  static constexpr UINT kMainBand = 1;
  static constexpr UINT kAttributesBand = 2;
  // Sent to the rebar when the icon-size option changed; wParam the option.
  static constexpr UINT kIconSizeChangedMessage = 0x80A5;
  // The context menu and its commands.
  static constexpr UINT kContextMenu = 2038;
  static constexpr UINT kCustomizeCommand = 10704;
  static constexpr UINT kAttributesBarCommand = 10709;
  static constexpr UINT kMainBarCommand = 10710;

  CViewerReBar();
  ~CViewerReBar() override;

  // Creates the hidden rebar under the parent with its two bands, in their stored order and
  // visibility; FALSE when the rebar window cannot be made.
  BOOL CreateBars(const RECT& rect, CWnd* parent, UINT id);
  // The window the tool bars' commands and update requests go to (the parent until then).
  void SetNotifyWindow(CWnd* frame);
  CWnd* GetNotifyWindow() const { return notifyWindow; }
  // 1 for large icons, 0 for small; both bands take the new button height and widths.
  void SetIconSize(int largeIcons);
  // Rebuilds a bar from its stored layout (6, 11 or -1 for both) or, with the icon size
  // changed, takes the new size; the rebar repaints once afterwards.
  void Refresh(int layout, BOOL iconSizeChanged, int largeIcons);
  // Shows or hides the band of layout 6 or 11; other layouts change nothing. (By band index:
  // CReBarCtrl::ShowBand.)
  void ShowBand(int layout, BOOL show);
  // The current image's values in the attribute tool bar's items.
  void SetRatingIndicator(UINT id, int rating);
  void SetLabelText(UINT id, const CString& text);

  // The context menu prepared for the rebar's current state: the first popup of the menu
  // resource, which the caller destroys through its root (null when it cannot be loaded).
  HMENU LoadContextMenu(HMENU* root) const;
  // Carries out a command chosen in the context menu.
  void OnContextCommand(UINT command);

  CExtToolBarCtrl& GetMainToolBar() { return mainToolBar; }
  CExtToolBarCtrl& GetSecondToolBar() { return secondToolBar; }
  int GetButtonHeight() const { return buttonHeight; }
  int GetIconSize() const { return iconSize; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateToolBar(CExtToolBarCtrl& bar, int layout, BOOL drawSeparators);
  void InsertBand(CExtToolBarCtrl& bar, UINT bandId);
  // The button sizes of the flag; true when the flag changed.
  bool UpdateIconSize(int largeIcons);
  void ResizeBands();
  // The band's least height from the button height, and its width from its bar's group.
  void ResizeBand(CExtToolBarCtrl& bar, UINT bandId);
  void FitBandWidth(CExtToolBarCtrl& bar, UINT bandId);
  void ReapplyLayout(CExtToolBarCtrl& bar, UINT bandId);
  void OnContextMenu(POINT screen);

  CExtToolBarCtrl mainToolBar;
  CExtToolBarCtrl secondToolBar;
  int largeIcons = 0;
  int buttonHeight = 24;
  int iconSize = 16;
  CWnd* notifyWindow = nullptr;
};
