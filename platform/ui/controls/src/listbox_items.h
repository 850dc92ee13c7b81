// SPDX-License-Identifier: GPL-3.0-or-later
// The items of a list box with their selection, caret (the item with the focus frame) and
// anchor (where an extended selection starts), free of windows. Indexes are ints as the
// list box messages give them; -1 means none.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace kp::ui {

struct ListBoxItem {
  std::wstring text;
  ULONG_PTR data = 0;
  int height = 0;
  bool selected = false;
};

class ListBoxItems {
 public:
  int count() const { return static_cast<int>(items_.size()); }
  bool valid(int index) const { return index >= 0 && index < count(); }
  const ListBoxItem& at(int index) const { return *items_[static_cast<size_t>(index)]; }
  ListBoxItem& at(int index) { return *items_[static_cast<size_t>(index)]; }
  // Room for `extra` more items; throws std::length_error or std::bad_alloc when there is none.
  void Reserve(size_t extra);
  size_t capacity() const { return items_.capacity(); }

  // Inserts before `index` (count(): at the end) and moves caret and anchor along.
  void Insert(int index, ListBoxItem item);
  void Erase(int index);
  void Clear();

  int caret() const { return caret_; }
  int anchor() const { return anchor_; }
  void set_caret(int index) { caret_ = index; }
  void set_anchor(int index) { anchor_ = index; }

  // The selected items, first to last.
  std::vector<int> Selected() const;
  // Selects exactly `index` (-1: nothing). Answers whether anything changed.
  bool SelectOnly(int index);
  // Sets the state of the items from `first` to `last` (either order, clamped).
  bool SetRange(int first, int last, bool selected);
  bool Toggle(int index);

 private:
  // Each item has its own allocation, so that an insertion or removal in a long list moves
  // pointers and not whole items.
  std::vector<std::unique_ptr<ListBoxItem>> items_;
  int caret_ = 0;
  int anchor_ = -1;
};

}  // namespace kp::ui
