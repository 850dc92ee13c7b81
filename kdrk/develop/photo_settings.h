// SPDX-License-Identifier: GPL-3.0-or-later
// A RAW photo keeps its develop settings and its edit history with itself, as two metadata
// items that each hold a zip archive of one entry: item 108 the settings file
// ("settings.xml"), item 180 the history ("history.dat"). This file makes those archives and
// writes, replaces or removes the items when they change.
#pragma once

#include <zip.h>

#include <vector>

#include "kdrk/settings/param_lib.h"
#include "platform/win/types.h"

namespace kdrk {

constexpr uint32_t kItemDevelopSettings = 108;
constexpr uint32_t kItemDevelopHistory = 180;
// A history without entries is this long.
constexpr int kEmptyHistoryBytes = 4;

// Adds an entry with the file's bytes (named after the file when `entry_name` is null),
// deflated at `level`; FALSE when the entry cannot be opened or the file read (the entry is
// then closed empty).
BOOL AddFileToArchive(zipFile zip, const wchar_t* path, const char* entry_name, int level);
// The same from a block of memory; FALSE for a missing block, archive or name, or a length
// of 0 or less.
BOOL AddBufferToArchive(zipFile zip, const void* bytes, long length, const char* entry_name, int level);

// The archive bytes of the settings file as the entry "settings.xml"; empty on any failure.
std::vector<BYTE> BuildSettingsArchive(const wchar_t* settings_file);
// The same for a parameter set, saved to a temporary file first.
std::vector<BYTE> BuildParamsArchive(const CParamLib& params);

// Brings items 108 and 180 of a camera RAW photo in line with the settings file and, when
// given, the history block: an item is written only when it differs, removed when it holds
// nothing but defaults. Other photos are left alone; every failure leaves the photo as it was
// and is not reported.
void StoreSettingsInPhoto(const wchar_t* photo_path, const wchar_t* settings_file, const BYTE* history,
                          int history_length);

// The bytes of item 180 (the history's package) of a camera RAW photo; empty when it has none.
std::vector<BYTE> ReadHistoryPackage(const wchar_t* photo_path);

}  // namespace kdrk
