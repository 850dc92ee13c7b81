// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/information_page_list.h"

#include <cwchar>

#include "kba/kim_info.h"
#include "kba/strings.h"
#include "kbadlgs/res/information_page_ids.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/list_view.h"
#include "platform/ui/styles.h"

namespace {

// Builds the rows that both list pages show. A value row starts with ReadInformationValue, which
// pairs the photo's value with the edit kind allowed for it; AddInformationRow then stores that
// pair in a MetadataRow attached to the row, where the edit kind, item id and date stay with it.
// Headings use the same record with a colour and no edit kind.
constexpr int kNameWidth = 180, kMarkerWidth = 16;

std::wstring ResourceText(UINT id) {
  std::wstring text;
  Kba::LoadStringExW(nullptr, id, text);
  return text;
}

}  // namespace

BOOL CInformationListPage::OnInitDialog() {
  CPropertiesPP::OnInitDialog();
  list.Init(AfxGetResourceHandle(), IDB_INFORMATION_MARKERS, ResourceText(IDS_INFO_EMPTY_VALUE).c_str());
  list.SubclassDlgItem(listId, this);
  list.ModifyStyle(0, LVS_OWNERDRAWFIXED);
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  RECT client{};
  list.GetClientRect(&client);
  list.InsertColumn(0, ResourceText(IDS_INFO_COLUMN_NAME).c_str(), LVCFMT_LEFT, kNameWidth);
  // The width is worked out once from the client area at this moment: 600 wide with a margin of
  // 196 gives 404, and 180 + 404 + 16 fill the list.
  list.InsertColumn(1, ResourceText(IDS_INFO_COLUMN_VALUE).c_str(), LVCFMT_LEFT, client.right - valueMargin);
  list.InsertColumn(2, L"", LVCFMT_LEFT, kMarkerWidth);
  AddToResizeStack(&list, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  // Set last, so that a load finds either no list or one with its columns in place.
  listReady = true;
  return TRUE;
}

int AddInformationHeading(CMetadataListCtrl& list, UINT textId) {
  const int row = list.InsertItem(list.GetItemCount(), ResourceText(textId).c_str());
  list.SetItemData(row, reinterpret_cast<DWORD_PTR>(new MetadataRow{kInformationHeadingColour, MLE_NONE, 0, {}, 0}));
  return row;
}

InformationValue ReadInformationValue(IKdaItem* item, uint32_t id, int editKind, BOOL pageReadOnly,
                                      DetailBuffers buffers) {
  InformationValue read;
  read.detail = ReadItemDetail(item, id, buffers);
  InfoItemDetails details{};
  details.id = id;
  // Only the id is filled in for the check, so the answer depends on the item and not on what this
  // photo holds.
  read.editKind = (pageReadOnly || IsDetailReadOnly(details)) ? MLE_NONE : editKind;
  return read;
}

int AddInformationRow(CMetadataListCtrl& list, const std::wstring& name, const std::wstring& value,
                      const InformationValue& read, uint32_t id, int marker) {
  // Stays zero for values that are not dates and for a missing date.
  FILETIME date{};
  if (read.detail && read.detail->details.type == kInfoTypeFileTime) date = read.detail->details.value.time;
  const int row = list.InsertItem(list.GetItemCount(), name.c_str());
  list.SetItemText(row, 1, value.c_str());
  list.SetItemData(row, reinterpret_cast<DWORD_PTR>(
                            new MetadataRow{0, read.editKind, static_cast<int32_t>(id), date, marker}));
  return row;
}

int AddInformationValueRow(CMetadataListCtrl& list, IKdaItem* item, uint32_t id, int editKind, BOOL pageReadOnly) {
  const InformationValue read = ReadInformationValue(item, id, editKind, pageReadOnly, DetailBuffers::kAll);
  // An absent value keeps its row, with empty text, as long as it may be entered: a photo without
  // an ISO value shows the row on a writable page and returns -1 on a read-only one.
  if (!read.detail && read.editKind == MLE_NONE) return -1;
  const std::wstring value = read.detail ? ItemDetailText(*read.detail, kInformationValueLength) : std::wstring();
  return AddInformationRow(list, ItemDetailName(id), value, read, id, 0);
}

std::wstring InformationDateText(uint32_t id, const FILETIME& time) {
  ItemDetail date;
  // Fills in a detail as though it had been read from a photo, marked present, because the
  // formatter works on whole details.
  date.details.id = id;
  date.details.type = kInfoTypeFileTime;
  date.details.size = sizeof(FILETIME);
  date.details.flags = kInfoFlagPresent;
  date.details.value.time = time;
  return ItemDetailText(date, kInformationValueLength);
}
