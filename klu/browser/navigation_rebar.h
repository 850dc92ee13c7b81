// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser's rebar and the Manager's rebar share: bands that each hold a tool bar of
// the stored layouts, started with the folder navigation buttons, sized for the tool bars' icon
// size, and a command target that receives the bars' commands and notifications, answers
// their update requests on idle and gets the keyboard back from their drop-down buttons. Both
// keep their band layout under the browser rebar's key.
#pragma once

#include <map>
#include <utility>

#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/bars/stored_rebar.h"
#include "klu/controls/themed/theme_pressable.h"

class CKluNavigationReBar : public CKReBarCtrl {
 public:
  CKluNavigationReBar();

  // The window the bars' commands, notifications, update requests and keyboard go to.
  void SetCommandTarget(CWnd* target);
  CWnd* GetCommandTarget() const { return m_pCommandTarget; }
  // Gives the drop-down button of the command, in whichever bar holds it, the callback its arrow
  // runs with the context, in place of the bar's drop-down notification; a command without such
  // a button changes nothing. The button keeps it when its bar is rebuilt.
  void SetButtonCallback(UINT command, ThemeButtonDropDown callback, void* context);
  // Shows or hides the band of that tool bar layout; other bars only repaint.
  void ShowToolBar(int bar, BOOL show);
  // Rebuilds the bar of that layout, or every bar (-1), from its stored layout and fits its band;
  // with a new icon size, every band takes the new button height and item width.
  void OnOptionsChanged(int bar, BOOL iconSizeChanged, int iconSizeMode);
  // The tool bar of that layout, null when the rebar has none.
  CExtToolBarCtrl* GetToolBar(int bar);
  // The band index of the tool bar of that layout (-1: none).
  int BandIndexOfBar(int bar) const;
  // The tool bar of the band at the screen point; the first band's when the point is on none.
  int ToolBarAt(POINT screen) const;
  // The tool bar menu at the screen point: the bars of this rebar, checked while their bands
  // show; a chosen bar's visibility changes in the stored layouts, which every window follows.
  // The customize item, grey while a customize sheet is open, opens one on the tool bar page
  // for the bar at the point. The chosen command, 0 for none.
  UINT ShowToolBarMenu(POINT screen);

  // The tool bar menu and its commands: one per tool bar layout 0, 1 and 2, and the customize sheet.
  static constexpr UINT kToolBarMenu = 2036;
  static constexpr UINT kFirstBarCommand = 10700;
  static constexpr UINT kCustomizeCommand = 10704;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  struct Band {
    CExtToolBarCtrl bar;
    int layout;
    UINT id;
    UINT style;
  };
  // Creates the rebar, a band for each entry, restores the stored band layout and hides the
  // bands of hidden bars; FALSE when the rebar cannot be made.
  BOOL CreateBands(const RECT& rect, CWnd* parent, UINT id, CWnd* target, Band* bands, int count);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Items a band's bar holds after the navigation buttons, before its stored layout places them.
  virtual void AddBandItems(Band& /*band*/) {}
  // The browser rebar widens its only band after a change.
  virtual void AfterOptionsChanged() {}

 private:
  BOOL CreateBand(Band& band);
  bool IsBarShown(int bar) const;
  void FitBand(Band& band);
  // The button height of the icon size mode (0 small, 1 large), which the bands take.
  void ApplyIconSize(int iconSizeMode);
  // The band after an icon size change: its bar switches to the mode and the band takes the new
  // button height and item width.
  void ApplyBandSize(Band& band);
  // The callbacks given by SetButtonCallback, on the buttons of every bar.
  void ApplyButtonCallbacks();

  CWnd* m_pCommandTarget = nullptr;
  Band* m_pBands = nullptr;
  int m_nBands = 0;
  int m_nIconSizeMode = 0;
  int m_nButtonHeight = 24;
  std::map<UINT, std::pair<ThemeButtonDropDown, void*>> m_buttonCallbacks;
};
