// SPDX-License-Identifier: GPL-3.0-or-later
// Text conversions and simple case mapping. Wide text is wchar_t (UTF-32), narrow text is
// UTF-8; UTF-16 exists only at the boundary helpers below, which every file, database,
// registry and stream writer uses for the UTF-16LE form of its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/export.h"
#include "platform/win/types.h"

// Code pages. The ANSI, OEM and thread code pages are UTF-8 here.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_MACCP = 2;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF7 = 65000;
constexpr UINT CP_UTF8 = 65001;

// Conversion flags: only the two "fail on invalid characters" flags change the result.
constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_COMPOSITE = 0x00000002;
constexpr DWORD MB_USEGLYPHCHARS = 0x00000004;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_COMPOSITECHECK = 0x00000200;
constexpr DWORD WC_DISCARDNS = 0x00000010;
constexpr DWORD WC_SEPCHARS = 0x00000020;
constexpr DWORD WC_DEFAULTCHAR = 0x00000040;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

namespace kp {

// UTF-8 <-> wide. Invalid UTF-8 (bad, overlong, truncated sequences, encoded surrogates)
// becomes U+FFFD; wide values that are not Unicode scalar values become U+FFFD.
KPLATFORM_API std::string WideToUtf8(std::wstring_view text);
KPLATFORM_API std::wstring Utf8ToWide(std::string_view text);

// Wide <-> UTF-16. Code points above U+FFFF become surrogate pairs; lone surrogates and
// values above U+10FFFF become U+FFFD in either direction.
KPLATFORM_API std::u16string WideToUtf16(std::wstring_view text);
KPLATFORM_API std::wstring Utf16ToWide(std::u16string_view text);

// The boundary helpers: wide text as UTF-16LE bytes (with a two-byte terminator when asked),
// and back. Reading stops at the first zero unit; an odd trailing byte is ignored.
KPLATFORM_API std::string WideToUtf16LEBytes(std::wstring_view text, bool with_terminator);
KPLATFORM_API std::wstring Utf16LEBytesToWide(const void* data, size_t byte_count);

// The number of UTF-16 code units of the text: the unit in which Windows limits are counted.
KPLATFORM_API size_t Utf16Length(std::wstring_view text);

// Simple (one code point to one code point) case mapping, independent of the locale; plain
// letters are mapped here, without a call or the Unicode tables (a large folder's sort maps
// every character of every name). One character, or each of a text's.
KPLATFORM_API wchar_t ToUpperSimpleBeyondAscii(wchar_t c);
KPLATFORM_API wchar_t ToLowerSimpleBeyondAscii(wchar_t c);
inline wchar_t ToUpperSimple(wchar_t c) {
  if (static_cast<uint32_t>(c) >= 0x80) return ToUpperSimpleBeyondAscii(c);
  return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}
inline wchar_t ToLowerSimple(wchar_t c) {
  if (static_cast<uint32_t>(c) >= 0x80) return ToLowerSimpleBeyondAscii(c);
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}
KPLATFORM_API std::wstring ToUpperSimple(std::wstring_view text);
KPLATFORM_API std::wstring ToLowerSimple(std::wstring_view text);

// Case-insensitive comparison on the simple upper-case forms, by code point value.
KPLATFORM_API bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
KPLATFORM_API int CompareNoCase(std::wstring_view a, std::wstring_view b);

}  // namespace kp

// Character counts of wide buffers are wchar_t units (one per code point here).
extern "C" KPLATFORM_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst,
                                                 int dstChars);
extern "C" KPLATFORM_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcChars, LPSTR dst,
                                                 int dstBytes, LPCSTR defaultChar, BOOL* usedDefault);

extern "C" KPLATFORM_API DWORD CharUpperBuffW(LPWSTR text, DWORD length);
extern "C" KPLATFORM_API DWORD CharLowerBuffW(LPWSTR text, DWORD length);
extern "C" KPLATFORM_API int lstrlenW(LPCWSTR text);
extern "C" KPLATFORM_API int lstrlenA(LPCSTR text);
extern "C" KPLATFORM_API int lstrcmpiW(LPCWSTR a, LPCWSTR b);
