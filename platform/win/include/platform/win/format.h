// SPDX-License-Identifier: GPL-3.0-or-later
// The one printf-style formatter of the suite, with the Windows rules: in wide formats %s and
// %c take wide arguments and %S/%C narrow ones (the other way round in narrow formats), %hs/%hc
// are always narrow, %ls/%lc/%ws/%wc always wide; %ld is 32-bit, %I64d/%I32d/%Id give 64-bit,
// 32-bit and pointer-size integers; %p prints 16 upper-case hex digits. %n is refused: its
// pointer is consumed and nothing is written. An unknown conversion is copied literally.
// Narrow text is UTF-8 on both sides. glibc's printf family never sees a caller's format.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "platform/win/export.h"
#include "platform/win/types.h"

namespace kp {

// The result of formatting; a null format gives an empty string. The caller's va_list is left
// untouched (the formatter walks a copy).
KPLATFORM_API std::wstring VFormatW(const wchar_t* format, va_list args);
KPLATFORM_API std::wstring FormatW(const wchar_t* format, ...);
KPLATFORM_API std::string VFormatA(const char* format, va_list args);
KPLATFORM_API std::string FormatA(const char* format, ...);

// The message formatter on a format string. "%1" to "%99" insert the argument of that number,
// "%1!format!" with a conversion of the formatter above (flags, width, precision, size prefix,
// letter; integers, characters, texts and pointers only, no floats, no %n); each '*' of such a format
// takes the next number, so "%1!*.*s!" reads arguments 1 and 2 as width and precision and 3 as
// the text. "%0" ends the message, "%n" is CR LF, "%t" a tab, "%r" CR, and '%' before any other
// character stands for that character. Arguments are read by number in order, each as the
// inserts that name it say (one no insert names as a pointer-sized word). False, with *out
// untouched, for a null format, a malformed or unsupported insert, an argument read two ways,
// or an empty result.
KPLATFORM_API bool VFormatMessageA(const char* format, va_list args, std::string* out);

}  // namespace kp

// wsprintf: the output is cut to 1023 characters plus the terminator (a narrow result is cut at
// a UTF-8 character boundary); returns the number of characters written without the terminator.
extern "C" KPLATFORM_API int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
extern "C" KPLATFORM_API int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
extern "C" KPLATFORM_API int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args);
extern "C" KPLATFORM_API int wsprintfA(LPSTR buffer, LPCSTR format, ...);

// The run-time library's counted forms: at most count characters are written. When the result
// fits, its length is returned and a terminator added if there is room; otherwise the buffer
// is filled without a terminator and -1 returned. A null buffer with count 0 asks for the length.
extern "C" KPLATFORM_API int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args);
extern "C" KPLATFORM_API int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...);
extern "C" KPLATFORM_API int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);
extern "C" KPLATFORM_API int _snprintf(char* buffer, size_t count, const char* format, ...);
