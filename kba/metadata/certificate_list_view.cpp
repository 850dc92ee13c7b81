// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/certificate_list_view.h"

#include "platform/ui/list_view.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Fills a list view through window messages, one item per certificate with its texts set column by
// column. Column 0 must be written first, because it inserts the item that the other columns then
// write to.
void SetColumnText(HWND list, int row, int column, const std::string& text) {
  std::wstring wide = kp::Utf8ToWide(text);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = column;
  item.pszText = wide.data();
  // An insertion takes its row from iItem, a text change from wParam. SendMessageW returns only
  // after handling, so the local string lives long enough.
  SendMessageW(list, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, column == 0 ? 0 : static_cast<WPARAM>(row),
               reinterpret_cast<LPARAM>(&item));
}

}  // namespace

void FillCertificateListView(HWND list, const std::vector<CertificateRow>& rows) {
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i);
    SetColumnText(list, row, 0, rows[i].serial);
    SetColumnText(list, row, 1, rows[i].issuer_shown);
    SetColumnText(list, row, 2, rows[i].valid_to);
  }
  if (rows.empty()) return;
  LVITEMW state{};
  state.mask = LVIF_STATE;
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
}
