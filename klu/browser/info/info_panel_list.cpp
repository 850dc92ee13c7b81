// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/info/info_panel_list.h"

#include <algorithm>
#include <cstdint>

#include "klu/browser/info/info_panel_captions.h"
#include "klu/browser/info/info_panel_fields.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "platform/gdi/text.h"

namespace {

// Links the settings list to the shared field table. FillInformationPanelList adds one line per
// table row, and each line carries its row index, through which FieldIndex finds the row again.
// Clicks change only the mode held in the line's check; ExchangeModes copies modes to or from the
// table. The texts below are indexed by mode, so they must keep the order 0, 1, 2.
constexpr UINT kModeTexts[] = {kInfoModeHiddenText, kInfoModeAlwaysText, kInfoModeWhenNotEmptyText};

ExtListItem* NewLine(const std::wstring& text, int fieldIndex, const InfoPanelField& field) {
  ExtListItem* line = NewExtListItem(text.c_str());
  line->file = new CString(text.c_str());
  // The pointer holds the row number itself, so null here means row 0, not a missing value.
  line->data = reinterpret_cast<void*>(static_cast<intptr_t>(fieldIndex));
  const bool group = field.kind == kInfoFieldGroup;
  line->head = line->expanded = group;
  line->level = group ? 0 : 1;
  line->check = group ? 0 : field.displayMode;
  return line;
}

}  // namespace

CInformationPanelListCtrl::CInformationPanelListCtrl() {
  // A font height of 13 gives 17 and is raised to 20; a height of 18 gives 22.
  const int size = std::max(theThemeManager.GetDialogFontHeight() + 4, 20);
  SetItemSize(size, size);
  EnableKeyboardFocus(TRUE);
  EnableGroups(TRUE);
  EnableCheckBoxes(TRUE);
}

// Takes an index into all lines, collapsed ones included; a caller with a visible index must go
// through the line's allIndex.
int CInformationPanelListCtrl::FieldIndex(int index) const {
  const ExtListItem* line = GetAllItem(index);
  return line ? static_cast<int>(reinterpret_cast<intptr_t>(line->data)) : -1;
}

void CInformationPanelListCtrl::ExchangeModes(int direction) {
  InfoPanelField* fields = InfoPanelFields();
  // Runs over all lines, so modes inside collapsed groups are copied too.
  for (int i = 0; i < GetAllItemCount(); ++i) {
    ExtListItem* line = GetAllItem(i);
    if (line->head) continue;
    InfoPanelField& field = fields[FieldIndex(i)];
    if (direction == kModesIntoTable) field.displayMode = static_cast<BYTE>(line->check);
    if (direction == kModesIntoList) line->check = field.displayMode;
  }
  RedrawWnd(this);
}

void CInformationPanelListCtrl::ToggleCheck(int index) {
  ExtListItem* line = GetItem(index);
  if (!line || line->head) return;
  line->check = (line->check + 1) % 3;
  RedrawItem(index);
  Notify(kExtListCheckToggled, index);
}

// The box sits in the cell at the line's indent, right before its text.
RECT CInformationPanelListCtrl::GetCheckBoxRect(int index) const {
  const ExtListItem* line = GetItem(index);
  if (!line || line->head) return RECT{};
  const RECT row = GetItemRect(index);
  const int h = rowHeight;
  // With a row height of 20, level 1 and a row at left 0, top 40, the box spans 23 to 36 across
  // and 43 to 56 down.
  const int cell = row.left + h * line->level;
  return RECT{cell + 3, row.top + 3, cell + h - 4, row.bottom - 4};
}

void CInformationPanelListCtrl::DrawItemLabel(HDC dc, int index, BOOL selected, BOOL enabled, const RECT* rect) {
  CExtListCtrl::DrawItemLabel(dc, index, selected, enabled, rect);
  const ExtListItem* line = GetItem(index);
  // Keeps the index into kModeTexts within 0 to 2.
  if (!line || line->head || line->check < 0 || line->check > 2) return;
  const RECT r = rect ? *rect : GetTextRect(index);
  const int state = (!enabled || !::IsWindowEnabled(m_hWnd)) ? 4 : 1;
  theThemeManager.DrawControlText(dc, LoadText(kModeTexts[line->check]).c_str(), r, state, FALSE, DT_RIGHT,
                                  useScheme);
}

void FillInformationPanelList(CInformationPanelListCtrl& list, IKdaItem* item) {
  const std::vector<std::wstring> captions = FormatInfoPanelCaptions(item);
  const InfoPanelField* fields = InfoPanelFields();
  for (int i = 0; i < InfoPanelFieldCount(); ++i) {
    const InfoPanelField& field = fields[i];
    const bool textRow = field.kind == kInfoFieldGroup || field.kind == kInfoFieldCaption;
    // The captions are indexed by table row, so they must run parallel to the table.
    const std::wstring text = textRow ? LoadText(static_cast<UINT>(field.id)) : CutBeforeLastColon(captions[i]);
    list.AddItem(NewLine(text, i, field), FALSE, FALSE);
  }
  list.RecalcLayout();
}
