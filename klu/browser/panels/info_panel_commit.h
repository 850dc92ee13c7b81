// SPDX-License-Identifier: GPL-3.0-or-later
// Writing one edited row of the information panel into an item's metadata, by the storage
// type the metadata layer gives for the row's item: text, integer, real or rational.
#pragma once

#include <cstdint>

#include "kba/folder_items.h"

// The metadata item 91: a photo's rating, kept as an integer (-1 for none).
constexpr int32_t kInfoRatingItem = 91;
// The metadata item 107: a photo's colour label.
constexpr int32_t kInfoLabelItem = 107;

// Whether the row's item may not be edited by its storage: read-only storage, a file time, or,
// for an item the metadata layer does not know, a row that is not editable.
BOOL InfoItemStorageReadOnly(int32_t id, BOOL editable);

// Writes the text into the item's metadata (only metadata-item rows are written): an empty
// text clears a text value; integers, reals and rationals ("3/4") are read from the text.
// TRUE when the item took the value; FALSE for another row kind, a read-only or unknown
// storage, a type that is not written, or a text that does not read as the type.
BOOL SetInfoFieldText(BYTE kind, IKdaItem* item, int32_t id, const wchar_t* text);
// The same for an integer value.
BOOL SetInfoFieldInt(BYTE kind, IKdaItem* item, int32_t id, int value);
