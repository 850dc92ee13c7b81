// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>

#include "platform/gdi/src/gdi_object.h"
#include "platform/win/src/slot_table.h"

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

using Table = SlotTable<Object>;

HGDIOBJ Encode(const Table::Ref& ref) {
  const uintptr_t value = (uintptr_t{ref.generation} << (kIndexBits + kTypeBits)) |
                          (uintptr_t{ref.tag} << kIndexBits) | (ref.index + 1);
  return reinterpret_cast<HGDIOBJ>(value);
}

// The slot a handle names (with the object type as the slot's tag); nothing for a value no
// handle can have.
std::optional<Table::Ref> Decode(HGDIOBJ handle) {
  const auto value = reinterpret_cast<uintptr_t>(handle);
  const uint32_t index_field = value & kMaxSlots;
  const uintptr_t generation = value >> (kIndexBits + kTypeBits);
  if (index_field == 0 || generation > kGenerationMask) return std::nullopt;
  return Table::Ref{index_field - 1, static_cast<uint32_t>(generation),
                    static_cast<uint32_t>((value >> kIndexBits) & kTypeMask)};
}

// Never destroyed: objects held by static C++ objects are deleted while static destructors
// run, in an order that nothing controls.
Table& Objects() {
  static Table* const table = new Table(kMaxSlots, kGenerationMask, kReuseDistance);
  return *table;
}

}  // namespace

HGDIOBJ InsertObject(std::shared_ptr<Object> object) {
  const uint32_t type = object->Type() & kTypeMask;
  const std::optional<Table::Ref> ref = Objects().Insert(std::move(object), type);
  if (!ref) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return Encode(*ref);
}

std::shared_ptr<Object> LookupObject(HGDIOBJ handle) {
  const std::optional<Table::Ref> ref = Decode(handle);
  auto object = ref ? Objects().Find(*ref) : nullptr;
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

std::shared_ptr<Object> RemoveObject(HGDIOBJ handle) {
  const std::optional<Table::Ref> ref = Decode(handle);
  auto object = ref ? Objects().Remove(*ref) : nullptr;
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

}  // namespace kp::gdi
