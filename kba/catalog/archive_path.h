// SPDX-License-Identifier: GPL-3.0-or-later
// A location inside an offline archive: the archive folder on disk and an item id list of the
// archive's own elements (folder names from the top down, perhaps an image id at the end).
#pragma once

#include "kba/folder_items.h"
#include "platform/com/unknown.h"
#include "platform/shell/idlist.h"

// A location of the archive folder and list: with `copy` 0 it takes the list (from the task
// allocator), otherwise it copies it. One reference. E_INVALIDARG for an empty folder, a null
// list or out.
HRESULT KdaArchiveCreatePath(const wchar_t* archiveFolder, PIDLIST_RELATIVE list, int copy, IKluPath** out);

// A new, empty archive location for the component engine (no reference); null when memory
// runs out.
IUnknown* KluConstructOfflineArchivePath(int unused);

// The parts of an archive location; false for another kind of location or an empty one.
bool KdaArchivePathParts(IKluPath* path, const wchar_t** archiveFolder, PCUIDLIST_RELATIVE* list);
