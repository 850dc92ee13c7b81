// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/debug_output.h"

#include <cstdarg>
#include <cwchar>
#include <memory>
#include <new>

#include "platform/win/debug_output.h"

void KbaDebugOutputW(const wchar_t* format, ...) {
  constexpr size_t kCharacters = 1048576;
  std::unique_ptr<wchar_t[]> text(new (std::nothrow) wchar_t[kCharacters]);
  if (!text || !format) return;
  va_list arguments;
  va_start(arguments, format);
  // vswprintf fails on text that does not fit; what it wrote up to the limit stays.
  std::vswprintf(text.get(), kCharacters, format, arguments);
  va_end(arguments);
  text[kCharacters - 1] = L'\0';
  OutputDebugStringW(text.get());
}
