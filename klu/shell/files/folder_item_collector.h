// SPDX-License-Identifier: GPL-3.0-or-later
// The items of a folder of the folder model, optionally with its subfolders' items, each with
// its path: how the description, catalogue and file-list dialogs expand their scope, or find
// out cheaply whether there is anything in it.
#pragma once

#include <string>

#include "kba/folder_items.h"
#include "klu/shell/aligned_array.h"
#include "platform/win/types.h"

// One item: a heap string with its path (owned by the entry) and one reference to the item.
struct SCollectedItem {
  std::wstring* path;
  IKdaItem* item;
};
using CCollectedItems = CAlignedArray<SCollectedItem>;

// Which items: the selection in display order (0), all items (1), all items and those of the
// subfolders (2).
constexpr int kCollectSelection = 0;
constexpr int kCollectItems = 1;
constexpr int kCollectWithSubfolders = 2;

// Answers nonzero to cancel.
using CollectCancelCallback = int (*)(void* data);

// A new list of the folder's file items in the folder's order (with the folder's own item
// first when asked, and each subfolder's before its items), then those of its subfolders down
// `levels` levels (-1: all; folder links are not entered), at most `limit` items (-1: all; 1
// tells whether there is anything). Null for nothing collected, a null folder, a limit of 0 or
// a cancel.
CCollectedItems* CollectFolderItems(int scope, IUnknown* folder, int reserved, int levels, int limit,
                                    BOOL includeFiles, BOOL includeFolder, CollectCancelCallback cancel,
                                    void* callbackData);
void FreeCollectedItems(CCollectedItems* list);
