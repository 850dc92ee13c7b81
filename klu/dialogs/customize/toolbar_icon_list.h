// SPDX-License-Identifier: GPL-3.0-or-later
// The button lists of the customize sheet's tool bar page: the buttons a tool bar may take,
// and the buttons it shows, in order, ended by a row that stands for the bar's end.
#pragma once

#include <vector>

#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/lists/ext_list_ctrl.h"

class CToolBarIconListCtrl : public CExtListCtrl {
 public:
  static constexpr int kAvailableMode = 0;
  static constexpr int kCurrentMode = 1;

  CToolBarIconListCtrl();

  // The current list's rows may be dragged within it.
  void SetMode(int mode);
  int GetMode() const { return m_nMode; }
  // One row per button; the current list ends with the end row, and its first row is current.
  void Fill(const std::vector<SExtToolBarEntry>& buttons);
  // Every row but the end row, as a tool bar's buttons.
  std::vector<SExtToolBarEntry> Buttons() const;
  ExtListItem* NewButtonRow(const SExtToolBarEntry& button) const;
  bool IsEndRow(int index) const;
  static int RowCommand(const ExtListItem* row);
  static int RowType(const ExtListItem* row);
  static void SetRowType(ExtListItem* row, int type);

  void DrawBackground(HDC dc) override;
  void DrawLabel(HDC dc, int index, BOOL selected, const RECT* rect) override;

 private:
  CString m_strSeparator;
  CString m_strEnd;
  int m_nMode = -1;
};
