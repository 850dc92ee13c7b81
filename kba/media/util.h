// SPDX-License-Identifier: GPL-3.0-or-later
// The utility layer under the media services: bounded strings, conversions, double-zero
// lists, paths, files, times, hashing, wildcards and XML tag cursors.
//
// Shared rules:
// - Bounded operations take the size of the destination in characters (bytes for narrow
//   strings) including the terminator, never write past it, and leave it terminated
//   whenever the size is at least 1.
// - A double-zero list is a run of NUL-terminated strings closed by one more NUL; its first
//   empty string ends it.
// - Paths are POSIX paths. Both '/' and '\' count as separators where a path is split (paths
//   written by other programs in Windows form split the same way); what these functions add
//   or unify to is '/'. The root of a path is its run of leading separators; a relative path
//   has none. There are no drive letters and no network share roots (shares are mounted
//   into the tree), so the `withShare` switches change nothing. Internal copies of paths are
//   not limited to 260 characters: only the callers' buffer sizes bound a result.
// None of the KdaUtil functions throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win/clock.h"
#include "platform/win/file_ops.h"
#include "platform/win/types.h"

// ---- Bounded strings ----

// Copies at most n - 1 characters, fills the rest of the n characters with NUL. A null
// source copies nothing.
wchar_t* KdaUtilWcsCopyN(wchar_t* dst, const wchar_t* src, size_t n);
char* KdaUtilStrCopyN(char* dst, const char* src, size_t n);

// Appends as much of src as fits into a buffer of n characters in total. A dst without a
// terminator within n gets nothing appended and is terminated at n - 1.
wchar_t* KdaUtilWcsCatN(wchar_t* dst, const wchar_t* src, size_t n);
// The same, appending at most count characters of src.
wchar_t* KdaUtilWcsCatCount(wchar_t* dst, const wchar_t* src, size_t n, size_t count);
char* KdaUtilStrCatN(char* dst, const char* src, size_t n);

// Formats (with the Windows rules of the suite's formatter) into at most n - 1 characters
// and terminates; returns the length, or -1 when the text was cut (or dst is null with n > 0).
int KdaUtilFormatW(wchar_t* dst, size_t n, const wchar_t* format, ...);
int KdaUtilFormatA(char* dst, size_t n, const char* format, ...);

// ---- Conversions ----

// Converts the whole terminated src; with a dst of n characters the result is terminated and,
// when it does not fit, cut (a narrow result only between characters). Returns the system
// converter's count with the terminator, 0 when the buffer was too small or the conversion
// failed (dst then empty). A null dst asks for the count.
int KdaUtilMultiByteToWide(const char* src, wchar_t* dst, size_t n, UINT codePage, DWORD flags);
int KdaUtilWideToMultiByte(const wchar_t* src, char* dst, size_t n, UINT codePage, DWORD flags, const char* defaultChar,
                           BOOL* usedDefault);

// Converts srcLength units of src (-1: up to and including its terminator) the same way; the
// result ends after the converted count, and a result that fills all n units gives up its
// last character (a narrow one the whole last character) to the terminator.
int KdaUtilMultiByteToWideN(UINT codePage, DWORD flags, const char* src, int srcLength, wchar_t* dst, int n);
int KdaUtilWideToMultiByteN(UINT codePage, DWORD flags, const wchar_t* src, int srcLength, char* dst, int n,
                            const char* defaultChar, BOOL* usedDefault);

// Converts into a standard string (a null or empty src gives an empty one); 0 only when
// memory runs out.
BOOL KdaUtilMultiByteToWString(const char* src, std::wstring* out, UINT codePage, DWORD flags);
BOOL KdaUtilWideToString(const wchar_t* src, std::string* out, UINT codePage, DWORD flags, const char* defaultChar,
                         BOOL* usedDefault);

// Appends '/' unless the string already ends in a separator (an empty string becomes "/").
void KdaUtilWStringAddBackslash(std::wstring* s);

// ---- Case and searching ----

wchar_t KdaUtilCharUpper(wchar_t c);
wchar_t KdaUtilCharLower(wchar_t c);

// The shell's logical order (StrCmpLogicalW): case-insensitive, runs of digits compared by
// numeric value ("file2" before "file10"); -1, 0 or 1, a null string first.
int KdaUtilStrCmpLogical(const wchar_t* a, const wchar_t* b);

