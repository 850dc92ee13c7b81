// SPDX-License-Identifier: GPL-3.0-or-later
// Double-zero lists: NUL-terminated strings closed by one more NUL.
#include <algorithm>
#include <cstring>
#include <cwchar>

#include "kba/media/util.h"

namespace {

using kba::media::BoundedLength;
using kba::media::TextLength;

template <typename Char>
size_t ListLength(const Char* list) {
  if (!list) return 0;
  if (!*list) return 1;
  const Char* end = list;
  while (*end) end += TextLength(end) + 1;
  return static_cast<size_t>(end - list);
}

// The index of the NUL that closes the list within n characters, or n when there is none.
size_t ClosingNul(const wchar_t* list, size_t n) {
  if (!list[0]) return 0;
  size_t i = 0;
  while (i < n) {
    i += BoundedLength(list + i, n - i) + 1;
    if (i >= n) return n;
    if (!list[i]) return i;
  }
  return n;
}

}  // namespace

size_t KdaUtilMultiStringLength(const wchar_t* list) { return ListLength(list); }

size_t KdaUtilMultiStringLengthA(const char* list) { return ListLength(list); }

int KdaUtilMultiStringCount(const wchar_t* list) {
  int count = 0;
  for (const wchar_t* s = list; s && *s; s = KdaUtilNextMultiString(s)) ++count;
  return count;
}

const wchar_t* KdaUtilNextMultiString(const wchar_t* s) { return s ? s + std::wcslen(s) + 1 : nullptr; }

wchar_t* KdaUtilNextMultiString(wchar_t* s) {
  return const_cast<wchar_t*>(KdaUtilNextMultiString(static_cast<const wchar_t*>(s)));
}

wchar_t* KdaUtilCopyMultiString(wchar_t* dst, const wchar_t* list, size_t n, BOOL all) {
  if (!dst || n == 0) return dst;
  size_t used = 0;
  // Each string needs at least one character, its NUL and room for the closing NUL.
  for (const wchar_t* s = list; s && *s && n - used >= 3; s = KdaUtilNextMultiString(s)) {
    const size_t count = BoundedLength(s, n - 2 - used);
    std::copy_n(s, count, dst + used);
    dst[used + count] = L'\0';
    used += count + 1;
    if (!all) break;
  }
  kba::media::CloseMultiString(dst, used, n);
  return dst;
}

wchar_t* KdaUtilAppendMultiString(wchar_t* dstList, const wchar_t* list, size_t n, BOOL all) {
  if (!dstList || n == 0) return dstList;
  size_t end = ClosingNul(dstList, n);
  if (end == n) end = n >= 2 ? n - 2 : 0;
  KdaUtilCopyMultiString(dstList + end, list, n - end, all);
  return dstList;
}
