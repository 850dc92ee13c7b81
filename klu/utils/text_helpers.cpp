// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/text_helpers.h"

#include <algorithm>
#include <cstdarg>
#include <cwchar>

#include "kba/media_util.h"
#include "platform/ui/user.h"

namespace {

// The start of the UTF-8 character after the one at text (never past the terminator).
const char* NextCharacter(const char* text) {
  const char* next = text + 1;
  while ((static_cast<unsigned char>(*next) & 0xC0) == 0x80) ++next;
  return next;
}

}  // namespace

wchar_t* SafeWcsNCpy(wchar_t* dst, const wchar_t* src, size_t size) { return KdaUtilWcsCopyN(dst, src, size); }

char* SafeStrNCpy(char* dst, const char* src, size_t size) { return KdaUtilStrCopyN(dst, src, size); }

wchar_t* SafeWcsNCat(wchar_t* dst, const wchar_t* src, size_t size) { return KdaUtilWcsCatN(dst, src, size); }

int FormatGroupedCount(long long value, const wchar_t* unit, wchar_t* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const std::wstring digits = std::to_wstring(value < 0 ? -static_cast<unsigned long long>(value)
                                                        : static_cast<unsigned long long>(value));
  std::wstring grouped = value < 0 ? L"-" : L"";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += L' ';
    grouped += digits[i];
  }
  grouped += L' ';
  if (unit) grouped += unit;
  SafeWcsNCpy(buffer, grouped.c_str(), static_cast<size_t>(size));
  return static_cast<int>(std::wcslen(buffer));
}

int SafeFormatW(wchar_t* dst, size_t size, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = KdaUtilFormatVW(dst, size, format, args);
  va_end(args);
  return result;
}

int MultiByteToWideSafe(const char* src, wchar_t* dst, size_t size, UINT codePage, DWORD flags) {
  return KdaUtilMultiByteToWide(src, dst, size, codePage, flags);
}

int WideToMultiByteSafe(const wchar_t* src, char* dst, size_t size, UINT codePage, DWORD flags, const char* defaultChar,
                        BOOL* usedDefault) {
  return KdaUtilWideToMultiByte(src, dst, size, codePage, flags, defaultChar, usedDefault);
}

BOOL MultiByteToWString(const char* src, std::wstring& out, UINT codePage, DWORD flags) {
  return KdaUtilMultiByteToWString(src, &out, codePage, flags);
}

BOOL WideToMultiByteString(const wchar_t* src, std::string& out, UINT codePage, DWORD flags, const char* defaultChar,
                           BOOL* usedDefault) {
  return KdaUtilWideToString(src, &out, codePage, flags, defaultChar, usedDefault);
}

size_t MultiStringLength(const wchar_t* list) { return KdaUtilMultiStringLength(list); }

const wchar_t* NextMultiString(const wchar_t* p) { return KdaUtilNextMultiString(p); }

wchar_t* NextMultiString(wchar_t* p) { return KdaUtilNextMultiString(p); }

int CountMultiStrings(const wchar_t* list) { return KdaUtilMultiStringCount(list); }

wchar_t* CopyMultiString(wchar_t* dst, const wchar_t* list, size_t size, BOOL all) {
  return KdaUtilCopyMultiString(dst, list, size, all);
}

wchar_t* AppendMultiString(wchar_t* list, const wchar_t* src, size_t size, BOOL all) {
  return KdaUtilAppendMultiString(list, src, size, all);
}

size_t MultiStringToWide(const char* src, wchar_t* dst, size_t size, UINT codePage, DWORD flags) {
  return KdaUtilMultiStringToWide(src, dst, size, codePage, flags);
}

size_t MultiStringToMultiByte(const wchar_t* src, char* dst, size_t size, UINT codePage, DWORD flags,
                              const char* defaultChar, BOOL* usedDefault) {
  return KdaUtilMultiStringToNarrow(src, dst, size, codePage, flags, defaultChar, usedDefault);
}

const char* FindCharA(const char* text, char ch) {
  if (!text) return nullptr;
  for (; *text; text = NextCharacter(text)) {
    if (*text == ch) return text;
  }
  return ch == '\0' ? text : nullptr;
}

const char* FindLastCharA(const char* text, char ch) { return KdaUtilStrRChrMB(text, ch); }

const char* FindLastBackslashA(const char* path) { return KdaUtilStrRChrMB(path, '\\'); }

const wchar_t* FindTextNoCase(const wchar_t* text, const wchar_t* sub) { return KdaUtilWcsIStr(text, sub); }

const char* FindTextNoCaseA(const char* text, const char* sub) { return KdaUtilStrIStr(text, sub); }

void ReplaceCharW(wchar_t* text, wchar_t from, wchar_t to) {
  for (; text && *text; ++text) {
    if (*text == from) *text = to;
  }
}

wchar_t CharToLowerW(wchar_t ch) { return KdaUtilCharLower(ch); }

int CompareNatural(const wchar_t* a, const wchar_t* b) { return KdaUtilStrCmpLogical(a, b); }

std::wstring WindowTextOf(HWND window) {
  const int length = window ? GetWindowTextLengthW(window) : 0;
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(std::max(0, GetWindowTextW(window, text.data(), length + 1))));
  return text;
}

void DDX_WString(CDataExchange* pDX, int id, std::wstring& str) {
  const HWND edit = pDX->PrepareEditCtrl(id);
  if (!edit) return;
  if (!pDX->m_bSaveAndValidate) {
    SetWindowTextW(edit, str.c_str());
    return;
  }
  str = WindowTextOf(edit);
}

wchar_t* TextTokenizer::Next(const wchar_t* delimiters) {
  if (!m_pCursor || !*m_pCursor) {
    m_pCursor = nullptr;
    return nullptr;
  }
  wchar_t* start = m_pCursor + std::wcsspn(m_pCursor, delimiters);
  wchar_t* end = start;
  bool quoted = false;
  for (; *end && (quoted || !std::wcschr(delimiters, *end)); ++end) {
    if (*end == L'"') quoted = !quoted;
  }
  if (end == start) {
    m_pCursor = nullptr;
    return nullptr;
  }
  m_pCursor = end;
  if (*end) {
    *end = L'\0';
    m_pCursor = end + 1;
  }
  return start;
}
