// SPDX-License-Identifier: GPL-3.0-or-later
// The maker-note list of an image: the camera maker's properties that the loaders found,
// in the order they were found, read by the metadata layer.
//
// A property is one entry of the maker note's directory: its id holds the entry's tag in the
// low 16 bits and its field type above them, so that a reader asks for a value in the form it
// understands; the value holds the entry's numbers in host byte order.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "platform/win/types.h"

constexpr int32_t KimMakerNotePropertyId(uint16_t tag, uint16_t type) {
  return static_cast<int32_t>(static_cast<uint32_t>(type) << 16 | tag);
}

// One property: values of up to 4 bytes are held in the item, longer ones in a block it owns.
class KimMakerNoteItem {
 public:
  // Null when the value block cannot be allocated.
  static std::unique_ptr<KimMakerNoteItem> Create(int32_t property_id, const void* value, uint32_t value_size);

  int32_t property_id() const { return property_id_; }
  uint32_t value_size() const { return value_size_; }
  const BYTE* value() const { return block_ ? block_.get() : inline_value_; }

 private:
  KimMakerNoteItem(int32_t property_id, uint32_t value_size) : property_id_(property_id), value_size_(value_size) {}

  int32_t property_id_;
  uint32_t value_size_;
  BYTE inline_value_[4] = {};
  std::unique_ptr<BYTE[]> block_;
};

// A deep copy of one item; null for a null item or when memory fails.
std::unique_ptr<KimMakerNoteItem> KimMakerNoteItemCopy(const KimMakerNoteItem* item);

class KimMakerNoteList {
 public:
  // Appends an item; false (the list unchanged) when memory fails.
  bool Append(std::unique_ptr<KimMakerNoteItem> item);
  // The first item with the property id, or null.
  const KimMakerNoteItem* Find(int32_t property_id) const;
  // A new list with deep copies of the items in order (items that cannot be copied are left
  // out); null when the list itself cannot be allocated.
  std::unique_ptr<KimMakerNoteList> Clone() const;
  // Frees every item and leaves the list empty.
  void Free() { items_.clear(); }
  size_t size() const { return items_.size(); }

 private:
  std::list<std::unique_ptr<KimMakerNoteItem>> items_;
};
