// SPDX-License-Identifier: GPL-3.0-or-later
// The UI manager's making and the engine's own ways of reading and writing its items' values
// (the interfaces are public: the host registers its groups and controls through them).
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kba/orv_document.h"
#include "kba/orv_ui_manager.h"
#include "kba/orv_view.h"

// A new manager with no reference, for the table of built-in classes.
IUnknown* KvdConstructUIManager(int kind);
// The dialog-data item's value as its control tells it; 0 without one or off its thread.
int64_t KvdGetDialogData(uint32_t item);
// An item's present value: its control writes it to `value` (Query with the address).
HRESULT KvdGetControlValue(IOrvUIManager* manager, uint32_t group, uint32_t item, void* value);
// Hands an item's control a new value to show, notified when asked. The value travels as the
// 8-byte value itself, as every engine caller of Invoke passes it: a 32-bit value in the low four
// bytes, a float as its bits, a point or a text as its address.
template <typename T>
HRESULT KvdSetControlValue(IOrvUIManager* manager, uint32_t group, uint32_t item, T value, int notify) {
  static_assert(sizeof(T) <= sizeof(uint64_t) && std::is_trivially_copyable_v<T>);
  if (!manager) return E_INVALIDARG;
  uint64_t cell = 0;
  std::memcpy(&cell, &value, sizeof value);
  return manager->Invoke(group, item, static_cast<intptr_t>(cell), notify);
}
