// SPDX-License-Identifier: GPL-3.0-or-later
// A window registered with a preview image cache that writes down what the cache told it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "klu/viewer/preview_image_cache.h"

// What the cache told the window, in order: "select 0", "ready 0", "clear" (the entry's index).
class RecordingCacheWindow : public CKluPreviewImageCache::Customize {
 public:
  explicit RecordingCacheWindow(const CKluPreviewImageCache& cache) : cache_(cache) {}
  void OnSelect(CKluPreviewImageCache::Entry* entry) override { heard.push_back("select " + Index(entry)); }
  void OnImageReady(CKluPreviewImageCache::Entry* entry) override { heard.push_back("ready " + Index(entry)); }
  void OnClear(BOOL) override { heard.push_back("clear"); }
  std::vector<std::string> Take() { return std::exchange(heard, {}); }
  std::vector<std::string> heard;

 private:
  std::string Index(CKluPreviewImageCache::Entry* entry) const {
    for (int i = 0; i < cache_.GetCount(); ++i) {
      if (cache_.GetEntry(i) == entry) return std::to_string(i);
    }
    return "?";
  }
  const CKluPreviewImageCache& cache_;
};
