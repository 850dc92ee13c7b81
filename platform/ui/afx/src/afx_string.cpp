// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/afx/afxstr.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "platform/ui/afx/afxdlg.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace {

std::wstring_view View(LPCWSTR text) { return text == nullptr ? std::wstring_view() : std::wstring_view(text); }

// Clamps a position into [0, size].
size_t Clamp(int position, size_t size) {
  if (position <= 0) return 0;
  return std::min(static_cast<size_t>(position), size);
}

int Position(size_t found) { return found == std::wstring::npos ? -1 : static_cast<int>(found); }

bool IsSpace(wchar_t ch, const void*) { return std::iswspace(static_cast<wint_t>(ch)) != 0; }
bool IsChar(wchar_t ch, const void* context) { return ch == *static_cast<const wchar_t*>(context); }
bool InSet(wchar_t ch, const void* context) {
  return View(static_cast<LPCWSTR>(context)).find(ch) != std::wstring_view::npos;
}

}  // namespace

CString::CString(LPCWSTR text) {
  if (text != nullptr && IS_INTRESOURCE(text)) {
    LoadStringW(static_cast<UINT>(reinterpret_cast<uintptr_t>(text)));
    return;
  }
  text_ = View(text);
}

CString::CString(LPCWSTR text, int length) {
  if (text != nullptr && length > 0) text_.assign(text, static_cast<size_t>(length));
}

CString::CString(const char* text) : text_(kp::Utf8ToWide(text == nullptr ? std::string_view() : text)) {}

CString::CString(wchar_t ch, int repeat) : text_(static_cast<size_t>(std::max(repeat, 0)), ch) {}

wchar_t CString::GetAt(int index) const {
  if (index < 0 || index >= GetLength()) return L'\0';
  return text_[static_cast<size_t>(index)];
}

void CString::SetAt(int index, wchar_t ch) {
  if (index < 0 || index >= GetLength()) return;
  text_[static_cast<size_t>(index)] = ch;
}

CString& CString::operator=(LPCWSTR text) { return *this = CString(text); }
CString& CString::operator=(const char* text) { return *this = CString(text); }
CString& CString::operator=(wchar_t ch) { return *this = CString(ch); }
CString& CString::operator+=(const CString& text) { return *this += text.GetString(); }
CString& CString::operator+=(LPCWSTR text) {
  text_ += View(text);
  return *this;
}
CString& CString::operator+=(wchar_t ch) {
  text_.push_back(ch);
  return *this;
}

void CString::Append(LPCWSTR text, int length) { text_ += CString(text, length).text_; }

int CString::Compare(LPCWSTR other) const {
  const int order = std::wstring_view(text_).compare(View(other));
  return (order > 0) - (order < 0);
}

