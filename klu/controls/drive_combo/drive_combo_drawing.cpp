// SPDX-License-Identifier: GPL-3.0-or-later
// How the location chooser's entries look: a location with its small shell icon and its text,
// a heading as grey text over a grey line, the selected location on the highlight colour.
#include <string>

#include "kba/folder_api.h"
#include "klu/controls/drive_combo/drive_combo_ctl.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/combobox.h"
#include "platform/ui/image_list.h"
#include "platform/ui/messages.h"

namespace {

constexpr int kSmallIconSize = 16;
// The text ends this far before the drop-down button in the selection field.
constexpr int kFieldTextGap = 4;

// The item's icon in the small shell image list: the first index in the list, the second in
// the selection field; -1 when unknown.
int IconOf(IKdaItem* item, bool inList) {
  int32_t icon = -1, open = -1;
  if (!item || FAILED(item->GetIconInfo(&icon, &open, nullptr, nullptr))) return -1;
  return inList ? icon : open;
}

void DrawHeading(HDC dc, const RECT& rect, const RECT& textArea, const std::wstring& text, int scheme) {
  const COLORREF grey = theThemeManager.GetSysColor(COLOR_GRAYTEXT, scheme);
  const int middle = (rect.top + rect.bottom) / 2;
  DrawSolidLine(dc, rect.left + 3, middle, rect.right - 5, middle, grey);
  // The text on the window colour hides the line behind it.
  const HGDIOBJ oldFont = SelectObject(dc, theThemeManager.GetDialogFont());
  const int oldMode = SetBkMode(dc, OPAQUE);
  const COLORREF oldBack = SetBkColor(dc, theThemeManager.GetSysColor(COLOR_WINDOW, scheme));
  const COLORREF oldText = SetTextColor(dc, grey);
  RECT area = textArea;
  DrawTextW(dc, text.c_str(), -1, &area, DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

}  // namespace

void CDriveComboBoxCtl::DrawItem(LPDRAWITEMSTRUCT item) {
  const int index = static_cast<int>(item->itemID);
  const bool inField = (item->itemState & ODS_COMBOBOXEDIT) != 0;
  DrawComboItem(item->hDC, &item->rcItem, index, (item->itemState & ODS_SELECTED) != 0, inField ? 0 : 1,
                inField ? ODT_COMBOBOX : ODT_LISTBOX);
}

void CDriveComboBoxCtl::DrawComboItem(HDC dc, const RECT* rect, int index, BOOL selected, int inList, int type) {
  const SDriveComboEntry* entry = Entry(index);
  if (!entry) return;
  const bool heading = entry->kind == 1;
  const bool highlighted = selected && !heading;
  const int scheme = theThemeManager.GetScheme(useScheme);
  RECT background = *rect;
  background.left += 2;
  background.right -= 2;
  const HBRUSH fill = CreateSolidBrush(theThemeManager.GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW, scheme));
  FillRect(dc, &background, fill);
  DeleteObject(fill);

  CString string;
  GetLBText(index, string);
  const std::wstring text = L" " + std::wstring(string.GetString()) + L" ";
  RECT textArea = *rect;
  ::OffsetRect(&textArea, 2, 2);
  if (type == ODT_COMBOBOX) textArea.right = ComboBoxInfoOf(m_hWnd).rcButton.left - kFieldTextGap;
  if (heading) return DrawHeading(dc, *rect, textArea, text, scheme);

  const int icon = entry->items.empty() ? -1 : IconOf(entry->items[0], inList != 0);
  if (icon >= 0) {
    const int top = rect->top + (rect->bottom - rect->top - kSmallIconSize) / 2;
    ImageList_Draw(KdaFolderGetSmallImageList(), icon, dc, rect->left + 2, top, ILD_TRANSPARENT);
    textArea.left = rect->left + 2 + kSmallIconSize + 2 + 2;
  }
  DrawTextInColour(dc, text.c_str(), textArea, theThemeManager.GetDialogFont(),
                   DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS,
                   theThemeManager.GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT, scheme));
}
