// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between narrow and wide text into bounded buffers, standard strings and
// double-zero lists. A result that does not fit is cut between characters and terminated.
#include <climits>
#include <cstring>
#include <cwchar>
#include <string>

#include "kba/media/util.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

using kba::media::TextLength;

// Narrow to wide with the system converter.
struct ToWide {
  UINT code_page;
  DWORD flags;

  int operator()(const char* src, int length, wchar_t* dst, int size) const {
    return MultiByteToWideChar(code_page, flags, src, length, dst, size);
  }
  ToWide Silent() const { return *this; }
};

// Wide to narrow with the system converter; when report is given, it becomes TRUE as soon as
// a conversion needs the default character (and stays so).
struct ToNarrow {
  UINT code_page;
  DWORD flags;
  const char* default_char;
  BOOL* report;

  int operator()(const wchar_t* src, int length, char* dst, int size) const {
    BOOL used = FALSE;
    const int result =
        WideCharToMultiByte(code_page, flags, src, length, dst, size, default_char, report ? &used : nullptr);
    if (report && used) *report = TRUE;
    return result;
  }
  // The same conversion without reporting: for trial conversions whose output is dropped.
  ToNarrow Silent() const { return ToNarrow{code_page, flags, default_char, nullptr}; }
};

int ClampSize(size_t n) { return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n); }

