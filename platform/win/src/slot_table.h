// SPDX-License-Identifier: GPL-3.0-or-later
// A process-wide table of shared objects in numbered slots, behind the handle tables. Each
// slot has a generation that moves on when its object leaves, and an object is found only
// by its slot's index, its generation and the tag it was stored with, so a stale or forged
// reference names nothing. A freed slot waits in a queue until `reuse_distance` other slots
// were freed after it (0: it is taken again first), and comes back with its next generation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kp {

template <class Object>
class SlotTable {
 public:
  struct Ref {
    uint32_t index;
    uint32_t generation;
    uint32_t tag;
  };

  SlotTable(uint32_t max_slots, uint32_t generation_mask, size_t reuse_distance)
      : max_slots_(max_slots), generation_mask_(generation_mask), reuse_distance_(reuse_distance) {}

  // Where the object now is; nothing when every slot is taken.
  std::optional<Ref> Insert(std::shared_ptr<Object> object, uint32_t tag = 0) {
    const std::lock_guard lock(mutex_);
    const std::optional<uint32_t> index = TakeSlot();
    if (!index) return std::nullopt;
    Slot& slot = slots_[*index];
    slot.object = std::move(object);
    slot.tag = tag;
    return Ref{*index, slot.generation, tag};
  }

  std::shared_ptr<Object> Find(const Ref& ref) {
    const std::lock_guard lock(mutex_);
    const Slot* slot = SlotOf(ref);
    return slot ? slot->object : nullptr;
  }

  // Hands the object out, so that its destructor runs after the table's lock is released.
  std::shared_ptr<Object> Remove(const Ref& ref) {
    const std::lock_guard lock(mutex_);
    Slot* slot = SlotOf(ref);
    if (!slot) return nullptr;
    auto object = std::move(slot->object);
    slot->generation = (slot->generation + 1) & generation_mask_;
    free_.push_back(ref.index);
    return object;
  }

 private:
  struct Slot {
    std::shared_ptr<Object> object;
    uint32_t generation = 0;
    uint32_t tag = 0;
  };

  // A fresh slot while the free queue is shorter than the reuse distance, else the
  // longest-freed one.
  std::optional<uint32_t> TakeSlot() {
    const bool grow = (free_.empty() || free_.size() < reuse_distance_) && slots_.size() < max_slots_;
    if (grow) {
      slots_.emplace_back();
      return static_cast<uint32_t>(slots_.size() - 1);
    }
    if (free_.empty()) return std::nullopt;
    const uint32_t index = free_.front();
    free_.pop_front();
    return index;
  }

  Slot* SlotOf(const Ref& ref) {
    if (ref.index >= slots_.size()) return nullptr;
    Slot& slot = slots_[ref.index];
    const bool live = slot.object && slot.generation == ref.generation && slot.tag == ref.tag;
    return live ? &slot : nullptr;
  }

  const uint32_t max_slots_;
  const uint32_t generation_mask_;
  const size_t reuse_distance_;
  std::mutex mutex_;
  std::vector<Slot> slots_;
  std::deque<uint32_t> free_;
};

}  // namespace kp
