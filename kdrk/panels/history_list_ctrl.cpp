// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/panels/history_list_ctrl.h"

#include <cwchar>
#include <string>

#include "platform/gdi/text.h"

namespace kdrk {

void CHistoryListCtrl::Create(CWnd* parent, UINT id) {
  CreateFromPlaceholder(parent, id, TRUE);
  SetMultiSelect(FALSE);
  EnableKeyboardFocus(TRUE);
}

void CHistoryListCtrl::Fill(const CDevelopHistory& history) {
  const int count = history.GetCount();
  for (int i = 0; i < count; ++i) {
    const std::wstring row = history.RowText(i);
    // The text id of the step's action travels in the item's data pointer, and GetToolTipResource
    // turns it back into a number. It is never a real address and must not be dereferenced.
    void* resource = reinterpret_cast<void*>(static_cast<uintptr_t>(CDevelopHistory::ActionTextId(history.GetStep(i)->id)));
    if (i < GetItemCount()) {
      const wchar_t* shown = GetItemFile(i);
      if (!shown || row != shown) {
        SetItemFile(i, row.c_str());
        SetItemData(i, resource);
      }
    } else {
      ExtListItem* item = NewExtListItem(row.c_str());
      item->data = resource;
      InsertItem(item, i);
      SetItemFile(i, row.c_str());
    }
    if (m_hWnd) Invalidate(FALSE);
  }
  while (GetItemCount() > count) DeleteItem(GetItemCount() - 1, FALSE, FALSE, TRUE);
  // An empty history has no last row; the index below would be -1.
  if (GetItemCount() == 0) return;
  SetCurrent(GetItemCount() - 1, FALSE, TRUE, TRUE);
  EnsureVisible(GetItemCount() - 1);
}

void CHistoryListCtrl::DrawItemText(HDC dc, const wchar_t* text, BOOL selected, BOOL enabled, const RECT& rect,
                                    BOOL bold) {
  const std::wstring row = text ? text : L"";
  // The tab splits the name from the value. Without one, substr(0, npos) yields the whole row as
  // the name and no value is drawn.
  const size_t tab = row.find(L'\t');
  RECT name = rect;
  name.right -= kValueWidth;
  CExtListCtrl::DrawItemText(dc, row.substr(0, tab).c_str(), selected, enabled, name, bold);
  if (tab == std::wstring::npos) return;
  const std::wstring value = row.substr(tab + 1);
  SIZE size{};
  GetTextExtentPoint32W(dc, value.c_str(), static_cast<int>(value.size()), &size);
  RECT right = rect;
  // Right-aligned, but never wider than the value column. With the right edge at 200, a text of 25
  // pixels starts at 173, while one of 60 is held at 160 so as not to run over the name.
  right.left = std::max(rect.right - kValueWidth, rect.right - size.cx - 2);
  CExtListCtrl::DrawItemText(dc, value.c_str(), selected, enabled, right, bold);
}

UINT CHistoryListCtrl::GetToolTipResource(int index, HINSTANCE* /*module*/) {
  return static_cast<UINT>(reinterpret_cast<uintptr_t>(GetItemData(index)));
}

}  // namespace kdrk
