// SPDX-License-Identifier: GPL-3.0-or-later
// The static format table: the file extensions the bitmap core knows with their format ids
// and name texts, the compression codes of the save settings, the description records built
// from the table at start, and the gate that hides camera RAW formats until the start.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "kba/kim_formats.h"
#include "platform/win/types.h"

struct KimFormatRow {
  const wchar_t* extension;  // lower case, with the dot
  UINT format_id;
  UINT name_text_id;
  UINT shell_name_text_id;
};

// The 65 rows in their fixed order; the open and save lists hold row numbers of this table.
std::span<const KimFormatRow> KimFormatRows();
// The first row of a format, or null for an id the table does not hold.
const KimFormatRow* KimFirstFormatRow(UINT format_id);
// The format of an extension (lower case, with the dot) among the rows, before any gate; 0
// when no row has it.
UINT KimFormatOfExtension(std::wstring_view extension);

// Builds one description record per row: extension, format id and the name text loaded from
// the resource module. Run by the bitmap core's start; until then every record is empty.
void KimBuildFormatDescriptions();
// The description record of a row (0 to 64).
const KimFormatEnumRecord& KimFormatDescription(int row);
std::span<const KimFormatEnumRecord> KimFormatDescriptions();

// The name text id of a compression code (0 when the table has no such code) and the value
// of the older save calls (1 when it has none).
UINT KimCompressionTextId(UINT code);
UINT KimCompressionOldValue(UINT code);

// The format as the current state lets it be recognised: camera RAW ids (150, 180, 190, 200,
// 250) only once the operating mode is 1, the RWZ id (260) only when its library lies beside
// the program; 0 otherwise.
UINT KimGateRawFormat(UINT format_id);

// The position of the dot that starts the extension of a path's file name (the last dot after
// the last '/'), or npos when the file name has none.
size_t KimFindExtension(std::wstring_view path);
// The lower-cased extension of a path as _wsplitpath sees it (from the last dot of the file
// name, empty when there is none) and whether the file-name part before it is exactly "*".
struct KimPathExtension {
  std::wstring extension;
  bool wildcard_name;
};
KimPathExtension KimSplitExtension(std::wstring_view path);
// Whether the text lower-cased with the simple mapping equals `lower`, a text already in lower
// case: the answer of comparing ToLowerSimple(text) with it, without making the lowered copy.
bool KimEqualsLowered(std::wstring_view text, std::wstring_view lower);
