// SPDX-License-Identifier: GPL-3.0-or-later
// Bounded copies, appends and formatting; case mapping, the logical order and
// case-insensitive searching.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cwchar>

#include "kba/media/util.h"
#include "platform/shell/string_compare.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

using kba::media::BoundedLength;

template <typename Char>
Char* CopyBounded(Char* dst, const Char* src, size_t n) {
  if (!dst || n == 0) return dst;
  const size_t count = src ? BoundedLength(src, n - 1) : 0;
  if (count) std::copy_n(src, count, dst);
  std::fill(dst + count, dst + n, Char(0));
  return dst;
}

template <typename Char>
Char* AppendBounded(Char* dst, const Char* src, size_t n, size_t count) {
  if (!dst || n == 0) return dst;
  const size_t used = BoundedLength(dst, n);
  if (used == n) {
    dst[n - 1] = Char(0);
    return dst;
  }
  const size_t appended = src ? BoundedLength(src, std::min(count, n - 1 - used)) : 0;
  if (appended) std::copy_n(src, appended, dst + used);
  dst[used + appended] = Char(0);
  return dst;
}

// The counted formatters fill at most count characters and answer -1 when the text did not
// fit; the last character of the buffer is kept for the terminator.
template <typename Char, typename Formatter>
int FormatBounded(Formatter formatter, Char* dst, size_t n, const Char* format, va_list args) {
  if (n == 0) return formatter(dst, 0, format, args);
  if (!dst) return -1;
  dst[n - 1] = Char(0);
  return formatter(dst, n - 1, format, args);
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first place in text where sub stands with equal characters after mapping both.
template <typename Char, typename Map>
const Char* FindMapped(const Char* text, const Char* sub, Map map) {
  if (!text || !sub) return nullptr;
  for (; *text; ++text) {
    size_t i = 0;
    while (sub[i] && text[i] && map(text[i]) == map(sub[i])) ++i;
    if (!sub[i]) return text;
  }
  return *sub ? nullptr : text;
}

// The bytes of the UTF-8 character that starts with lead (1 for a byte that starts none).
size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of the character after the one at text; never passes the terminator.
const char* NextCharacter(const char* text) {
  const size_t length = Utf8SequenceLength(static_cast<unsigned char>(*text));
  const char* next = text + 1;
  for (size_t i = 1; i < length && IsContinuationByte(*next); ++i) ++next;
  return next;
}

}  // namespace

wchar_t* KdaUtilWcsCopyN(wchar_t* dst, const wchar_t* src, size_t n) { return CopyBounded(dst, src, n); }

char* KdaUtilStrCopyN(char* dst, const char* src, size_t n) { return CopyBounded(dst, src, n); }

wchar_t* KdaUtilWcsCatN(wchar_t* dst, const wchar_t* src, size_t n) { return AppendBounded(dst, src, n, n); }

wchar_t* KdaUtilWcsCatCount(wchar_t* dst, const wchar_t* src, size_t n, size_t count) {
  return AppendBounded(dst, src, n, count);
}

char* KdaUtilStrCatN(char* dst, const char* src, size_t n) { return AppendBounded(dst, src, n, n); }

int KdaUtilFormatW(wchar_t* dst, size_t n, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = KdaUtilFormatVW(dst, n, format, args);
  va_end(args);
  return result;
}

int KdaUtilFormatVW(wchar_t* dst, size_t n, const wchar_t* format, va_list args) {
  return FormatBounded(_vsnwprintf, dst, n, format, args);
}

int KdaUtilFormatA(char* dst, size_t n, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = FormatBounded(_vsnprintf, dst, n, format, args);
  va_end(args);
  return result;
}

wchar_t KdaUtilCharUpper(wchar_t c) {
  CharUpperBuffW(&c, 1);
  return c;
}

wchar_t KdaUtilCharLower(wchar_t c) {
  CharLowerBuffW(&c, 1);
  return c;
}

int KdaUtilStrCmpLogical(const wchar_t* a, const wchar_t* b) { return StrCmpLogicalW(a, b); }

const wchar_t* KdaUtilWcsIStr(const wchar_t* text, const wchar_t* sub) {
  return FindMapped(text, sub, KdaUtilCharLower);
}

const char* KdaUtilStrIStr(const char* text, const char* sub) { return FindMapped(text, sub, LowerAscii); }

const char* KdaUtilStrRChrMB(const char* text, char c) {
  if (!text) return nullptr;
  const char* found = nullptr;
  for (; *text; text = NextCharacter(text)) {
    if (*text == c) found = text;
  }
  return c == '\0' ? text : found;
}

BOOL KdaUtilEndsWithNoCase(const wchar_t* text, const wchar_t* suffix) {
  if (!text || !suffix) return FALSE;
  const std::wstring_view whole(text);
  const std::wstring_view tail(suffix);
  if (tail.size() > whole.size()) return FALSE;
  return kp::EqualsNoCase(whole.substr(whole.size() - tail.size()), tail) ? TRUE : FALSE;
}
