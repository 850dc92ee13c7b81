// SPDX-License-Identifier: GPL-3.0-or-later
// The develop history beside the film strip: one row per step, its action's name on the left
// and, for a numeric change, the new value right-aligned in the row's last 40 pixels; the name's
// text is the row's tooltip. Refilling keeps rows that did not change and makes the last current.
#pragma once

#include "kdrk/settings/develop_history.h"
#include "klu/controls/lists/ext_list_ctrl.h"

namespace kdrk {

class CHistoryListCtrl : public CExtListCtrl {
 public:
  static constexpr int kValueWidth = 40;

  // Over the dialog's placeholder: single selection, the keyboard on.
  void Create(CWnd* parent, UINT id);
  // The rows brought in line with the history's steps; the last one current and in view.
  void Fill(const CDevelopHistory& history);

 protected:
  void DrawItemText(HDC dc, const wchar_t* text, BOOL selected, BOOL enabled, const RECT& rect, BOOL bold) override;
  UINT GetToolTipResource(int index, HINSTANCE* module) override;
};

}  // namespace kdrk