// The first occurrence of sub in text, each character compared after lower-casing; an empty
// sub gives text, a null argument null. The narrow form lower-cases ASCII letters only.
const wchar_t* KdaUtilWcsIStr(const wchar_t* text, const wchar_t* sub);
const char* KdaUtilStrIStr(const char* text, const char* sub);

// The last byte c that starts a UTF-8 character of text (a continuation byte is never found;
// c = 0 finds the terminator); null text gives null.
const char* KdaUtilStrRChrMB(const char* text, char c);

// Whether text ends with suffix, compared without regard to case; null arguments give 0.
BOOL KdaUtilEndsWithNoCase(const wchar_t* text, const wchar_t* suffix);

// ---- Double-zero lists ----

// Characters up to and including the NUL of the last string (the closing NUL not counted);
// an empty list gives 1, null gives 0.
size_t KdaUtilMultiStringLength(const wchar_t* list);
size_t KdaUtilMultiStringLengthA(const char* list);
// The number of strings; null gives 0.
int KdaUtilMultiStringCount(const wchar_t* list);
// The string after s: s plus its length plus one.
const wchar_t* KdaUtilNextMultiString(const wchar_t* s);
wchar_t* KdaUtilNextMultiString(wchar_t* s);

// Copies the first string of list (with all, every string), each cut to the space left,
// into n characters that always end in two NULs (for n of 1, one NUL).
wchar_t* KdaUtilCopyMultiString(wchar_t* dst, const wchar_t* list, size_t n, BOOL all);
// Copies the same way at the closing NUL of dstList, with the space left of n. A dstList
// without a closing NUL within n is closed by the last two characters first.
wchar_t* KdaUtilAppendMultiString(wchar_t* dstList, const wchar_t* list, size_t n, BOOL all);

// Converts string by string while space is left, each terminated, and closes the list;
// returns the characters written with the closing NUL, plus one. A null dst asks for the
// size to allocate: the narrow list's bytes with its closing NUL.
size_t KdaUtilMultiStringToWide(const char* list, wchar_t* dst, size_t n, UINT codePage, DWORD flags);
// The other direction. defaultChar and usedDefault are used only for code pages other than
// UTF-7 and UTF-8; *usedDefault becomes 1 when any string needed the default. A null dst
// asks for the bytes needed (every converted string and the closing NUL).
size_t KdaUtilMultiStringToNarrow(const wchar_t* list, char* dst, size_t n, UINT codePage, DWORD flags,
                                  const char* defaultChar, BOOL* usedDefault);

// ---- Paths ----

// The later of the last '/' and the last '\'; null when there is none.
const wchar_t* KdaUtilFindLastSlash(const wchar_t* path);
wchar_t* KdaUtilFindLastSlash(wchar_t* path);
// The last '.' when it stands after the last separator; null otherwise.
const wchar_t* KdaUtilFindExtension(const wchar_t* path);
wchar_t* KdaUtilFindExtension(wchar_t* path);
// Appends '/' (within n) to a non-empty path that does not end in a separator.
void KdaUtilAddBackslash(wchar_t* path, size_t n);
// Removes one trailing separator, also from a root ("/" becomes "").
void KdaUtilCutTrailingSlash(wchar_t* path);
// The part after the root; null gives null.
const wchar_t* KdaUtilSkipRoot(const wchar_t* path, BOOL withShare);
wchar_t* KdaUtilSkipRoot(wchar_t* path, BOOL withShare);
// Removes one trailing separator of the part after the root: "/" stays.
void KdaUtilRemoveTrailingSlash(wchar_t* path);
// When something follows the root: removes the trailing separators, cuts the path after its
// last separator (a relative path without one becomes empty) and returns 1; else 0.
// Repeated calls reduce a path to its root.
BOOL KdaUtilRemoveLastComponent(wchar_t* path, BOOL withShare);
// Cleans a path in place within n characters, in this order: with trim or stripDots, white
// space is removed at both ends and before each '/'; every '\' becomes '/'; with
// addBackslash a '/' is appended when missing; with stripDots the dots that end a component
// ("name..") are removed (components that begin with a dot stay); with resolveDots an
// absolute path loses its "." and ".." components and its empty ones ("//"); ".." above the
// root fails, leaving the path unchanged. Returns 0 for a null path, n of 0 or that failure.
BOOL KdaUtilCleanPath(wchar_t* path, size_t n, BOOL addBackslash, BOOL trim, BOOL stripDots, BOOL resolveDots);
// Extension ".jpg", ".jpe", ".jpeg" or ".jps" in any case.
BOOL KdaUtilIsJpegExtension(const wchar_t* path);

