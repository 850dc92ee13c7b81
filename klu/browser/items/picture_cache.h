// SPDX-License-Identifier: GPL-3.0-or-later
// Reduced copies of thumbnails for the cells of one view: 512 entries keyed by the folder's
// item handle and checked against the folder's stamp of that item, the least recently used
// entry giving way when all are taken.
#pragma once

#include <array>
#include <cstdint>

#include "kba/folder_items.h"
#include "kba/kim.h"

namespace klu::browser {

class BrowserPictureCache {
 public:
  static constexpr size_t kEntries = 512;

  explicit BrowserPictureCache(IKdaFolder* folder) : folder_(folder) {}
  ~BrowserPictureCache();
  BrowserPictureCache(const BrowserPictureCache&) = delete;
  BrowserPictureCache& operator=(const BrowserPictureCache&) = delete;

  // The cached copy of the item while the folder's stamp still matches; a stale copy is
  // deleted and null returned. The cache keeps the image.
  HIMAGE Find(KDAITEM item);
  // Takes the image over for the item (null drops the item's copy and stores nothing). True
  // when the image was stored.
  bool Store(KDAITEM item, HIMAGE image);

 private:
  struct Entry {
    KDAITEM item = nullptr;
    uint32_t stamp = 0;
    HIMAGE image = 0;
    // Order of last use; a counter, so two uses within one clock tick stay ordered.
    uint64_t used = 0;
  };
  static void Empty(Entry& entry);
  // The entry holding the item; null when none does.
  Entry* EntryOf(KDAITEM item);
  // The first free entry, else the one used longest ago.
  Entry* FreeOrOldest();

  IKdaFolder* folder_;
  std::array<Entry, kEntries> entries_{};
  uint64_t uses_ = 0;
};

}  // namespace klu::browser
