// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/custom_info_page.h"

#include <algorithm>
#include <cwchar>
#include <new>

#include "kba/kim_info.h"
#include "kbadlgs/properties/information_page_list.h"
#include "kbadlgs/res/information_page_ids.h"
#include "platform/win/clock.h"

namespace {

constexpr int kValueMargin = 200;

// The row's edit kind from the field's definition: its choices, or a date.
int FieldEditKind(const sXMPCustomFieldsInfo& field) {
  if (field.choices[0]) return MLE_CHOICE;
  if (field.type == kCustomFieldDate) return MLE_DATE;
  return MLE_TEXT;
}

// Writes a picked date. A field the metadata layer keeps as XMP text takes no date value: it
// then gets the date in the XMP date form, so that the picked date is not lost.
void WriteDate(IKdaItem* item, uint32_t id, const FILETIME& date) {
  InfoItemDetails details{};
  details.id = id;
  details.type = kInfoTypeFileTime;
  details.value.time = date;
  // The text form is tried only after the item has refused the time value, so a field that takes
  // real dates keeps one.
  if (SUCCEEDED(item->SetDetailValue(nullptr, &details))) return;
  SYSTEMTIME parts{};
  if (!FileTimeToSystemTime(&date, &parts)) return;
  wchar_t text[32] = {};
  // The fields are zero-padded, so 5 March 2024, 07:08:09 becomes 2024-03-05T07:08:09. Fractions
  // of a second are dropped and no time zone is added.
  std::swprintf(text, 32, L"%04u-%02u-%02uT%02u:%02u:%02u", parts.wYear, parts.wMonth, parts.wDay, parts.wHour,
                parts.wMinute, parts.wSecond);
  details = {};
  details.id = id;
  details.type = kInfoTypeText;
  // The size is in bytes and counts the closing zero: the 19 characters above give 20 *
  // sizeof(wchar_t).
  details.size = static_cast<uint32_t>((std::wcslen(text) + 1) * sizeof(wchar_t));
  item->SetDetailValue(text, &details);
}

}  // namespace

CCustomInfoPP::CCustomInfoPP() : CInformationListPage(IDD_CUSTOM_INFO_PAGE, IDC_CUSTOM_INFO_LIST, kValueMargin) {}

BOOL CCustomInfoPP::OnInitDialog() {
  CInformationListPage::OnInitDialog();
  list.nMarkerMode = 1;
  return TRUE;
}

// Rebuilds the rows and then takes the snapshot that IsModified and SaveData compare with. Does
// nothing until the list is ready. A null item leaves an empty list and an empty snapshot.
void CCustomInfoPP::LoadData(IKdaItem* item) {
  if (!listReady) return;
  list.DeleteAllRows();
  if (item) {
    item->AddRef();
    for (uint32_t id = kInfoFirstCustomField; id <= kInfoLastCustomField; ++id) {
      sXMPCustomFieldsInfo field{};
      KimInfoGetXMPCustomFieldsInfo(id, field);
      std::wstring name = ItemDetailName(id);
      // Fields without a name get no row, so a row number says nothing about the field id;
      // SaveData takes the id from the row's record instead.
      if (name.empty()) continue;
      const InformationValue read =
          ReadInformationValue(item, id, FieldEditKind(field), bReadOnly, DetailBuffers::kTextsAndLists);
      // A field with neither a value to show nor a way to edit it is left out.
      if (!read.detail && read.editKind == MLE_NONE) continue;
      std::wstring value;
      if (read.detail && read.detail->details.type == kInfoTypeTextList) {
        // A name and a value: the name the photo gives the field replaces the definition's.
        const auto* texts = reinterpret_cast<const wchar_t*>(read.detail->buffer.data());
        name = texts;
        // The buffer holds two zero-terminated texts in a row. With "Mood" and "Calm" the name is
        // 4 characters long, so the value starts at index 5, just past the first zero.
        value = texts + name.size() + 1;
      } else if (read.detail) {
        value = ItemDetailText(*read.detail, kInformationValueLength);
      }
      AddInformationRow(list, name, value, read, id, field.flags);
    }
    item->Release();
  }
  CollectRows();
  loadedValues = values;
}

// Copies the value column into an array indexed by row. Entries past the last row stay empty, and
// the row count is capped at the array's size.
void CCustomInfoPP::CollectRows() {
  values = {};
  const int rows = std::min(list.GetItemCount(), kInfoMaxCustomFields);
  for (int row = 0; row < rows; ++row) values[row] = list.GetItemText(row, 1).GetString();
}

// Reads the list afresh, so a value that was edited and then put back counts as unmodified.
int CCustomInfoPP::IsModified() {
  CollectRows();
  return values != loadedValues;
}

// Returns 1 when there is no item and 0 when memory runs out while the texts are collected, which
// happens before anything is written.
int CCustomInfoPP::SaveData(IKdaItem* item) {
  if (!item) return 1;
  try {
    CollectRows();
  } catch (const std::bad_alloc&) {
    return 0;
  }
  item->AddRef();
  const int rows = std::min(list.GetItemCount(), kInfoMaxCustomFields);
  for (int row = 0; row < rows; ++row) {
    const auto* record = reinterpret_cast<const MetadataRow*>(list.GetItemData(row));
    // Unchanged rows are skipped, so their fields are not rewritten.
    if (!record || values[row] == loadedValues[row]) continue;
    InfoItemDetails details{};
    details.id = static_cast<uint32_t>(record->fieldId);
    // Tested before the date case, because the record of an emptied date row can still hold the
    // old date. An emptied value goes out as a null text of size 0, whatever the row's edit kind.
    if (values[row].empty()) {
      details.type = kInfoTypeText;
      item->SetDetailValue(nullptr, &details);
    } else if (record->editKind == MLE_DATE) {
      // The date comes from the record, where AcceptDate put it, and not from the row's text,
      // which is formatted for display.
      WriteDate(item, details.id, record->date);
    } else {
      details.type = kInfoTypeText;
      details.size = static_cast<uint32_t>((values[row].size() + 1) * sizeof(wchar_t));
      item->SetDetailValue(values[row].c_str(), &details);
    }
  }
  item->Release();
  return 1;
}

// Takes a picked date for a date row: the exact time goes into the row's record for SaveData, and
// its display form into the edit's text buffer. A date that SystemTimeToFileTime rejects returns
// FALSE before the buffer is touched.
BOOL CCustomInfoPP::AcceptDate(MetadataEditResult& edit) {
  if (!edit.text || !edit.record || edit.size <= 0 || edit.record->editKind != MLE_DATE) return FALSE;
  if (!SystemTimeToFileTime(&edit.time, &edit.record->date)) return FALSE;
  const std::wstring shown = InformationDateText(static_cast<uint32_t>(edit.record->fieldId), edit.record->date);
  std::swprintf(edit.text, static_cast<size_t>(edit.size), L"%ls", shown.c_str());
  return TRUE;
}

LRESULT CCustomInfoPP::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The cast is made for every message but means something for the two metadata ones alone, so the
  // pointer is not followed before the message has been checked.
  auto* edit = reinterpret_cast<MetadataEditResult*>(lParam);
  // Answers true for any text as long as the edit names a buffer and a row; the text itself is not
  // examined.
  if (message == WM_METADATA_SETTEXT) return edit && edit->text && edit->record;
  if (message == WM_METADATA_SETDATE) return edit && AcceptDate(*edit);
  return CInformationListPage::WindowProc(message, wParam, lParam);
}