int CString::CompareNoCase(LPCWSTR other) const { return kp::CompareNoCase(text_, View(other)); }

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  const size_t begin = Clamp(first, text_.size());
  return CString(text_.substr(begin, Clamp(count, text_.size() - begin)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  const size_t length = Clamp(count, text_.size());
  return CString(text_.substr(text_.size() - length));
}

CString CString::SpanIncluding(LPCWSTR set) const {
  const int end = Position(text_.find_first_not_of(View(set)));
  return Left(end < 0 ? GetLength() : end);
}

CString CString::SpanExcluding(LPCWSTR set) const {
  const int end = FindOneOf(set);
  return Left(end < 0 ? GetLength() : end);
}

int CString::Find(wchar_t ch, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  return Position(text_.find(ch, static_cast<size_t>(start)));
}

int CString::Find(LPCWSTR sub, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  return Position(text_.find(View(sub), static_cast<size_t>(start)));
}

int CString::ReverseFind(wchar_t ch) const { return Position(text_.rfind(ch)); }

int CString::FindOneOf(LPCWSTR set) const {
  if (View(set).empty()) return -1;
  return Position(text_.find_first_of(View(set)));
}

int CString::Replace(wchar_t old_ch, wchar_t new_ch) {
  int count = 0;
  for (wchar_t& ch : text_) {
    if (ch != old_ch) continue;
    ch = new_ch;
    ++count;
  }
  return count;
}

int CString::Replace(LPCWSTR old_text, LPCWSTR new_text) {
  const std::wstring_view from = View(old_text);
  if (from.empty()) return 0;
  const std::wstring_view to = View(new_text);
  std::wstring result;
  int count = 0;
  size_t done = 0;
  for (size_t found = text_.find(from); found != std::wstring::npos; found = text_.find(from, done)) {
    result.append(text_, done, found - done).append(to);
    done = found + from.size();
    ++count;
  }
  result.append(text_, done);
  text_ = std::move(result);
  return count;
}

int CString::Remove(wchar_t ch) { return static_cast<int>(std::erase(text_, ch)); }

int CString::Insert(int index, wchar_t ch) { return Insert(index, CString(ch).GetString()); }

int CString::Insert(int index, LPCWSTR text) {
  text_.insert(Clamp(index, text_.size()), View(text));
  return GetLength();
}

int CString::Delete(int index, int count) {
  const size_t begin = Clamp(index, text_.size());
  text_.erase(begin, Clamp(count, text_.size() - begin));
  return GetLength();
}

CString& CString::MakeUpper() {
  text_ = kp::ToUpperSimple(text_);
  return *this;
}

CString& CString::MakeLower() {
  text_ = kp::ToLowerSimple(text_);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(text_.begin(), text_.end());
  return *this;
}

CString& CString::TrimLeftWhere(bool (*matches)(wchar_t, const void*), const void* context) {
  const auto first = std::find_if_not(text_.begin(), text_.end(), [&](wchar_t ch) { return matches(ch, context); });
  text_.erase(text_.begin(), first);
  return *this;
}

CString& CString::TrimRightWhere(bool (*matches)(wchar_t, const void*), const void* context) {
  const auto last = std::find_if_not(text_.rbegin(), text_.rend(), [&](wchar_t ch) { return matches(ch, context); });
  text_.erase(last.base(), text_.end());
  return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(wchar_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(LPCWSTR set) { return TrimRight(set).TrimLeft(set); }
CString& CString::TrimLeft() { return TrimLeftWhere(IsSpace, nullptr); }
CString& CString::TrimLeft(wchar_t ch) { return TrimLeftWhere(IsChar, &ch); }
CString& CString::TrimLeft(LPCWSTR set) { return TrimLeftWhere(InSet, set); }
CString& CString::TrimRight() { return TrimRightWhere(IsSpace, nullptr); }
CString& CString::TrimRight(wchar_t ch) { return TrimRightWhere(IsChar, &ch); }
CString& CString::TrimRight(LPCWSTR set) { return TrimRightWhere(InSet, set); }

CString CString::Tokenize(LPCWSTR delimiters, int& start) const {
  if (start < 0 || start >= GetLength()) {
    start = -1;
    return CString();
  }
  const std::wstring_view set = View(delimiters);
  if (set.empty()) {
    // The whole rest is one token; the next call finds nothing.
    CString rest = Mid(start);
    start = GetLength();
    return rest;
  }
  const size_t first = text_.find_first_not_of(set, static_cast<size_t>(start));
  if (first == std::wstring::npos) {
    start = -1;
    return CString();
  }
  const size_t end = std::min(text_.find_first_of(set, first), text_.size());
  start = static_cast<int>(end) + 1;
  return CString(text_.substr(first, end - first));
}

void CString::FormatV(LPCWSTR format, va_list args) { text_ = kp::VFormatW(format, args); }

void CString::AppendFormatV(LPCWSTR format, va_list args) { text_ += kp::VFormatW(format, args); }

LPWSTR CString::GetBuffer(int min_length) {
  if (min_length > GetLength()) text_.resize(static_cast<size_t>(min_length));
  return text_.data();
}

LPWSTR CString::GetBufferSetLength(int length) {
  text_.resize(static_cast<size_t>(std::max(length, 0)));
  return text_.data();
}

void CString::ReleaseBuffer(int length) {
  const size_t size = length < 0 ? std::wstring_view(text_.c_str()).size() : Clamp(length, text_.size());
  text_.resize(size);
}

// The one-argument form reads the resource handle (the language module once one is set), as
// every other afx lookup of resources does; without one the handle is the program itself.
BOOL CString::LoadStringW(UINT id) { return LoadStringW(AfxGetResourceHandle(), id); }

BOOL CString::LoadStringW(HINSTANCE instance, UINT id) {
  text_.clear();
  LPCWSTR resource = nullptr;
  const int length = ::LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&resource), 0);
  if (length <= 0 || resource == nullptr) return FALSE;
  text_.assign(resource, static_cast<size_t>(length));
  return TRUE;
}

CString operator+(const CString& a, const CString& b) { return CString(a) += b; }
CString operator+(const CString& a, LPCWSTR b) { return CString(a) += b; }
CString operator+(LPCWSTR a, const CString& b) { return CString(a) += b; }
CString operator+(const CString& a, wchar_t b) { return CString(a) += b; }
CString operator+(wchar_t a, const CString& b) { return CString(a) += b; }
