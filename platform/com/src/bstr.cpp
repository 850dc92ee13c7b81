// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The byte length sits in the word before the characters.
constexpr size_t kPrefix = sizeof(uint64_t);

// Valid just for pointers made by SysAllocStringLen, whose block starts kPrefix bytes before the
// characters.
uint32_t* LengthWord(BSTR text) { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kPrefix); }

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length) {
  const uint64_t bytes = static_cast<uint64_t>(length) * sizeof(OLECHAR);
  // The stored byte count has 32 bits, so a size that would not fit is refused, not cut short.
  if (bytes > UINT32_MAX) return nullptr;
  // The zeroed block supplies the terminator, and the characters too when `text` is null.
  auto* block = static_cast<char*>(std::calloc(1, kPrefix + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  BSTR string = reinterpret_cast<BSTR>(block + kPrefix);
  *LengthWord(string) = static_cast<uint32_t>(bytes);
  if (text && length) std::memcpy(string, text, bytes);
  return string;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  const size_t length = std::wcslen(text);
  return length > UINT32_MAX ? nullptr : SysAllocStringLen(text, static_cast<uint32_t>(length));
}

void SysFreeString(BSTR text) {
  // The block begins at the prefix, so that address is the one to free.
  if (text) std::free(reinterpret_cast<char*>(text) - kPrefix);
}

// Counts units from the stored byte length, so embedded nulls are included.
uint32_t SysStringLen(BSTR text) { return text ? *LengthWord(text) / sizeof(OLECHAR) : 0; }
