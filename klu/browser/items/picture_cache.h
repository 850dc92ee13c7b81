// SPDX-License-Identifier: GPL-3.0-or-later
// Reduced copies of thumbnails for the cells of one view: 512 entries keyed by the folder's
// item handle and checked against the folder's stamp of that item, the least recently used
// entry giving way when all are taken. Finding and storing take constant time.
#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>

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
  };
  // Deletes the entry's image and forgets it.
  void Drop(std::list<Entry>::iterator entry);

  IKdaFolder* folder_;
  // Latest use first.
  std::list<Entry> entries_;
  std::unordered_map<KDAITEM, std::list<Entry>::iterator> index_;
};

}  // namespace klu::browser
