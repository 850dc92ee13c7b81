// SPDX-License-Identifier: GPL-3.0-or-later
// The filter bar's main panel, always shown: a caption and a row of toggle buttons, one for
// each condition panel (checked while it is shown) and one that closes them all (checked while
// none is shown), with dividers between them. The row stays centred as the panel widens.
#pragma once

#include "klu/browser/bars/filter_bar_panel_base.h"
#include "klu/controls/ext_div_static_ctrl.h"
#include "klu/controls/themed/theme_static.h"
#include "klu/controls/themed/theme_tool_bar_button.h"

class CKluBrowserFilterBar;

class CKluBrowserFilterBar_Main : public CKluBrowserFilterBar_PanelBase {
 public:
  static constexpr UINT kTemplate = 3038;
  static constexpr int kCaptionId = 20210;
  static constexpr int kTextButtonId = 20211;
  static constexpr int kAttrButtonId = 20204;
  static constexpr int kGpsButtonId = 20208;
  static constexpr int kNoneButtonId = 20209;
  static constexpr int kFirstDividerId = 20205;
  static constexpr int kButtonCount = 4;
  static constexpr int kDividerCount = 3;
  // The room around each divider, and its width.
  static constexpr int kDividerGap = 8;
  static constexpr int kDividerWidth = 2;
  // Added to a button's text width.
  static constexpr int kButtonPadding = 24;
  static constexpr UINT kRefilterDelayMs = 500;

  CKluBrowserFilterBar_Main();

  BOOL CreatePanel(CWnd* parent) override;
  // Checks each condition panel's button while that panel is shown, and the last button while
  // none is; unless noNotify, the browser is told that the bar's height may have changed.
  void UpdateButtons(BOOL noNotify);
  // Shows the panel when it is hidden, hides it otherwise; the bar lays out and refilters soon.
  void TogglePanel(CKluBrowserFilterBar_PanelBase* panel);
  // Hides the three condition panels; the bar lays out and refilters soon.
  void CloseAllPanels();
  // The button's text width in the buttons' font, measured on a screen DC, plus the padding.
  static int MeasureButton(CWnd* button);
  // The buttons in row order: text, attribute, GPS panel, none.
  CThemeToolBarButton& Button(int index) { return buttons_[index]; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CKluBrowserFilterBar* Bar() const;
  void LayOutRow();
  // Lays the bar out again, sets the checks and asks for a refilter after the usual delay.
  void AfterPanelsChanged();

  CThemeToolBarButton buttons_[kButtonCount];
  CExtDivStaticCtrl dividers_[kDividerCount];
  CThemeStatic caption_;
};
