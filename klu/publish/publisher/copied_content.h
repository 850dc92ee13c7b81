// SPDX-License-Identifier: GPL-3.0-or-later
// Objects of some layers of one page of a document, kept as their packed records, put into a
// page of another document as often as asked: each object into the layer it came from, at the
// place it had, with the styles it uses brought over from the source.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "kba/orv_document.h"
#include "kba/orv_unknown.h"

class CopiedContent {
 public:
  // Packs the objects of the layers of `page` of the source (what was kept before goes); false
  // on failure, which keeps nothing.
  bool Copy(IOrvDocument* source, int32_t page, std::initializer_list<int32_t> layers);
  bool Empty() const { return layers_.empty(); }
  // Sends the objects into `page` of the target; false when a record is refused.
  bool Paste(IOrvDocument* target, int32_t page) const;
  void Clear();

 private:
  struct LayerRecords {
    int32_t layer;
    std::vector<std::vector<uint8_t>> records;
  };
  // The source holds the styles the records refer to.
  COrvSmartPtr<IOrvDocument> source_;
  std::vector<LayerRecords> layers_;
};
