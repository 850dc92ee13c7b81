// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/items/picture_cache.h"

namespace klu::browser {

BrowserPictureCache::~BrowserPictureCache() {
  for (Entry& entry : entries_) KIMDeleteImage(entry.image);
}

void BrowserPictureCache::Drop(std::list<Entry>::iterator entry) {
  KIMDeleteImage(entry->image);
  // The index entry goes first, because its key is read from the list node that the next line
  // frees.
  index_.erase(entry->item);
  entries_.erase(entry);
}

HIMAGE BrowserPictureCache::Find(KDAITEM item) {
  const auto found = item ? index_.find(item) : index_.end();
  if (found == index_.end()) return 0;
  const auto entry = found->second;
  if (entry->stamp != folder_->GetItemGeneration(item)) {
    Drop(entry);
    return 0;
  }
  // Splicing relinks the node without copying it, so the iterator kept in index_ stays good.
  entries_.splice(entries_.begin(), entries_, entry);
  return entry->image;
}

bool BrowserPictureCache::Store(KDAITEM item, HIMAGE image) {
  if (!item) return false;
  // Dropping the old copy before the size check means that replacing one in a full cache, 512 down
  // to 511, evicts no other item.
  if (const auto found = index_.find(item); found != index_.end()) Drop(found->second);
  if (!image) return false;
  if (entries_.size() >= kEntries) Drop(std::prev(entries_.end()));
  entries_.push_front(Entry{item, folder_->GetItemGeneration(item), image});
  index_[item] = entries_.begin();
  return true;
}

}  // namespace klu::browser
