// SPDX-License-Identifier: GPL-3.0-or-later
// The constant table of the 51 kinds of filter element: for each its command, the template and
// settings key of its setting page, its UID (by which stored chains name it), its group in the
// add-filter list and the factories of its element and page; and the conversion of the two
// retired kinds that stored chains may still hold.
#pragma once

#include <cstdint>

#include "klu/filters/filter_base.h"

class CFilterPage2;
class CFilterQueue;

struct sFilterRegistryEntry {
  uint32_t commandId;  // 0 ends the table
  uint32_t pageId;
  wchar_t uid[32];
  CFilterPage2* (*createPage)();
  CFilterBaseClass* (*createElement)();
  wchar_t settingsKey[64];
  uint32_t group;
  uint32_t offeredWithoutQueue;
};

// Rows 0 to 50 and the row of zeros after them.
constexpr int kFilterRegistryRows = 51;
const sFilterRegistryEntry* GetFilterRegistry();
// Row `index` (0 to 50), or null outside the table.
const sFilterRegistryEntry* GetFilterRegistryEntry(int index);

// A new element of the kind whose UID equals `uid` exactly, with its row and UID set; null
// when no row names it. The queue argument is not used.
CFilterBaseClass* CreateFilterElement(CFilterQueue* queue, const wchar_t* uid);
// A new element of row `row` with its row and UID set; null outside the table.
CFilterBaseClass* CreateFilterElementByRow(int row);
// A new element of a current kind doing what a stored element of the retired kind `oldUid`
// ("Sharpen" or "Wiener", any case) did, its values read from `key`; null for anything else
// or for a Sharpen element that did nothing.
CFilterBaseClass* ConvertLegacyFilterElement(CFilterQueue* queue, const wchar_t* oldUid, const wchar_t* key);
