// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/record_locations.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

constexpr size_t kSmallestTable = 16;

}  // namespace

void KdaRecordLocations::Add(uint64_t key, KdaFolderItemRecord* record) {
  // A table at most three quarters full keeps the searches short, and touches half the memory
  // of one at most half full when a large listing fills it.
  if (!Holds(count_ + 1)) Rebuild(slots_.empty() ? kSmallestTable : slots_.size() * 2);
  Place(key, record);
  ++count_;
}

void KdaRecordLocations::Reserve(size_t count) {
  if (Holds(count)) return;
  size_t capacity = std::max(kSmallestTable, slots_.size());
  while (count * 4 > capacity * 3) capacity *= 2;
  Rebuild(capacity);
}

void KdaRecordLocations::Place(uint64_t key, KdaFolderItemRecord* record) {
  size_t at = Home(key);
  while (slots_[at].record) at = (at + 1) & (slots_.size() - 1);
  slots_[at] = {key, record};
}

void KdaRecordLocations::Rebuild(size_t capacity) {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
  shift_ = 64 - std::countr_zero(capacity);
  // The old table is walked from the start of a run of records, so that records of one hash
  // keep their order when they are placed again.
  size_t start = 0;
  while (start < old.size() && old[start].record) ++start;
  for (size_t step = 0; step < old.size(); ++step) {
    const Slot& slot = old[(start + step) & (old.size() - 1)];
    if (slot.record) Place(slot.key, slot.record);
  }
}
