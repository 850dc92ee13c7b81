// SPDX-License-Identifier: GPL-3.0-or-later
// The recycle bin is the desktop's trash: for the volume that holds the user's data folder the
// trash in it ($XDG_DATA_HOME/Trash), for another volume "<top>/.Trash/<uid>" when "<top>/.Trash"
// is a sticky folder and no link, else "<top>/.Trash-<uid>".
#pragma once

#include <cstdint>

#include "platform/win/export.h"
#include "platform/win/types.h"

struct SHQUERYRBINFO {
  DWORD cbSize;
  int64_t i64Size;      // bytes of the trashed files
  int64_t i64NumItems;  // trashed entries
};

// S_OK with the size and count of what lies in the trash of the volume holding the path (a
// null or empty path: the user's own trash) when that trash exists or can be made there;
// E_FAIL for a missing path or a volume whose trash cannot be made; E_INVALIDARG without a
// record or with a wrong record size.
extern "C" KPLATFORM_API HRESULT SHQueryRecycleBinW(LPCWSTR pszRootPath, SHQUERYRBINFO* pSHQueryRBInfo);
