// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/items/picture_cache.h"

namespace klu::browser {

BrowserPictureCache::~BrowserPictureCache() {
  for (Entry& entry : entries_) Empty(entry);
}

void BrowserPictureCache::Empty(Entry& entry) {
  if (entry.image) KIMDeleteImage(entry.image);
  entry = Entry{};
}

BrowserPictureCache::Entry* BrowserPictureCache::EntryOf(KDAITEM item) {
  for (Entry& entry : entries_) {
    if (entry.item == item) return &entry;
  }
  return nullptr;
}

BrowserPictureCache::Entry* BrowserPictureCache::FreeOrOldest() {
  Entry* oldest = nullptr;
  for (Entry& entry : entries_) {
    if (!entry.item) return &entry;
    if (!oldest || entry.used < oldest->used) oldest = &entry;
  }
  return oldest;
}

HIMAGE BrowserPictureCache::Find(KDAITEM item) {
  Entry* entry = item ? EntryOf(item) : nullptr;
  if (!entry) return 0;
  if (entry->stamp != folder_->GetItemGeneration(item)) {
    Empty(*entry);
    return 0;
  }
  entry->used = ++uses_;
  return entry->image;
}

bool BrowserPictureCache::Store(KDAITEM item, HIMAGE image) {
  if (!item) return false;
  Entry* chosen = EntryOf(item);
  if (chosen) Empty(*chosen);
  if (!image) return false;
  if (!chosen) chosen = FreeOrOldest();
  if (!chosen) return false;
  Empty(*chosen);
  chosen->item = item;
  chosen->stamp = folder_->GetItemGeneration(item);
  chosen->image = image;
  chosen->used = ++uses_;
  return true;
}

}  // namespace klu::browser
