// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/styles/text_data_chars.h"

#include <cstdint>

// Converts wide text to UTF-16 units and back, with lone surrogates passing unchanged both ways
// and values above 0x10FFFF becoming U+FFFD on the way to UTF-16.
size_t KvdTextToUtf16(const wchar_t* text, size_t length, char16_t* out, size_t room) {
  size_t units = 0;
  auto put = [&](char16_t unit) {
    if (out && units < room) out[units] = unit;
    ++units;
  };
  for (size_t i = 0; i < length; ++i) {
    const auto c = static_cast<uint32_t>(text[i]);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      // For 0x1F600 the remainder is 0xF600, whose upper bits 0x3D give 0xD83D and lower bits
      // 0x200 give 0xDE00.
      put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      put(c > 0x10FFFF ? u'\uFFFD' : static_cast<char16_t>(c));
    }
  }
  return units;
}

void KvdAppendUtf16(std::wstring& out, const char16_t* units, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const char16_t unit = units[i];
    // The bound on i + 1 keeps a high surrogate at the very end from reading past the units.
    const bool pair = unit >= 0xD800 && unit < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 &&
                      units[i + 1] < 0xE000;
    if (!pair) {
      out.push_back(static_cast<wchar_t>(unit));
      continue;
    }
    out.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
    ++i;
  }
}
