// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary formats to CKString's formatter with arguments that every conversion can
// take (each integer argument is also the address of a text that reads as narrow and as wide,
// each floating one a plain number). The string must hold exactly what the suite's formatter
// makes of the same format and arguments, within the room it reserved. Formats that would
// take more arguments than are given, ask for widths past four digits or name a long double
// (the L size, which reads an argument wider than a double) are passed over.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kba/kstring.h"
#include "platform/win/format.h"

namespace {

constexpr size_t kMostFormatBytes = 256;
constexpr int kMostTakers = 8;  // '%' and '*' together: each takes one argument at most
constexpr int kMostDigits = 4;

const wchar_t kText[] = L"ab";  // "a" when read as narrow text

bool Acceptable(const std::string& format) {
  int takers = 0;
  int digits = 0;
  for (const char c : format) {
    if (c == 'L') return false;
    if (c == '%' || c == '*') ++takers;
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    if (takers > kMostTakers || digits > kMostDigits) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMostFormatBytes) return 0;
  const std::string format(reinterpret_cast<const char*>(data), size);
  if (format.find('\0') != std::string::npos || !Acceptable(format)) return 0;
  const void* a = kText;
  const double d = 1.5e10;
  CKString text;
  text.Format(format.c_str(), a, d, a, d, a, d, a, d, a, d, a, d, a, d, a, d);
  const std::string expected = kp::FormatA(format.c_str(), a, d, a, d, a, d, a, d, a, d, a, d, a, d, a, d);
  if (text.GetLength() > text.GetAllocLength()) std::abort();
  if (expected.find('\0') == std::string::npos && std::string(text) != expected) std::abort();
  return 0;
}
