// SPDX-License-Identifier: GPL-3.0-or-later
// The file-type rows of the open and save dialogs: one text of rows "description|patterns|",
// numbered from 1 in their order.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

// A format as the format lists give it: its extension with the dot, its id and description.
struct FileFormatEntry {
  std::wstring extension;
  UINT format_id;
  std::wstring description;
};

// The readable formats of the flags (raster: every one; vector: those not preview-only), and
// the writable ones, in the lists' order.
std::vector<FileFormatEntry> ReadableFormats(UINT flags);
std::vector<FileFormatEntry> WritableFormats(UINT flags);

// Open rows: descriptions cut before " (*.", sorted without case (equal ones: the shorter
// extension first, then by extension), equal descriptions joined into one row.
std::wstring BuildOpenRows(std::vector<FileFormatEntry> formats);
// Save rows: one per format in order, with its full description.
std::wstring BuildSaveRows(const std::vector<FileFormatEntry>& formats);

// The rows ended by exactly one bar, preceded by the row of every supported format made from
// all_format (its joined lower-case patterns, then the rows); no_rows when there are none.
std::wstring BuildAllFormatsFilter(std::wstring rows, const std::wstring& all_format, const std::wstring& no_rows);

// The first row whose first pattern, after its asterisk, begins with the name's extension
// (without case); fallback when the name has no extension or no row matches.
int FindFilterRowByExtension(const std::wstring& filter, const wchar_t* name, int fallback);
// The extension a row's first pattern names (".jpg" for "*.jpg;*.jpeg"); empty for no such row.
std::wstring GetFilterRowExtension(const std::wstring& filter, int row);
