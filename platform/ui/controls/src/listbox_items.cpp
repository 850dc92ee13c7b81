// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/controls/src/listbox_items.h"

#include <algorithm>
#include <stdexcept>

namespace kp::ui {
namespace {

int AfterInsert(int tracked, int inserted) { return (tracked >= inserted) ? tracked + 1 : tracked; }

int AfterErase(int tracked, int erased, int new_count) {
  if (tracked > erased) return tracked - 1;
  return std::min(tracked, std::max(new_count - 1, 0));
}

}  // namespace

void ListBoxItems::Insert(int index, ListBoxItem item) {
  index = std::clamp(index, 0, count());
  items_.insert(items_.begin() + index, std::make_unique<ListBoxItem>(std::move(item)));
  if (count() > 1) caret_ = AfterInsert(caret_, index);
  if (anchor_ >= 0) anchor_ = AfterInsert(anchor_, index);
}

void ListBoxItems::Reserve(size_t extra) {
  if (extra > items_.max_size() - items_.size()) throw std::length_error("list box storage");
  items_.reserve(items_.size() + extra);
}

void ListBoxItems::Erase(int index) {
  if (!valid(index)) return;
  items_.erase(items_.begin() + index);
  caret_ = AfterErase(caret_, index, count());
  if (anchor_ == index) anchor_ = -1;
  if (anchor_ >= 0) anchor_ = AfterErase(anchor_, index, count());
}

void ListBoxItems::Clear() {
  items_.clear();
  caret_ = 0;
  anchor_ = -1;
}

std::vector<int> ListBoxItems::Selected() const {
  std::vector<int> selected;
  for (int i = 0; i < count(); ++i) {
    if (at(i).selected) selected.push_back(i);
  }
  return selected;
}

bool ListBoxItems::SelectOnly(int index) {
  bool changed = false;
  for (int i = 0; i < count(); ++i) {
    const bool wanted = i == index;
    changed |= at(i).selected != wanted;
    at(i).selected = wanted;
  }
  return changed;
}

bool ListBoxItems::SetRange(int first, int last, bool selected) {
  if (count() == 0) return false;
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, count() - 1);
  bool changed = false;
  for (int i = first; i <= last; ++i) {
    changed |= at(i).selected != selected;
    at(i).selected = selected;
  }
  return changed;
}

bool ListBoxItems::Toggle(int index) {
  if (!valid(index)) return false;
  at(index).selected = !at(index).selected;
  return true;
}

}  // namespace kp::ui
