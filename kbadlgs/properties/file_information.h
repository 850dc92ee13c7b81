// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties dialog's file-information block: the current photo's name, file size,
// dimensions, bit depth and dates as static texts beside their labels, and the map button's
// state. The dialog's template holds the controls (kbadlgs/res/file_information_ids.h).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "kba/folder_items.h"
#include "platform/win/types.h"

// The block's six values in the information report's order; a value that is missing or cannot
// be read is empty.
struct FileInformation {
  std::optional<std::wstring> name;        // the name as the shell shows it
  std::optional<std::wstring> size;        // "1.2 MB (1 234 567 bytes)"
  std::optional<std::wstring> dimensions;  // "%d x %d", both nonzero
  std::optional<std::wstring> bitDepth;    // "%d", nonzero
  std::optional<std::wstring> created;     // the item's date: the long date, a blank, the time
  std::optional<std::wstring> modified;
};

FileInformation ReadFileInformation(IKdaItem* item);

// One value of the block: the dialog's label and value controls and the member that holds it.
struct FileInformationField {
  int labelId;
  int valueId;
  std::optional<std::wstring> FileInformation::*value;
};
// The block's values in the report's order.
extern const std::array<FileInformationField, 6> kFileInformationFields;

// A file time as the long date of the user's locale, a blank and the time in the locale's
// default format, without a change of time zone; nothing for a zero time.
std::optional<std::wstring> FileInformationTime(const FILETIME& time);

// The library's text for a missing value.
std::wstring MissingValueText();

// Shows the item's values in the dialog's value controls, the missing-value text for those it
// lacks (a null item lacks all).
void FillFileInformation(HWND dialog, IKdaItem* item);

// Enables the dialog's map button when the item has a longitude and a latitude and the GPS link
// template is not empty; disables it otherwise.
void UpdateMapButton(HWND dialog, IKdaItem* item, const wchar_t* linkTemplate);
