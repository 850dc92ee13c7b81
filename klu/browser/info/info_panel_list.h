// SPDX-License-Identifier: GPL-3.0-or-later
// The settings list of the information panel: one line per row of the field table, group
// rows as collapsible headers, every other line with a display mode (hidden, always shown,
// shown when not empty) that a click on its box steps through and whose text it shows at
// the right.
#pragma once

#include "klu/controls/lists/ext_list_ctrl.h"

struct IKdaItem;

// Language-module texts of the three display modes.
constexpr UINT kInfoModeHiddenText = 31089;
constexpr UINT kInfoModeAlwaysText = 31097;
constexpr UINT kInfoModeWhenNotEmptyText = 31098;

// Which way ExchangeModes copies.
enum InfoModeExchange : int { kModesIntoTable = 1, kModesIntoList = 2 };

class CInformationPanelListCtrl : public CExtListCtrl {
 public:
  CInformationPanelListCtrl();

  // direction kModesIntoTable: every line's mode into its row's display mode; kModesIntoList:
  // the rows' display modes into the lines.
  void ExchangeModes(int direction);
  // The table row a line stands for.
  int FieldIndex(int index) const;
  // The line's mode goes on to the next one: hidden, always, when not empty, hidden.
  void ToggleCheck(int index) override;
  // The box a click steps the mode with; none on group headers.
  RECT GetCheckBoxRect(int index) const override;

 protected:
  void DrawItemLabel(HDC dc, int index, BOOL selected, BOOL enabled, const RECT* rect) override;
};

// Appends one line per row of the field table, in table order, with each row's display mode:
// a group row's caption text as an expanded header; token and item rows with their caption
// formatted for `item` (cut before its last colon); the caption row with its text.
void FillInformationPanelList(CInformationPanelListCtrl& list, IKdaItem* item);
