// SPDX-License-Identifier: GPL-3.0-or-later
// The items a browser command works on, gathered from the open folder: the selected items in
// view order or all shown items, with the writable files of the sub-folders on request. This
// is the browser's own collector, apart from the shell's CollectFolderItems of
// klu/shell/files/folder_item_collector.h, which lists paths for the description, catalogue
// and file-list dialogs.
#pragma once

#include <vector>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"

class CBrowseProgress;

namespace klu::browser {

// Counts (items null) or collects (at most `capacity` item references into `items`, each slot's
// earlier reference released first) the file items of the folder's list `kind`
// (KDA_LIST_SELECTION_ORDERED or KDA_LIST_ITEMS) whose metadata can be written, or can be read
// when the folder's own item has no file; with `recurse` the files of its folder items too,
// each folder bound and loaded. `direct` (optional) receives the number of this folder's own
// qualifying items (collecting: the number filled). Errors end the walk with what was reached.
int CollectFolderItems(int32_t kind, kp::ComPtr<IKdaFolder> folder, int* direct, BOOL recurse, IKdaItem** items,
                       int capacity);

// Counts or collects as above the raster photos among the file items, whatever their flags.
// Collecting readies each photo for writing first (asking the owner's questions when its file
// cannot be read; a photo skipped there is left out) and steps the progress window; without
// one, a collection of over 500 slots opens its own. -1 when the user cancelled, in the
// progress window or in the question.
int CollectImageItems(int32_t kind, kp::ComPtr<IKdaFolder> folder, int* direct, BOOL recurse, IKdaItem** items,
                      int capacity, CBrowseProgress* progress, HWND owner);

// The items a command works on: the selected items in view order, else all shown items; their
// number is 0 when there are none or they cannot be counted.
struct ItemsConcerned {
  int32_t kind;
  int count;
};
ItemsConcerned ItemsConcernedIn(IKdaFolder* folder);
// Asks (Yes, No or Cancel, No the default) whether the photos of the folders among the items
// concerned are wanted too; the answer's id.
int AskForSubfolders(HWND owner, UINT question, UINT caption);

// Slots for a collection, each item holding its reference until the slots go.
class ItemSlots {
 public:
  explicit ItemSlots(int capacity) : slots_(static_cast<size_t>(capacity), nullptr), count_(capacity) {}
  ~ItemSlots();
  ItemSlots(const ItemSlots&) = delete;
  ItemSlots& operator=(const ItemSlots&) = delete;

  IKdaItem** Slots() { return slots_.data(); }
  int Capacity() const { return static_cast<int>(slots_.size()); }
  int Count() const { return count_; }
  // Only the first `count` slots hold items (what a collection filled).
  void Keep(int count) { count_ = count; }
  // The items readied for an update over the owner; those the user skips are released and left out.
  void PrepareForUpdate(HWND owner);

 private:
  std::vector<IKdaItem*> slots_;
  int count_;
};

}  // namespace klu::browser
