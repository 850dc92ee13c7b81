// SPDX-License-Identifier: GPL-3.0-or-later
// The utility layer under the media services: bounded strings, conversions, double-zero
// lists, paths, files, times, hashing, wildcards and XML tag cursors.
// The shared rules of the layer are given in kba/media_util.h.
// None of the KdaUtil functions throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kba/media_util.h"
#include "platform/win/clock.h"
#include "platform/win/file_ops.h"
#include "platform/win/types.h"

// The bounded strings, conversions, case and searching, double-zero lists, paths, files and
// time conversions are exported: kba/media_util.h.

// ---- System and hashing ----


// The version gates of the Windows program; this system always takes the modern branches.
BOOL KdaUtilIsWindowsXPOrLater();
BOOL KdaUtilIsWindowsVistaOrLater();

// MurmurHash64A with the state starting at seed XOR bytes (the length not multiplied).
uint64_t KdaUtilHash64(const void* data, size_t bytes, uint64_t seed);

// The share of characters two texts have in common, by the fuzzy comparison of GNU gettext
// (Myers' difference algorithm with a cost limit): 1.0 for two empty texts, 0.0 when only one
// is empty.
double KdaUtilStringSimilarity(const char* a, const char* b);

// ---- Caches ----

// Asks the processor to bring the `bytes` at `at` into this thread's cache, ready to be written
// or to be read: the first touch of memory that a thread on another processor wrote waits for a
// transfer between their caches, and a request made a few objects ahead in a pass overlaps that
// wait with the work on the objects before. A hint: nothing but the time changes.
void KdaUtilPrefetchForWrite(const void* at, size_t bytes);
void KdaUtilPrefetchForRead(const void* at, size_t bytes);

// ---- Wildcards ----

// Whole-text match: '*' any run, '?' one character, "[...]" a class ("!" first negates,
// "a-z" a range in either order; a '[' without its ']' is literal), other characters exactly.
BOOL KdaUtilMatchWildcard(const wchar_t* pattern, const wchar_t* text);
// The same on lower-cased copies of both.
BOOL KdaUtilMatchWildcardNoCase(const wchar_t* pattern, const wchar_t* text);

// ---- XML parser handler helpers ----

// A cursor over the expected path of element names from the outermost element (a
// null-terminated array the caller keeps alive); starts outside the path (position -1).
class CParserTagPath {
 public:
  explicit CParserTagPath(const char* const* names);
  // Steps into the next expected element when it exists and is name: 1, else 0.
  BOOL Enter(const char* name);
  // Steps out of the current element when it is name: 1, else 0.
  BOOL Leave(const char* name);
  // The cursor stands on name.
  BOOL IsCurrent(const char* name) const;

  int32_t Position() const { return position_; }
  const char* const* Names() const { return names_; }

 private:
  const char* const* names_;
  int32_t position_ = -1;
};

// One open-element counter per name of a null-terminated array the caller keeps alive.
class CParserTagCounters {
 public:
  explicit CParserTagCounters(const char* const* names);
  // Raises the counter of the first equal name: 1; 0 when no name is equal.
  BOOL Enter(const char* name);
  // Lowers that counter unless it is 0: 1 when a name is equal, else 0.
  BOOL Leave(const char* name);
  // The counter of name is above 0.
  BOOL IsInside(const char* name) const;

  size_t Count() const { return count_; }
  const char* const* Names() const { return names_; }
  const int32_t* Counters() const { return counters_.get(); }

 private:
  // The index of the first name equal to name, or count_.
  size_t IndexOf(const char* name) const;

  const char* const* names_;
  size_t count_ = 0;
  std::unique_ptr<int32_t[]> counters_;
};

namespace kba::media {

inline size_t TextLength(const char* text) { return std::char_traits<char>::length(text); }
inline size_t TextLength(const wchar_t* text) { return std::char_traits<wchar_t>::length(text); }

// The length of text, looking at no more than limit characters.
template <typename Char>
size_t BoundedLength(const Char* text, size_t limit) {
  size_t length = 0;
  while (length < limit && text[length]) ++length;
  return length;
}

// Closes a double-zero list whose strings fill the first `used` characters of dst (less than
// n): the closing NUL, and for an empty list a second NUL when n allows.
template <typename Char>
void CloseMultiString(Char* dst, size_t used, size_t n) {
  dst[used] = Char(0);
  if (used == 0 && n > 1) dst[1] = Char(0);
}

inline bool IsPathSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }
// The number of leading separators: the root of an absolute path.
size_t RootLength(std::wstring_view path);
// KdaUtilCleanPath on a string; n bounds only the separator that add_separator appends.
bool CleanPathText(std::wstring& path, size_t n, bool add_separator, bool trim, bool strip_dots, bool resolve_dots);
// KdaUtilRemoveTrailingSlash on a string.
void RemoveTrailingSeparator(std::wstring& path);
// The path ending with a separator: '/' appended unless it ends with one already (an empty path
// becomes "/").
std::wstring WithTrailingSeparator(std::wstring path);
// The folder part of a path: cut at its last separator, keeping a root separator; "." for a
// bare name.
std::wstring ParentFolder(std::wstring_view path);

// KdaUtilHash64 of the text's UTF-16LE bytes (no terminator), the form in which wide text is
// hashed wherever a hash is stored or compared between processes. Unlike the functions
// above, it throws std::bad_alloc when memory runs out.
uint64_t HashUtf16(std::wstring_view text, uint64_t seed);

}  // namespace kba::media
