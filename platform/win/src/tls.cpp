// SPDX-License-Identifier: GPL-3.0-or-later
// Thread-local storage slots. Each slot has a state word: its generation and whether it is
// allocated. A thread's value carries the state word it was stored under and counts only
// while the slot still has that state, so TlsFree clears the slot in every thread at once
// by moving the slot to its next generation.
#include "platform/win/tls.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/src/kernel_handles.h"

namespace {

// 64 slots plus 1024 expansion slots, as on Windows.
constexpr DWORD kSlotCount = 1088;
constexpr uint32_t kAllocated = 1;
constexpr uint32_t kNextGeneration = 2;

class SlotTable {
 public:
  static SlotTable& Instance() {
    static SlotTable table;
    return table;
  }

  DWORD Allocate() {
    std::lock_guard lock(mutex_);
    for (DWORD index = 0; index < kSlotCount; ++index) {
      const uint32_t state = states_[index].load(std::memory_order_relaxed);
      if (state & kAllocated) continue;
      states_[index].store(state | kAllocated, std::memory_order_release);
      return index;
    }
    return TLS_OUT_OF_INDEXES;
  }

  bool Free(DWORD index) {
    std::lock_guard lock(mutex_);
    const uint32_t state = State(index);
    if (!(state & kAllocated)) return false;
    states_[index].store((state & ~kAllocated) + kNextGeneration, std::memory_order_release);
    return true;
  }

  // The slot's state word; without kAllocated for an index out of range.
  uint32_t State(DWORD index) const {
    return index < kSlotCount ? states_[index].load(std::memory_order_acquire) : 0;
  }

 private:
  SlotTable() = default;

  std::mutex mutex_;  // serialises Allocate and Free
  std::array<std::atomic<uint32_t>, kSlotCount> states_{};
};

struct ThreadValue {
  LPVOID value = nullptr;
  uint32_t state = 0;  // the slot's state word when the value was stored
};

thread_local std::vector<ThreadValue> t_values;

}  // namespace

DWORD TlsAlloc() {
  const DWORD index = SlotTable::Instance().Allocate();
  if (index == TLS_OUT_OF_INDEXES) SetLastError(ERROR_NO_MORE_ITEMS);
  return index;
}

BOOL TlsFree(DWORD dwTlsIndex) {
  if (SlotTable::Instance().Free(dwTlsIndex)) return TRUE;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

LPVOID TlsGetValue(DWORD dwTlsIndex) {
  const uint32_t state = SlotTable::Instance().State(dwTlsIndex);
  if (!(state & kAllocated)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  if (dwTlsIndex >= t_values.size() || t_values[dwTlsIndex].state != state) return nullptr;
  return t_values[dwTlsIndex].value;
}

BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue) {
  const uint32_t state = SlotTable::Instance().State(dwTlsIndex);
  if (!(state & kAllocated)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return kp::kernel::Guarded(FALSE, [&] {
    if (dwTlsIndex >= t_values.size()) t_values.resize(dwTlsIndex + 1);
    t_values[dwTlsIndex] = {lpTlsValue, state};
    return TRUE;
  });
}