// The longest prefix of the wide source whose conversion fits into capacity units. Every
// wide unit is a whole character, so any prefix ends between characters.
template <typename Convert>
int FittingPrefix(const Convert& convert, const wchar_t* src, int length, int capacity) {
  const auto trial = convert.Silent();
  int low = 0;
  int high = length;
  while (low < high) {
    const int middle = low + (high - low + 1) / 2;
    const int needed = trial(src, middle, nullptr, 0);
    if (needed > 0 && needed <= capacity) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

// Cuts a result that did not fit. A wide result holds whole characters already; a narrow one
// is converted again from the longest source prefix that fits.
template <typename Convert>
void CutToFit(const Convert&, const char*, int, wchar_t* dst, int n) {
  dst[n - 1] = L'\0';
}

template <typename Convert>
void CutToFit(const Convert& convert, const wchar_t* src, int src_length, char* dst, int n) {
  const int length = src_length < 0 ? ClampSize(TextLength(src)) : src_length;
  const int prefix = FittingPrefix(convert, src, length, n - 1);
  const int written = prefix > 0 ? convert(src, prefix, dst, n - 1) : 0;
  dst[written] = '\0';
}

// Converts src_length units of src (-1: with its terminator) into n units of dst, always
// terminated. Returns the converter's count: 0 when the text did not fit (it is cut) or
// could not be converted (dst then empty); a count of n without a terminator is cut too.
// Without a buffer it answers the count needed.
template <typename Convert, typename Src, typename Dst>
int ConvertBounded(const Convert& convert, const Src* src, int src_length, Dst* dst, int n) {
  if (!dst || n <= 0) return src ? convert(src, src_length, nullptr, 0) : 0;
  if (!src) {
    dst[0] = Dst(0);
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int result = convert(src, src_length, dst, n);
  if (result > 0 && result < n) {
    dst[result] = Dst(0);
    return result;
  }
  if (result == n && dst[n - 1] == Dst(0)) return result;
  if (result == 0 && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    dst[0] = Dst(0);
    return 0;
  }
  // The text filled the whole buffer (without its terminator) or did not fit at all.
  CutToFit(convert, src, src_length, dst, n);
  if (result == 0) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return result;
}

template <typename Convert, typename Src, typename Dst>
BOOL ConvertToString(const Convert& convert, const Src* src, std::basic_string<Dst>* out) {
  if (!out) return FALSE;
  try {
    out->clear();
    if (!src || !*src) return TRUE;
    const int needed = convert(src, -1, nullptr, 0);
    if (needed <= 0) return TRUE;
    out->resize(static_cast<size_t>(needed));
    const int written = convert(src, -1, out->data(), needed);
    out->resize(written > 0 ? static_cast<size_t>(written - 1) : 0);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

// Converts the strings of a double-zero list one by one into dst while at least one
// character, its terminator and the closing NUL fit; a string that converts to nothing ends
// the list. Returns the characters written with the closing NUL, plus one.
template <typename Convert, typename Src, typename Dst>
size_t ConvertList(const Convert& convert, const Src* list, Dst* dst, size_t n) {
  if (n == 0) return 0;
  size_t used = 0;
  for (const Src* s = list; *s && n - used >= 3; s += TextLength(s) + 1) {
    ConvertBounded(convert, s, -1, dst + used, ClampSize(n - 1 - used));
    const size_t written = TextLength(dst + used);
    if (written == 0) break;
    used += written + 1;
  }
  kba::media::CloseMultiString(dst, used, n);
  return used + 2;
}

bool IsUtf7Or8(UINT code_page) { return code_page == CP_UTF7 || code_page == CP_UTF8; }

}  // namespace

int KdaUtilMultiByteToWide(const char* src, wchar_t* dst, size_t n, UINT codePage, DWORD flags) {
  return ConvertBounded(ToWide{codePage, flags}, src, -1, dst, ClampSize(n));
}

int KdaUtilWideToMultiByte(const wchar_t* src, char* dst, size_t n, UINT codePage, DWORD flags, const char* defaultChar,
                           BOOL* usedDefault) {
  if (usedDefault) *usedDefault = FALSE;
  return ConvertBounded(ToNarrow{codePage, flags, defaultChar, usedDefault}, src, -1, dst, ClampSize(n));
}

int KdaUtilMultiByteToWideN(UINT codePage, DWORD flags, const char* src, int srcLength, wchar_t* dst, int n) {
  return ConvertBounded(ToWide{codePage, flags}, src, srcLength, dst, n);
}

int KdaUtilWideToMultiByteN(UINT codePage, DWORD flags, const wchar_t* src, int srcLength, char* dst, int n,
                            const char* defaultChar, BOOL* usedDefault) {
  if (usedDefault) *usedDefault = FALSE;
  return ConvertBounded(ToNarrow{codePage, flags, defaultChar, usedDefault}, src, srcLength, dst, n);
}

BOOL KdaUtilMultiByteToWString(const char* src, std::wstring* out, UINT codePage, DWORD flags) {
  return ConvertToString(ToWide{codePage, flags}, src, out);
}

BOOL KdaUtilWideToString(const wchar_t* src, std::string* out, UINT codePage, DWORD flags, const char* defaultChar,
                         BOOL* usedDefault) {
  if (usedDefault) *usedDefault = FALSE;
  return ConvertToString(ToNarrow{codePage, flags, defaultChar, usedDefault}, src, out);
}

size_t KdaUtilMultiStringToWide(const char* list, wchar_t* dst, size_t n, UINT codePage, DWORD flags) {
  if (!list) return 0;
  if (!dst) return KdaUtilMultiStringLengthA(list) + 1;
  return ConvertList(ToWide{codePage, flags}, list, dst, n);
}

size_t KdaUtilMultiStringToNarrow(const wchar_t* list, char* dst, size_t n, UINT codePage, DWORD flags,
                                  const char* defaultChar, BOOL* usedDefault) {
  if (!list) return 0;
  if (usedDefault) *usedDefault = FALSE;
  const bool unicode = IsUtf7Or8(codePage);
  const ToNarrow convert{codePage, flags, unicode ? nullptr : defaultChar, unicode ? nullptr : usedDefault};
  if (dst) return ConvertList(convert, list, dst, n);
  size_t needed = 1;
  for (const wchar_t* s = list; *s; s = KdaUtilNextMultiString(s)) {
    const int bytes = convert(s, -1, nullptr, 0);
    needed += bytes > 0 ? static_cast<size_t>(bytes) : 0;
  }
  return needed;
}
