// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's file commands turn the selection (or, with nothing selected, the whole folder)
// into a list of file paths, keeping only the items the command can use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kba/folder_items.h"

// Set in the collector's answer when a collected item is a shortcut, its path resolved.
constexpr uint32_t kCollectedShortcuts = 0x10;

// The folder a command works on: its location and its items.
struct ShownFolder {
  IKluPath* location = nullptr;
  IKdaFolder* folder = nullptr;
};

// Makes sure the items a command works on are plain files, called with whether something is
// selected; when it shows another folder for them, it writes that folder into `shown`. False
// when the command must stop.
using MaterializeItems = std::function<bool(bool selected, ShownFolder& shown)>;

struct ItemPathCriteria {
  MaterializeItems materialize;  // empty: the items are plain files
  bool needSelection = false;    // with nothing selected, collect nothing
  bool images = false;           // single raster images qualify
  bool vectorDocuments = false;  // vector and page-description documents qualify
  bool anyFile = false;          // every file qualifies; folders too with selectedFolders and a selection
  bool selectedFolders = false;
  bool targetPaths = false;      // a shortcut's target path rather than its own
  uint32_t anyOfFlags = 0;       // when set, only items with at least one of these item flags qualify
  uint64_t* totalSize = nullptr;  // when given, the sizes of the collected files are added
};

// Whether something of the folder is selected.
bool FolderHasSelection(IKdaFolder* folder);
// Calls back for each item a command works on, in display order: the selected ones when
// `selected`, else all.
void ForEachItemOf(IKdaFolder* folder, bool selected, const std::function<void(IKdaItem*)>& visit);
// Whether the item qualifies under the criteria (`selected`: whether the command works on a
// selection); its flags, read with the mask, and its kind (read for `anyFile`) are left for
// the caller.
bool ItemQualifies(IKdaItem* item, const ItemPathCriteria& criteria, bool selected, uint32_t mask, uint32_t* flags,
                   int32_t* kind);

// Appends, in display order, the paths of the selected items that qualify (of all items when
// nothing is selected), from the folder shown after materialising. kCollectedShortcuts when a shortcut was among them; 0 otherwise, and
// when there is no folder, nothing qualifies or the command must stop.
uint32_t CollectItemPaths(ShownFolder shown, std::vector<std::wstring>& paths, const ItemPathCriteria& criteria);
