// SPDX-License-Identifier: GPL-3.0-or-later
// The information panel's field table: one process-wide record per row of the panel (group
// headers, template tokens, metadata items and the dimensions caption) ended by a record of
// the end kind. The panel and its settings dialog share it: the dialog writes the user's
// display modes into it, the panel shows its rows by them. Which rows were edited is each
// panel's own: two panels may show the same photo.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

enum InfoPanelFieldKind : BYTE {
  kInfoFieldToken = 1,    // a template token, formatted as "{name}"
  kInfoFieldItem = 2,     // a metadata item, read by its id
  kInfoFieldCaption = 3,  // a caption text (its id) over a template (the name)
  kInfoFieldGroup = 4,    // a group header: caption text id, the name is its registry key
  kInfoFieldEnd = 5,
};

// Display modes of a row.
enum InfoPanelDisplayMode : BYTE {
  kInfoModeHidden = 0,
  kInfoModeAlways = 1,
  kInfoModeWhenNotEmpty = 2,
};

struct InfoPanelField {
  BYTE kind;
  int32_t id;           // item id (items), text id (captions and groups), 0 for tokens
  wchar_t name[32];     // token, template or group key
  uint16_t maxLength;   // value buffer size in characters
  BYTE defaultMode;
  BYTE editable;        // may be edited unless the item's storage says otherwise
  BYTE lines;           // height of the row's edit field in text lines
  BYTE displayMode;     // the user's setting
  BYTE shown;           // the mode in effect for the current file category
  int32_t panelItemId;  // the row's item in the panel's container (row index + 1), 0 if none
};

// The table's rows in order, the end record last.
InfoPanelField* InfoPanelFields();
// The number of rows before the end record.
int InfoPanelFieldCount();
