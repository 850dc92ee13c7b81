// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/guid.h"

#include <optional>

#include "platform/com/malloc.h"

namespace {

// Positions of the four dashes in "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
constexpr int kDashPositions[] = {9, 14, 19, 24};
// CHARS_IN_GUID counts the terminator, so this is 38: the closing brace is at index 37 and the
// terminator at 38.
constexpr int kBracedLength = CHARS_IN_GUID - 1;

std::optional<uint8_t> HexDigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') {
    return static_cast<uint8_t>(c - L'0');
  }
  if (c >= L'a' && c <= L'f') {
    return static_cast<uint8_t>(c - L'a' + 10);
  }
  if (c >= L'A' && c <= L'F') {
    return static_cast<uint8_t>(c - L'A' + 10);
  }
  return std::nullopt;
}

bool IsDashPosition(int index) {
  for (int dash : kDashPositions) {
    if (index == dash) {
      return true;
    }
  }
  return false;
}

// The 32 hex digits of the braced form, in text order, or nothing when the text is not
// exactly that form. Reads no further than the first character that does not fit.
std::optional<std::array<uint8_t, 32>> ReadBracedDigits(const wchar_t* text) {
  if (text[0] != L'{') {
    return std::nullopt;
  }
  std::array<uint8_t, 32> digits{};
  int digit_count = 0;
  // Indexes 1 to 36 less the four dashes give exactly 32 digits, which fills the array. Text that
  // ends early stops the loop, since its terminator is neither a dash nor a hex digit.
  for (int i = 1; i < kBracedLength - 1; ++i) {
    if (IsDashPosition(i)) {
      if (text[i] != L'-') {
        return std::nullopt;
      }
      continue;
    }
    const std::optional<uint8_t> value = HexDigitValue(text[i]);
    if (!value) {
      return std::nullopt;
    }
    digits[digit_count++] = *value;
  }
  // The terminator's place is read only once the brace has matched, so short text is not overrun.
  // Trailing characters make the text malformed.
  if (text[kBracedLength - 1] != L'}' || text[kBracedLength] != L'\0') {
    return std::nullopt;
  }
  return digits;
}

// The first digit is the most significant: 1 and F give 1 * 16 + 15 = 31. More than 8 digits would
// overflow the 32 bits.
uint32_t DigitsValue(const std::array<uint8_t, 32>& digits, int first, int count) {
  uint32_t value = 0;
  for (int i = first; i < first + count; ++i) {
    value = (value << 4) | digits[i];
  }
  return value;
}

std::optional<GUID> ParseBracedGuid(const wchar_t* text) {
  const auto digits = ReadBracedDigits(text);
  if (!digits) {
    return std::nullopt;
  }
  GUID guid{};
  guid.Data1 = DigitsValue(*digits, 0, 8);
  guid.Data2 = static_cast<uint16_t>(DigitsValue(*digits, 8, 4));
  guid.Data3 = static_cast<uint16_t>(DigitsValue(*digits, 12, 4));
  for (int i = 0; i < 8; ++i) {
    // Each byte takes two digits, from 16 and 17 for the first to 30 and 31 for the last.
    guid.Data4[i] = static_cast<uint8_t>(DigitsValue(*digits, 16 + 2 * i, 2));
  }
  return guid;
}

// A null argument returns before anything is written; malformed text sets the output to GUID_NULL
// and returns the code the caller chose.
HRESULT ParseInto(LPCOLESTR text, GUID* guid, HRESULT malformed) {
  if (text == nullptr || guid == nullptr) {
    return E_INVALIDARG;
  }
  const std::optional<GUID> parsed = ParseBracedGuid(text);
  *guid = parsed.value_or(GUID_NULL);
  return parsed ? S_OK : malformed;
}

// Writes `value` as `count` upper-case hex digits and answers the position after them.
wchar_t* WriteHex(wchar_t* out, uint32_t value, int count) {
  static constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";
  // Runs from the highest digit down and keeps leading zeros: 0x1F with count 4 gives 001F. No
  // terminator is added.
  for (int i = count - 1; i >= 0; --i) {
    *out++ = kHexDigits[(value >> (4 * i)) & 0xF];
  }
  return out;
}

void FormatBracedGuid(const GUID& guid, wchar_t* out) {
  *out++ = L'{';
  out = WriteHex(out, guid.Data1, 8);
  *out++ = L'-';
  out = WriteHex(out, guid.Data2, 4);
  *out++ = L'-';
  out = WriteHex(out, guid.Data3, 4);
  *out++ = L'-';
  for (int i = 0; i < 8; ++i) {
    // The fourth dash falls inside Data4, after its second byte.
    if (i == 2) {
      *out++ = L'-';
    }
    out = WriteHex(out, guid.Data4[i], 2);
  }
  *out++ = L'}';
  *out = L'\0';
}

}  // namespace

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) { return ParseInto(text, clsid, CO_E_CLASSSTRING); }

HRESULT IIDFromString(LPCOLESTR text, LPIID iid) { return ParseInto(text, iid, E_INVALIDARG); }

// The returned length includes the terminator; 0 means the buffer was null or too small and
// nothing was written.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int buffer_chars) {
  if (buffer == nullptr || buffer_chars < CHARS_IN_GUID) {
    return 0;
  }
  FormatBracedGuid(guid, buffer);
  return CHARS_IN_GUID;
}

// On success the caller owns the string and frees it with CoTaskMemFree.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  if (text == nullptr) {
    return E_INVALIDARG;
  }
  *text = static_cast<LPOLESTR>(CoTaskMemAlloc(CHARS_IN_GUID * sizeof(OLECHAR)));
  if (*text == nullptr) {
    return E_OUTOFMEMORY;
  }
  FormatBracedGuid(clsid, *text);
  return S_OK;
}
