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

HIMAGE BrowserPictureCache::Find(KDAITEM item) {
  if (!item) return 0;
  for (Entry& entry : entries_) {
    if (entry.item != item) continue;
    if (entry.stamp == folder_->GetItemGeneration(item)) {
      entry.used = ++uses_;
      return entry.image;
    }
    Empty(entry);
    return 0;
  }
  return 0;
}

bool BrowserPictureCache::Store(KDAITEM item, HIMAGE image) {
  if (!item) return false;
  Entry* chosen = nullptr;
  Entry* free_entry = nullptr;
  Entry* oldest = nullptr;
  for (Entry& entry : entries_) {
    if (entry.item == item) {
      Empty(entry);
      if (!image) return false;
      chosen = &entry;
      break;
    }
    if (!entry.item && !free_entry) free_entry = &entry;
    if (entry.item && (!oldest || entry.used < oldest->used)) oldest = &entry;
  }
  if (!image) return false;
  if (!chosen) chosen = free_entry ? free_entry : oldest;
  if (!chosen) return false;
  Empty(*chosen);
  chosen->item = item;
  chosen->stamp = folder_->GetItemGeneration(item);
  chosen->image = image;
  chosen->used = ++uses_;
  return true;
}

}  // namespace klu::browser
