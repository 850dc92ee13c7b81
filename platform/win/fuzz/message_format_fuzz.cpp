// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary formats to the message formatter with arguments that every insert it takes
// can read: each is the address of a text that reads as narrow and as wide, and its value as
// an integer or a character. A formatted message is never empty, and a refusal leaves the
// result alone. Formats with '*' (a width read from an address) or widths past four digits are
// passed over.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/win/format.h"

namespace {

constexpr size_t kMostFormatBytes = 256;
constexpr int kMostDigits = 4;

const wchar_t kText[] = L"ab";  // "a" when read as narrow text

bool Acceptable(const std::string& format) {
  if (format.find('\0') != std::string::npos || format.find('*') != std::string::npos) return false;
  int digits = 0;
  for (const char c : format) {
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    if (digits > kMostDigits) return false;
  }
  return true;
}

bool Message(const char* format, std::string* out, ...) {
  va_list args;
  va_start(args, out);
  const bool made = kp::VFormatMessageA(format, args, out);
  va_end(args);
  return made;
}

}  // namespace

#define KELVO_TEN(a) a, a, a, a, a, a, a, a, a, a

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMostFormatBytes) return 0;
  const std::string format(reinterpret_cast<const char*>(data), size);
  if (!Acceptable(format)) return 0;
  const void* a = kText;
  std::string out;
  // Ninety-nine arguments, one for every insert number.
  const bool made = Message(format.c_str(), &out, KELVO_TEN(a), KELVO_TEN(a), KELVO_TEN(a), KELVO_TEN(a),
                            KELVO_TEN(a), KELVO_TEN(a), KELVO_TEN(a), KELVO_TEN(a), KELVO_TEN(a), a, a, a, a, a, a,
                            a, a, a);
  if (made && out.empty()) std::abort();
  if (!made && !out.empty()) std::abort();
  return 0;
}
