// SPDX-License-Identifier: GPL-3.0-or-later
// The items a browser command works on, gathered from the open folder: the selected items in
// view order or all shown items, with the writable files of the sub-folders on request. This
// is the browser's own collector, apart from the shell's CollectFolderItems of
// klu/shell/files/folder_item_collector.h, which lists paths for the description, catalogue
// and file-list dialogs.
#pragma once

#include "kba/folder_items.h"
#include "platform/com/unknown.h"

namespace klu::browser {

// Counts (items null) or collects (at most `capacity` item references into `items`, each slot's
// earlier reference released first) the file items of the folder's list `kind`
// (KDA_LIST_SELECTION_ORDERED or KDA_LIST_ITEMS) whose metadata can be written, or can be read
// when the folder's own item has no file; with `recurse` the files of its folder items too,
// each folder bound and loaded. `direct` (optional) receives the number of this folder's own
// qualifying items (collecting: the number filled). Errors end the walk with what was reached.
int CollectFolderItems(int32_t kind, kp::ComPtr<IKdaFolder> folder, int* direct, BOOL recurse, IKdaItem** items,
                       int capacity);

}  // namespace klu::browser
