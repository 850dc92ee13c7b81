// SPDX-License-Identifier: GPL-3.0-or-later
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/gdi/src/gdi_object.h"

namespace kp::gdi {
namespace {

// A handle value is (generation << 20) | (type << 16) | (index + 1): below 2^31, so it
// survives a trip through 32 bits, and it carries the object's type, so a handle of one
// kind can never name an object of another. A freed slot waits in a queue until at least
// kReuseDistance other slots were freed after it, and comes back with the next generation,
// so a stale handle names nothing for a long time after its object was deleted.
constexpr unsigned kIndexBits = 16;
constexpr unsigned kTypeBits = 4;
constexpr unsigned kGenerationBits = 11;
constexpr uint32_t kMaxSlots = (1u << kIndexBits) - 1;
constexpr uint32_t kTypeMask = (1u << kTypeBits) - 1;
constexpr uint32_t kGenerationMask = (1u << kGenerationBits) - 1;
constexpr size_t kReuseDistance = 1024;

struct HandleFields {
  uint32_t index;
  uint32_t type;
  uint32_t generation;
};

HGDIOBJ Encode(const HandleFields& fields) {
  const uintptr_t value = (uintptr_t{fields.generation} << (kIndexBits + kTypeBits)) |
                          (uintptr_t{fields.type} << kIndexBits) | (fields.index + 1);
  return reinterpret_cast<HGDIOBJ>(value);
}

std::optional<HandleFields> Decode(HGDIOBJ handle) {
  const auto value = reinterpret_cast<uintptr_t>(handle);
  const uint32_t index_field = value & kMaxSlots;
  const uintptr_t generation = value >> (kIndexBits + kTypeBits);
  if (index_field == 0 || generation > kGenerationMask) return std::nullopt;
  return HandleFields{index_field - 1, static_cast<uint32_t>((value >> kIndexBits) & kTypeMask),
                      static_cast<uint32_t>(generation)};
}

class ObjectTable {
 public:
  // Never destroyed: objects held by static C++ objects are deleted while static
  // destructors run, in an order that nothing controls.
  static ObjectTable& Instance() {
    static ObjectTable* const table = new ObjectTable();
    return *table;
  }

  HGDIOBJ Insert(std::shared_ptr<Object> object) {
    const uint32_t type = object->Type() & kTypeMask;
    std::lock_guard lock(mutex_);
    const std::optional<uint32_t> index = TakeSlot();
    if (!index) return nullptr;
    Slot& slot = slots_[*index];
    slot.object = std::move(object);
    slot.type = type;
    return Encode({*index, type, slot.generation});
  }

  std::shared_ptr<Object> Find(HGDIOBJ handle) {
    std::lock_guard lock(mutex_);
    const Slot* slot = SlotOf(handle);
    return slot ? slot->object : nullptr;
  }

  std::shared_ptr<Object> Remove(HGDIOBJ handle) {
    std::lock_guard lock(mutex_);
    Slot* slot = SlotOf(handle);
    if (!slot) return nullptr;
    auto object = std::move(slot->object);
    slot->generation = (slot->generation + 1) & kGenerationMask;
    free_.push_back(static_cast<uint32_t>(slot - slots_.data()));
    return object;
  }

 private:
  struct Slot {
    std::shared_ptr<Object> object;
    uint32_t type = 0;
    uint32_t generation = 0;
  };

  ObjectTable() = default;

  // A fresh slot while the free queue is short, else the longest-freed one.
  std::optional<uint32_t> TakeSlot() {
    const bool grow = free_.size() < kReuseDistance && slots_.size() < kMaxSlots;
    if (grow) {
      slots_.emplace_back();
      return static_cast<uint32_t>(slots_.size() - 1);
    }
    if (free_.empty()) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return std::nullopt;
    }
    const uint32_t index = free_.front();
    free_.pop_front();
    return index;
  }

  Slot* SlotOf(HGDIOBJ handle) {
    const auto fields = Decode(handle);
    if (!fields || fields->index >= slots_.size()) return nullptr;
    Slot& slot = slots_[fields->index];
    const bool live = slot.object && slot.type == fields->type && slot.generation == fields->generation;
    return live ? &slot : nullptr;
  }

  std::mutex mutex_;
  std::vector<Slot> slots_;
  std::deque<uint32_t> free_;
};

}  // namespace

HGDIOBJ InsertObject(std::shared_ptr<Object> object) { return ObjectTable::Instance().Insert(std::move(object)); }

std::shared_ptr<Object> LookupObject(HGDIOBJ handle) {
  auto object = ObjectTable::Instance().Find(handle);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

std::shared_ptr<Object> RemoveObject(HGDIOBJ handle) {
  auto object = ObjectTable::Instance().Remove(handle);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

}  // namespace kp::gdi
