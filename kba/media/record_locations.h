// SPDX-License-Identifier: GPL-3.0-or-later
// The records of an open batch by the hash of their paths, so that each report finds the record
// of its path: one flat table with open addressing, several records per hash. A batch fills it
// once and only adds to it, so nothing is ever taken out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct KdaFolderItemRecord;

class KdaRecordLocations {
 public:
  void Add(uint64_t key, KdaFolderItemRecord* record);
  // Makes the table large enough for `count` records in all, so that adding up to that many
  // does not grow it again.
  void Reserve(size_t count);
  size_t Count() const { return count_; }

  // The first record of the hash, in the order they were added, that `accept` takes; null
  // when there is none.
  template <typename Accept>
  KdaFolderItemRecord* Find(uint64_t key, Accept accept) const {
    if (slots_.empty()) return nullptr;
    for (size_t at = Home(key);; at = (at + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[at];
      if (!slot.record) return nullptr;
      if (slot.key == key && accept(slot.record)) return slot.record;
    }
  }

 private:
  struct Slot {
    uint64_t key = 0;
    KdaFolderItemRecord* record = nullptr;  // null: the slot is free
  };
  // The slot where the search for a hash starts: its high bits after a multiplication, so that
  // hashes that differ in their low bits only still spread.
  size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
  // Whether the table, at most three quarters full, holds `count` records.
  bool Holds(size_t count) const { return count * 4 <= slots_.size() * 3; }
  // Makes the table `capacity` slots (a power of two) and places every record again.
  void Rebuild(size_t capacity);
  void Place(uint64_t key, KdaFolderItemRecord* record);

  std::vector<Slot> slots_;
  size_t count_ = 0;
  int shift_ = 0;  // 64 less the bits of the table's size
};
