// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/benchmark_table.h"

#include <algorithm>
#include <cstdarg>
#include <cwchar>
#include <mutex>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/debug_output.h"
#include "platform/win/format.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

KbaBenchmarkTable g_kba_benchmark_table = {};

namespace {

constexpr size_t kKeyLimit = 256;
constexpr size_t kOutputCharacters = 1048576;

std::mutex& SlotLock() {
  static std::mutex lock;
  return lock;
}

// "<thread id>-<name>", within the key buffer of 256 characters.
std::wstring KeyFor(const wchar_t* name) {
  std::wstring key = std::to_wstring(GetCurrentThreadId()) + L"-" + (name ? name : L"");
  key.resize(std::min(key.size(), kKeyLimit - 1));
  return key;
}

bool SameKey(const wchar_t* slot_key, const std::wstring& key) {
  const std::wstring_view stored(slot_key, std::wcslen(slot_key));
  return kp::EqualsNoCase(stored.substr(0, kKeyLimit), std::wstring_view(key).substr(0, kKeyLimit));
}

KbaBenchmarkSlot* FindSlot(KbaBenchmarkTable* table, const std::wstring& key, bool take_free) {
  for (KbaBenchmarkSlot& slot : table->slots) {
    if (slot.key[0] == L'\0') {
      if (!take_free) return nullptr;
      std::wmemcpy(slot.key, key.c_str(), key.size() + 1);
      return &slot;
    }
    if (SameKey(slot.key, key)) return &slot;
  }
  return nullptr;
}

// The used slots: those before the first free one, as slots are taken in array order and never
// freed.
int UsedSlots(const KbaBenchmarkTable* table) {
  int used = 0;
  while (used < KbaBenchmarkTable::kSlots && table->slots[used].key[0] != L'\0') ++used;
  return used;
}

int64_t Counter() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// Writes the report when the library is unloaded.
struct ReportAtUnload {
  ~ReportAtUnload() { KbaBenchmarkReport(&g_kba_benchmark_table); }
} g_report_at_unload;

}  // namespace

// Slots are taken in array order and never freed, so the first free slot ends the search.
void KbaBenchmarkStart(KbaBenchmarkTable* table, const wchar_t* name) {
  const std::wstring key = KeyFor(name);
  std::lock_guard guard(SlotLock());
  KbaBenchmarkSlot* slot = FindSlot(table, key, true);
  if (!slot) return;
  ++slot->starts;
  slot->start = Counter();
}

void KbaBenchmarkStop(KbaBenchmarkTable* table, const wchar_t* name) {
  const std::wstring key = KeyFor(name);
  const int64_t now = Counter();
  std::lock_guard guard(SlotLock());
  KbaBenchmarkSlot* slot = FindSlot(table, key, false);
  if (!slot) return;
  slot->total += now - slot->start;
  ++slot->stops;
}

// Only the used slots are read: the report runs at every unload of the library, and the free
// slots of an untouched table are pages the process never had to touch.
void KbaBenchmarkReport(const KbaBenchmarkTable* table) {
  const int used = UsedSlots(table);
  if (used == 0) return;
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  std::vector<int> order(static_cast<size_t>(used));
  std::iota(order.begin(), order.end(), 0);
  // Keys compare as strings of unsigned 16-bit characters.
  const auto key_of = [&](int i) { return kp::WideToUtf16(table->slots[i].key); };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key_of(a) < key_of(b); });
  const std::wstring ruler(115, L'-');
  KbaDebugOutputF(L"\n Benchmark results\n");
  KbaDebugOutputF(L".%s\n", ruler.c_str());
  KbaDebugOutputF(L"|       time |     cycles | time/cycle | item\n");
  KbaDebugOutputF(L"|%s\n", std::wstring(115, L'=').c_str());
  for (const int i : order) {
    const KbaBenchmarkSlot& slot = table->slots[i];
    const double time = static_cast<double>(slot.total) / static_cast<double>(frequency.QuadPart);
    KbaDebugOutputF(L"| % 10.6f | % 10d | % 10.6f | %s (%I64d)\n", time, slot.starts, time / slot.starts, slot.key,
                    slot.total);
  }
  KbaDebugOutputF(L"'%s\n", ruler.c_str());
}

void KbaDebugOutputF(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  KbaDebugOutputV(format, args);
  va_end(args);
}

void KbaDebugOutputV(const wchar_t* format, va_list args) {
  std::wstring text = kp::VFormatW(format, args);
  if (text.size() >= kOutputCharacters) text.resize(kOutputCharacters - 1);
  OutputDebugStringW(text.c_str());
}

uint32_t KbaParseHex8(const wchar_t* digits) {
  constexpr std::wstring_view kDigits = L"0123456789ABCDEF";
  uint32_t value = 0;
  for (int i = 0; i < 8; ++i) {
    const size_t digit = kDigits.find(digits[i]);
    value = value << 4 | (digit == std::wstring_view::npos ? 0 : static_cast<uint32_t>(digit));
  }
  return value;
}
