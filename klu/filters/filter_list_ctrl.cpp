// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/filter_list_ctrl.h"

#include <algorithm>
#include <cmath>

#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

// Draws the rows of a filter chain on top of the base list's own drawing. An item's icon field
// holds its command id, and the drawing and tip code choose a row's look from that id together
// with markOutputs. Rows are at least 20 pixels high and grow with the dialog font.
CFilterListCtrl::CFilterListCtrl()
    : formatTip_(LoadText(kFormatTip).c_str()), renameTip_(LoadText(kRenameTip).c_str()) {
  rowHeight = std::max(20, theThemeManager.GetDialogFontHeight() + 4);
  cellWidth = 210;
  marginLeft = 0;
  EnableKeyboardFocus(TRUE);
}

void CFilterListCtrl::EnableChecks(BOOL on) {
  EnableCheckBoxes(on);
  // Kept as a copy because DrawItemIcon needs it to decide whether an unchecked row looks
  // disabled.
  checksShown_ = on;
}

BOOL CFilterListCtrl::IsOutput(int command) {
  return command == static_cast<int>(kFormatCommand) || command == static_cast<int>(kFormatWebCommand) ||
         command == static_cast<int>(kPathCommand);
}

void CFilterListCtrl::DrawItem(HDC dc, int index, BOOL selected, BOOL erase) {
  const ExtListItem* item = GetItem(index);
  const RECT r = GetItemRect(index);
  if (item != nullptr && markOutputs && IsOutput(item->icon)) {
    const HBRUSH tint = CreateSolidBrush(kOutputTint);
    FillRect(dc, &r, tint);
    DeleteObject(tint);
    // The tint is already the background, so the base call must not be asked to erase over it.
    erase = FALSE;
  }
  CExtListCtrl::DrawItem(dc, index, selected, erase);
  if (item != nullptr && item->icon == 0) {
    const int y = (r.top + r.bottom) / 2;
    // Drawn after the base call so that it stays on top: one pixel high at mid-row, inset by 10 at
    // each side. The system brush is shared and, unlike the tint brush, is not deleted.
    const RECT line{r.left + 10, y, r.right - 10, y + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
  }
}

void CFilterListCtrl::DrawItemIcon(HDC dc, int index) {
  const ExtListItem* item = GetItem(index);
  if (item == nullptr || !markOutputs || !IsOutput(item->icon)) {
    CExtListCtrl::DrawItemIcon(dc, index);
    return;
  }
  // Without check boxes the icon is drawn enabled whatever the item's check value holds.
  const BOOL enabled = !checksShown_ || item->check == 1;
  DrawRowStockIcon(dc, GetIconRect(index), kOutputIcon, enabled);
}

// A row names its element by its text: it stands for no file.
void CFilterListCtrl::DrawLabel(HDC dc, int index, BOOL selected, const RECT* rect) {
  const ExtListItem* item = GetItem(index);
  if (item == nullptr || item->text[0] == L'\0') return;
  DrawItemText(dc, item->text, selected, item->enabled, rect != nullptr ? *rect : GetTextRect(index), FALSE);
}

const wchar_t* CFilterListCtrl::GetToolTipText(int index) {
  const ExtListItem* item = GetItem(index);
  if (item == nullptr || !markOutputs) return nullptr;
  if (item->icon == static_cast<int>(kFormatCommand) || item->icon == static_cast<int>(kFormatWebCommand)) {
    // The pointer refers to the control's own string, so callers must not free it.
    return formatTip_.GetString();
  }
  return item->icon == static_cast<int>(kPathCommand) ? renameTip_.GetString() : nullptr;
}
