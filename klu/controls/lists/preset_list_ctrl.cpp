// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/lists/preset_list_ctrl.h"

#include <algorithm>

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/sysmetrics.h"

namespace {

// Keeps a three-state check (0 none, 1 all, 2 mixed) consistent between group heads and their
// entries, and paints the rows. State changes go through SetState, which ties the enabled flag to
// the check. Both update paths walk the full item sequence, so they rely on entries directly
// following their head.
void SetState(ExtListItem* item, int state) {
  item->check = state;
  item->enabled = state != 0;
}

}  // namespace

CPresetListCtrl::CPresetListCtrl() {
  const int size = std::max(theThemeManager.GetDialogFontHeight() + 4, 20);
  SetItemSize(size, size);
  EnableKeyboardFocus(TRUE);
  EnableGroups(TRUE);
  EnableCheckBoxes(TRUE);
}

void CPresetListCtrl::UpdateGroupChecks() {
  const int count = GetAllItemCount();
  for (int head = 0; head < count; ++head) {
    ExtListItem* group = GetAllItem(head);
    if (!group->head) continue;
    int entries = 0, checked = 0;
    // The run of entries ends at the first item whose level is not 1. With three entries of which
    // two are checked the head gets 2; with no entries both counts are 0 and it gets 0.
    for (int i = head + 1; i < count && GetAllItem(i)->level == 1; ++i, ++entries) checked += GetAllItem(i)->check != 0;
    SetState(group, checked == 0 ? 0 : (checked == entries ? 1 : 2));
  }
}

void CPresetListCtrl::ToggleCheck(int index) {
  ExtListItem* item = GetItem(index);
  if (!item) return;
  const int state = item->check == 0 ? 1 : 0;
  SetState(item, state);
  const int count = GetAllItemCount();
  // The index passed in counts rows, while the walks below need the position among all items.
  const int at = item->allIndex;
  if (item->head) {
    for (int i = at + 1; i < count && GetAllItem(i)->level > 0; ++i) SetState(GetAllItem(i), state);
  } else {
    int head = at - 1;
    while (head >= 0 && !GetAllItem(head)->head) --head;
    if (head >= 0) {
      // -1 means no entry seen yet. Checks of 1, 0, 0 give 1, then 2, and 2 stays whatever
      // follows.
      int combined = -1;
      for (int i = head + 1; i < count && GetAllItem(i)->level == 1; ++i) {
        const int check = GetAllItem(i)->check;
        combined = combined == -1 ? check : (combined == check ? combined : 2);
      }
      SetState(GetAllItem(head), std::max(combined, 0));
    }
  }
  RedrawWnd(this);
  Notify(kExtListCheckToggled, index);
}

void CPresetListCtrl::DrawBackground(HDC dc) {
  const COLORREF window = theThemeManager.GetSysColor(COLOR_WINDOW, theThemeManager.GetScheme(useScheme));
  const RECT area = GetListRect();
  RECT band = area;
  band.right = std::min(area.right, area.left + 2 * GetItemSize().cx);
  GradientFillH(dc, band, OffsetColor(window, -15), window);
  RECT rest{band.right, area.top, area.right, area.bottom};
  FillSolidRectInclusive(dc, rest, window);
}

void CPresetListCtrl::DrawLabel(HDC dc, int index, BOOL selected, const RECT* /*rect*/) {
  const ExtListItem* item = GetItem(index);
  if (!item || !item->file) return;
  RECT r = GetItemRect(index);
  // With a cell width of 20, a head's text starts 63 pixels in and a level 1 entry's 60.
  r.left += item->head ? 3 + 3 * cellWidth : (item->level + 2) * cellWidth;
  // The disabled state wins over the selected one.
  const int state = (!item->enabled || !::IsWindowEnabled(m_hWnd)) ? 4 : selected ? 3 : 1;
  theThemeManager.DrawControlText(dc, *item->file, r, state, item->head, 0, useScheme);
}
