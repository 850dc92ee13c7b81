// SPDX-License-Identifier: GPL-3.0-or-later
// What the information pages' tests and window share: a custom information file of three
// fields (a mandatory text, a text with choices and a date), and finding a value's row.
#pragma once

#include <cstdint>

#include "klu/controls/lists/metadata_list.h"

inline constexpr char kCustomFields[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<custompanel>
  <element label="Project" type="text" prefix="proj" namespace="http://example.invalid/project/" name="Project"
           mandatory="yes"/>
  <element label="Stage" type="text" prefix="proj" namespace="http://example.invalid/project/" name="Stage"
           choices="draft;final"/>
  <element label="Shot on" type="date" prefix="proj" namespace="http://example.invalid/project/" name="ShotOn"/>
</custompanel>
)";

// The row of the item's value (not a heading); -1 when the list has none.
inline int RowOfItem(CMetadataListCtrl& list, uint32_t id) {
  for (int row = 0; row < list.GetItemCount(); ++row) {
    const auto* record = reinterpret_cast<const MetadataRow*>(list.GetItemData(row));
    if (record && record->background == 0 && record->fieldId == static_cast<int32_t>(id)) return row;
  }
  return -1;
}