// ---- Files ----

// Exists and is not a folder; null or empty gives 0.
BOOL KdaUtilFileExistsW(const wchar_t* path);
BOOL KdaUtilFileExistsA(const char* path);
// Exists and is a folder. With parentOnly the folder of the path is tested: the path cut at
// its last separator, keeping a root separator ("/a.jpg" tests "/"); a bare name tests ".".
BOOL KdaUtilFolderExistsW(const wchar_t* path, BOOL parentOnly);
// Exists as a file or folder.
BOOL KdaUtilPathExistsW(const wchar_t* path);
// GetFileAttributesExW; a folder's size at the standard level is 0.
BOOL KdaUtilGetFileAttributesEx(const wchar_t* path, GET_FILEEX_INFO_LEVELS level, WIN32_FILE_ATTRIBUTE_DATA* data);
// Deletes every file that the folder, a separator and the pattern find; 1 when the search
// found anything, whether or not the deletions succeeded.
BOOL KdaUtilDeleteFiles(const wchar_t* folder, const wchar_t* pattern);
// Creates the folder of the path (with pathNamesFile, the folder that holds the named file)
// with all its missing parents; 1 when it exists as a folder afterwards.
BOOL KdaUtilCreateDirectoryPath(const wchar_t* path, BOOL trim, BOOL pathNamesFile);
// The suite's resources folder: the folder above the program's folder (with relative, or
// when there is none, ".."), then "/Resources", then unless noLanguage "/<language code>"
// when a language is set, then with addBackslash "/"; cut to n. Null dst or n <= 0: nothing.
void KdaUtilGetResourcesFolder(wchar_t* dst, int n, BOOL relative, BOOL noLanguage, BOOL addBackslash);

// ---- Time, system and hashing ----

// In place, UTC to local time by the time-zone rules in force at that date; null: nothing.
void KdaUtilFileTimeToLocal(FILETIME* t);
// In place, local time to UTC by the rules in force at that date; null: nothing.
void KdaUtilLocalToFileTime(FILETIME* t);
// In place, UTC to local time by the offset in force now; null: nothing.
void KdaUtilFileTimeToLocalBias(FILETIME* t);

// With ofSystem the system's online processors; otherwise the processors the process may
// run on (the bits of its affinity mask), 1 when that mask cannot be read.
int KdaUtilGetProcessorCount(BOOL ofSystem);

// The version gates of the Windows program; this system always takes the modern branches.
BOOL KdaUtilIsWindowsXPOrLater();
BOOL KdaUtilIsWindowsVistaOrLater();

// MurmurHash64A with the state starting at seed XOR bytes (the length not multiplied).
uint64_t KdaUtilHash64(const void* data, size_t bytes, uint64_t seed);

// The share of characters two texts have in common, by the fuzzy comparison of GNU gettext
// (Myers' difference algorithm with a cost limit): 1.0 for two empty texts, 0.0 when only one
// is empty.
double KdaUtilStringSimilarity(const char* a, const char* b);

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

bool IsPathSeparator(wchar_t c);
// The number of leading separators: the root of an absolute path.
size_t RootLength(std::wstring_view path);
// KdaUtilCleanPath on a string; n bounds only the separator that add_separator appends.
bool CleanPathText(std::wstring& path, size_t n, bool add_separator, bool trim, bool strip_dots, bool resolve_dots);
// KdaUtilRemoveTrailingSlash on a string.
void RemoveTrailingSeparator(std::wstring& path);
// The folder part of a path: cut at its last separator, keeping a root separator; "." for a
// bare name.
std::wstring ParentFolder(std::wstring_view path);

// KdaUtilHash64 of the text's UTF-16LE bytes (no terminator), the form in which wide text is
// hashed wherever a hash is stored or compared between processes. Unlike the functions
// above, it throws std::bad_alloc when memory runs out.
uint64_t HashUtf16(std::wstring_view text, uint64_t seed);

}  // namespace kba::media
