// SPDX-License-Identifier: GPL-3.0-or-later
// What the information and custom information pages share: their list of name and value rows
// (set up once, anchored to the page), the rows they add for a photo's values and for group
// headings, and the display text of a date.
#pragma once

#include <optional>
#include <string>

#include "kbadlgs/properties/properties_page.h"
#include "klu/controls/lists/metadata_list.h"
#include "klu/utils/item_detail.h"

// The background of a heading row.
inline constexpr COLORREF kInformationHeadingColour = 0xD2FFFF;
// The longest value text a row shows.
inline constexpr size_t kInformationValueLength = 4095;

// A page whose template holds the list. When the page's window is made, the list control is
// subclassed and gets the marker strip and the empty-value text, full row selection, and the
// name, value and marker columns (the value column the client width less the value margin); it
// is anchored to the page's four sides.
class CInformationListPage : public CPropertiesPP {
 public:
  CMetadataListCtrl list;

 protected:
  CInformationListPage(UINT templateId, int listId, int valueMargin)
      : CPropertiesPP(templateId, 0), listId(listId), valueMargin(valueMargin) {}
  BOOL OnInitDialog() override;

  // Set once the list is set up: a load before that has nothing to show in.
  bool listReady = false;

 private:
  int listId;
  int valueMargin;
};

// Adds a heading row with the text resource; its index.
int AddInformationHeading(CMetadataListCtrl& list, UINT textId);

// A value of a photo for a row: the value when the photo has one, and the edit kind the row
// gets (none when the value or the page is read-only).
struct InformationValue {
  std::optional<ItemDetail> detail;
  int editKind = MLE_NONE;
};
InformationValue ReadInformationValue(IKdaItem* item, uint32_t id, int editKind, BOOL pageReadOnly,
                                      DetailBuffers buffers);

// Adds a row with the name, the value text and a record of the edit kind, item id, date (of a
// date value) and marker; its index.
int AddInformationRow(CMetadataListCtrl& list, const std::wstring& name, const std::wstring& value,
                      const InformationValue& read, uint32_t id, int marker);

// Adds the row of the item's value under the metadata layer's name, unless the photo lacks a
// value nobody may enter; its index, or -1.
int AddInformationValueRow(CMetadataListCtrl& list, IKdaItem* item, uint32_t id, int editKind, BOOL pageReadOnly);

// A date as the metadata formatter shows a date value.
std::wstring InformationDateText(uint32_t id, const FILETIME& time);
