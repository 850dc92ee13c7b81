// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/maker_notes.h"

#include <cstring>
#include <new>

// Builds, searches and deep-copies maker-note items; memory failures come back as null or false
// instead of exceptions. Cloning sends each item through the same creation path, so a copy shares
// no storage with its source.
std::unique_ptr<KimMakerNoteItem> KimMakerNoteItem::Create(int32_t property_id, const void* value,
                                                           uint32_t value_size) {
  std::unique_ptr<KimMakerNoteItem> item(new (std::nothrow) KimMakerNoteItem(property_id, value_size));
  if (!item) return nullptr;
  BYTE* target = item->inline_value_;
  // Four bytes still fit inline; five need the block, whose presence alone makes value() stop
  // answering the inline bytes.
  if (value_size > sizeof(item->inline_value_)) {
    item->block_.reset(new (std::nothrow) BYTE[value_size]);
    if (!item->block_) return nullptr;
    target = item->block_.get();
  }
  if (value && value_size > 0) std::memcpy(target, value, value_size);
  return item;
}

std::unique_ptr<KimMakerNoteItem> KimMakerNoteItemCopy(const KimMakerNoteItem* item) {
  if (!item) return nullptr;
  return KimMakerNoteItem::Create(item->property_id(), item->value(), item->value_size());
}

bool KimMakerNoteList::Append(std::unique_ptr<KimMakerNoteItem> item) {
  try {
    // If this throws, the item is still owned by the parameter and is destroyed on return.
    items_.push_back(std::move(item));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

const KimMakerNoteItem* KimMakerNoteList::Find(int32_t property_id) const {
  for (const auto& item : items_) {
    // Append accepts null items, hence the test.
    if (item && item->property_id() == property_id) return item.get();
  }
  return nullptr;
}

std::unique_ptr<KimMakerNoteList> KimMakerNoteList::Clone() const {
  std::unique_ptr<KimMakerNoteList> copy(new (std::nothrow) KimMakerNoteList);
  if (!copy) return nullptr;
  for (const auto& item : items_) {
    // Null entries drop out here too, so the copy can be shorter.
    if (auto item_copy = KimMakerNoteItemCopy(item.get())) copy->Append(std::move(item_copy));
  }
  return copy;
}
