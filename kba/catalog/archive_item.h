// SPDX-License-Identifier: GPL-3.0-or-later
// An item of the browser for one archived image or archive folder, answering from the archive's
// rows through its manager.
#pragma once

#include "kba/folder_items.h"
#include "platform/shell/idlist.h"

class ArchiveFolder;
class CKdaArchiveManager;

// Creation flag: the item refuses every change.
constexpr int32_t kArchiveItemReadOnly = 4;

// A new item (one reference) for the place of `list` below `folder` (the manager's top folder
// when null): an image when the list names an image id, else the deepest folder it names.
HRESULT KdaArchiveCreateItem(tagKdaContext* context, CKdaArchiveManager* manager, PCUIDLIST_RELATIVE list,
                             ArchiveFolder* folder, IKluPath* location, int32_t flags, IKdaItem** item);
