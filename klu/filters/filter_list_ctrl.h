// SPDX-License-Identifier: GPL-3.0-or-later
// The list of a filter chain's elements: one row per element with its command's icon and a
// check box for whether it runs. Over images in memory the output elements (Format, FormatWeb
// and Path), which do nothing there, are tinted, marked and explained by a tip. A row whose
// icon is 0 is a separator (the add-filter list uses them between groups).
#pragma once

#include "klu/controls/lists/ext_list_ctrl.h"

class CFilterListCtrl : public CExtListCtrl {
 public:
  static constexpr COLORREF kOutputTint = RGB(252, 220, 220);
  static constexpr UINT kFormatTip = 30912, kRenameTip = 30914;
  static constexpr int kOutputIcon = 162;
  static constexpr UINT kFormatCommand = 10020, kFormatWebCommand = 10384, kPathCommand = 10058;

  CFilterListCtrl();

  void EnableChecks(BOOL on);
  BOOL ChecksShown() const { return checksShown_; }
  static BOOL IsOutput(int command);

  // Set by the dialog when its sources are images in memory.
  BOOL markOutputs = FALSE;

  const wchar_t* GetToolTipText(int index) override;

 protected:
  void DrawItem(HDC dc, int index, BOOL selected, BOOL erase) override;
  void DrawItemIcon(HDC dc, int index) override;
  void DrawLabel(HDC dc, int index, BOOL selected, const RECT* rect) override;

 private:
  CString formatTip_, renameTip_;
  BOOL checksShown_ = FALSE;
};
