// SPDX-License-Identifier: GPL-3.0-or-later
// CString: a wide (wchar_t) string with value semantics and the editing, searching and
// formatting members the window classes and their users expect. Positions and lengths are
// ints; out-of-range positions are clamped rather than trusted. Format follows the Windows
// printf rules (%s is a wide string, %S a narrow one, %I64d a 64-bit integer) and accepts
// CString arguments directly: they are passed on as their characters.
#pragma once

#include <compare>
#include <cstdarg>
#include <string>
#include <utility>

#include "platform/win/export.h"
#include "platform/win/format.h"
#include "platform/win/types.h"

class KPLATFORM_API CString {
 public:
  CString() = default;
  // A pointer below 0x10000 that is not null is a string resource number, as
  // MAKEINTRESOURCEW makes it: the string is loaded from the program's resources.
  CString(LPCWSTR text);
  CString(LPCWSTR text, int length);
  // UTF-8 text.
  CString(const char* text);
  explicit CString(wchar_t ch, int repeat = 1);
  explicit CString(std::wstring text) : text_(std::move(text)) {}

  int GetLength() const { return static_cast<int>(text_.size()); }
  BOOL IsEmpty() const { return text_.empty(); }
  void Empty() { text_.clear(); }
  LPCWSTR GetString() const { return text_.c_str(); }
  operator LPCWSTR() const { return text_.c_str(); }
  const std::wstring& str() const { return text_; }

  // The character at `index`; 0 outside the string.
  wchar_t GetAt(int index) const;
  wchar_t operator[](int index) const { return GetAt(index); }
  // Ignored outside the string.
  void SetAt(int index, wchar_t ch);

  CString& operator=(LPCWSTR text);
  CString& operator=(const char* text);
  CString& operator=(wchar_t ch);
  CString& operator+=(const CString& text);
  CString& operator+=(LPCWSTR text);
  CString& operator+=(wchar_t ch);
  void Append(LPCWSTR text, int length);
  void AppendChar(wchar_t ch) { text_.push_back(ch); }

  // Negative, zero or positive as this string sorts before, with or after `other`, by code
  // point (Compare) or by simple upper-case forms (CompareNoCase).
  int Compare(LPCWSTR other) const;
  int CompareNoCase(LPCWSTR other) const;

  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(LPCWSTR set) const;
  CString SpanExcluding(LPCWSTR set) const;

  // Positions, or -1 when not found or `start` is outside the string.
  int Find(wchar_t ch, int start = 0) const;
  int Find(LPCWSTR sub, int start = 0) const;
  int ReverseFind(wchar_t ch) const;
  int FindOneOf(LPCWSTR set) const;

  // Answer how many replacements or removals were made; an empty `old_text` replaces nothing.
  int Replace(wchar_t old_ch, wchar_t new_ch);
  int Replace(LPCWSTR old_text, LPCWSTR new_text);
  int Remove(wchar_t ch);
  // Answer the new length; `index` is clamped to the string.
  int Insert(int index, wchar_t ch);
  int Insert(int index, LPCWSTR text);
  int Delete(int index, int count = 1);

  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  // Without an argument these remove white space; otherwise the given character or any
  // character of the given set.
  CString& Trim();
  CString& Trim(wchar_t ch);
  CString& Trim(LPCWSTR set);
  CString& TrimLeft();
  CString& TrimLeft(wchar_t ch);
  CString& TrimLeft(LPCWSTR set);
  CString& TrimRight();
  CString& TrimRight(wchar_t ch);
  CString& TrimRight(LPCWSTR set);

  // The next token after `start` separated by any character of `delimiters`, skipping
  // leading delimiters. `start` moves past the token's delimiter; when no token is left the
  // result is empty and `start` becomes -1. Empty `delimiters` answer the rest of the string.
  CString Tokenize(LPCWSTR delimiters, int& start) const;

  template <typename... Args>
  void Format(LPCWSTR format, const Args&... args) {
    text_ = kp::FormatW(format, Pass(args)...);
  }
  template <typename... Args>
  void AppendFormat(LPCWSTR format, const Args&... args) {
    text_ += kp::FormatW(format, Pass(args)...);
  }
  void FormatV(LPCWSTR format, va_list args);
  void AppendFormatV(LPCWSTR format, va_list args);

  // A writable buffer of at least `min_length` characters plus a terminator, holding the
  // current text; ReleaseBuffer ends the editing. GetBufferSetLength makes the length
  // exactly `length`.
  LPWSTR GetBuffer(int min_length = 0);
  LPWSTR GetBufferSetLength(int length);
  // The text becomes the buffer's first `length` characters (clamped to the buffer), or
  // with -1 the characters up to the first terminator.
  void ReleaseBuffer(int length = -1);

  // String `id` of `instance` (null: the program's own resources). FALSE, leaving the text
  // empty, when there is no such string.
  BOOL LoadStringW(UINT id);
  BOOL LoadStringW(HINSTANCE instance, UINT id);

  friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
  friend bool operator==(const CString& a, LPCWSTR b) { return a.Compare(b) == 0; }
  friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.text_ <=> b.text_; }
  friend std::strong_ordering operator<=>(const CString& a, LPCWSTR b) { return a.Compare(b) <=> 0; }

 private:
  static LPCWSTR Pass(const CString& text) { return text.GetString(); }
  template <typename T>
  static const T& Pass(const T& value) {
    return value;
  }
  CString& TrimLeftWhere(bool (*matches)(wchar_t, const void*), const void* context);
  CString& TrimRightWhere(bool (*matches)(wchar_t, const void*), const void* context);

  std::wstring text_;
};

KPLATFORM_API CString operator+(const CString& a, const CString& b);
KPLATFORM_API CString operator+(const CString& a, LPCWSTR b);
KPLATFORM_API CString operator+(LPCWSTR a, const CString& b);
KPLATFORM_API CString operator+(const CString& a, wchar_t b);
KPLATFORM_API CString operator+(wchar_t a, const CString& b);
