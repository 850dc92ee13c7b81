// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as the calendar records a print layout sends, in a block of exactly
// their size: the first byte picks a names record, a calendar data record (bit 0) or a calendar
// layout record (bit 1), the rest is the record itself with its size word set to what is there.
// Each handler must answer one of its codes without reading past the record, the context's
// names must stay terminated, and a layout must close every group it begins.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include "kba/vector/calendar/calendar_context.h"
#include "kba/vector/calendar/calendar_layout.h"
#include "kba/vector/fuzz/counting_side.h"

namespace {

bool LayoutAnswer(HRESULT result) {
  return result == S_OK || result == E_UNEXPECTED || result == E_NOTIMPL || result == E_INVALIDARG ||
         result == E_FAIL;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 36;
  if (size < 1 + kHeader) return 0;
  std::vector<uint8_t> block(data + 1, data + size);
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(block.data());
  record->size = static_cast<uint32_t>(block.size());
  CalendarContextHolder holder;
  if (data[0] & 2) {
    CountingSide side;
    const HRESULT result = calendarLayoutRecord(holder, record, &side, nullptr, 0, nullptr);
    if (!LayoutAnswer(result) || side.open != 0) __builtin_trap();
    return 0;
  }
  const HRESULT result = (data[0] & 1) ? calendarDataRecord(holder, record) : calendarNamesRecord(holder, record);
  if (result != S_OK && result != S_FALSE && result != E_INVALIDARG && result != E_FAIL) __builtin_trap();
  for (const wchar_t* name : holder->names) {
    if (::wcsnlen(name, kCalendarNameLength) == kCalendarNameLength) __builtin_trap();
  }
  wchar_t texts[64] = L"";
  calendarDayTexts(holder.get(), 1, 1, 1, 2030, texts, 64);
  return 0;
}
