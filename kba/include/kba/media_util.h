// SPDX-License-Identifier: GPL-3.0-or-later
// The utility functions that the media services export.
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
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "kba/export.h"
#include "platform/win/clock.h"
#include "platform/shell/idlist.h"
#include "platform/win/file_ops.h"
#include "platform/win/types.h"

// 1 when name matches the wildcard pattern ('*', '?' and "[...]" classes) compared without
// regard to case, else 0; a null argument gives 0.
extern "C" KBA_API BOOL KdaUtilCheckWildcardW(const wchar_t* pattern, const wchar_t* name);

// Creates a folder with all its missing parents (with pathNamesFile, the folder that holds
// the named file; with trim, white space around the path and its components is ignored).
// Nonzero when the folder exists afterwards. The first argument is reserved.
extern "C" KBA_API BOOL KdaUtilCreateDirectoryRecursiveW(void* reserved, const wchar_t* path, BOOL trim,
                                                         BOOL pathNamesFile);

// ---- Bounded strings ----

// Copies at most n - 1 characters, fills the rest of the n characters with NUL. A null
// source copies nothing.
KBA_API wchar_t* KdaUtilWcsCopyN(wchar_t* dst, const wchar_t* src, size_t n);
KBA_API char* KdaUtilStrCopyN(char* dst, const char* src, size_t n);

// Appends as much of src as fits into a buffer of n characters in total. A dst without a
// terminator within n gets nothing appended and is terminated at n - 1.
KBA_API wchar_t* KdaUtilWcsCatN(wchar_t* dst, const wchar_t* src, size_t n);
// The same, appending at most count characters of src.
KBA_API wchar_t* KdaUtilWcsCatCount(wchar_t* dst, const wchar_t* src, size_t n, size_t count);
KBA_API char* KdaUtilStrCatN(char* dst, const char* src, size_t n);

// Formats (with the Windows rules of the suite's formatter) into at most n - 1 characters
// and terminates; returns the length, or -1 when the text was cut (or dst is null with n > 0).
KBA_API int KdaUtilFormatW(wchar_t* dst, size_t n, const wchar_t* format, ...);
KBA_API int KdaUtilFormatA(char* dst, size_t n, const char* format, ...);
// KdaUtilFormatW with the arguments in a list.
KBA_API int KdaUtilFormatVW(wchar_t* dst, size_t n, const wchar_t* format, va_list args);

// ---- Conversions ----

// Converts the whole terminated src; with a dst of n characters the result is terminated and,
// when it does not fit, cut (a narrow result only between characters). Returns the system
// converter's count with the terminator, 0 when the buffer was too small or the conversion
// failed (dst then empty). A null dst asks for the count.
KBA_API int KdaUtilMultiByteToWide(const char* src, wchar_t* dst, size_t n, UINT codePage, DWORD flags);
KBA_API int KdaUtilWideToMultiByte(const wchar_t* src, char* dst, size_t n, UINT codePage, DWORD flags,
                                   const char* defaultChar, BOOL* usedDefault);

// Converts srcLength units of src (-1: up to and including its terminator) the same way; the
// result ends after the converted count, and a result that fills all n units gives up its
// last character (a narrow one the whole last character) to the terminator.
KBA_API int KdaUtilMultiByteToWideN(UINT codePage, DWORD flags, const char* src, int srcLength, wchar_t* dst, int n);
KBA_API int KdaUtilWideToMultiByteN(UINT codePage, DWORD flags, const wchar_t* src, int srcLength, char* dst, int n,
                                    const char* defaultChar, BOOL* usedDefault);

// Converts into a standard string (a null or empty src gives an empty one); 0 only when
// memory runs out.
KBA_API BOOL KdaUtilMultiByteToWString(const char* src, std::wstring* out, UINT codePage, DWORD flags);
KBA_API BOOL KdaUtilWideToString(const wchar_t* src, std::string* out, UINT codePage, DWORD flags,
                                 const char* defaultChar, BOOL* usedDefault);

// Appends '/' unless the string already ends in a separator (an empty string becomes "/").
KBA_API void KdaUtilWStringAddBackslash(std::wstring* s);

// ---- Case and searching ----

KBA_API wchar_t KdaUtilCharUpper(wchar_t c);
KBA_API wchar_t KdaUtilCharLower(wchar_t c);

// The shell's logical order (StrCmpLogicalW): case-insensitive, runs of digits compared by
// numeric value ("file2" before "file10"); -1, 0 or 1, a null string first.
KBA_API int KdaUtilStrCmpLogical(const wchar_t* a, const wchar_t* b);

// The first occurrence of sub in text, each character compared after lower-casing; an empty
// sub gives text, a null argument null. The narrow form lower-cases ASCII letters only.
KBA_API const wchar_t* KdaUtilWcsIStr(const wchar_t* text, const wchar_t* sub);
KBA_API const char* KdaUtilStrIStr(const char* text, const char* sub);

// The last byte c that starts a UTF-8 character of text (a continuation byte is never found;
// c = 0 finds the terminator); null text gives null.
KBA_API const char* KdaUtilStrRChrMB(const char* text, char c);

// Whether text ends with suffix, compared without regard to case; null arguments give 0.
KBA_API BOOL KdaUtilEndsWithNoCase(const wchar_t* text, const wchar_t* suffix);

// ---- Double-zero lists ----

// Characters up to and including the NUL of the last string (the closing NUL not counted);
// an empty list gives 1, null gives 0.
KBA_API size_t KdaUtilMultiStringLength(const wchar_t* list);
KBA_API size_t KdaUtilMultiStringLengthA(const char* list);
// The number of strings; null gives 0.
KBA_API int KdaUtilMultiStringCount(const wchar_t* list);
// The string after s: s plus its length plus one.
KBA_API const wchar_t* KdaUtilNextMultiString(const wchar_t* s);
KBA_API wchar_t* KdaUtilNextMultiString(wchar_t* s);

// Copies the first string of list (with all, every string), each cut to the space left,
// into n characters that always end in two NULs (for n of 1, one NUL).
KBA_API wchar_t* KdaUtilCopyMultiString(wchar_t* dst, const wchar_t* list, size_t n, BOOL all);
// Copies the same way at the closing NUL of dstList, with the space left of n. A dstList
// without a closing NUL within n is closed by the last two characters first.
KBA_API wchar_t* KdaUtilAppendMultiString(wchar_t* dstList, const wchar_t* list, size_t n, BOOL all);

// Converts string by string while space is left, each terminated, and closes the list;
// returns the characters written with the closing NUL, plus one. A null dst asks for the
// size to allocate: the narrow list's bytes with its closing NUL.
KBA_API size_t KdaUtilMultiStringToWide(const char* list, wchar_t* dst, size_t n, UINT codePage, DWORD flags);
// The other direction. defaultChar and usedDefault are used only for code pages other than
// UTF-7 and UTF-8; *usedDefault becomes 1 when any string needed the default. A null dst
// asks for the bytes needed (every converted string and the closing NUL).
KBA_API size_t KdaUtilMultiStringToNarrow(const wchar_t* list, char* dst, size_t n, UINT codePage, DWORD flags,
                                          const char* defaultChar, BOOL* usedDefault);

// ---- Paths ----

// The later of the last '/' and the last '\'; null when there is none.
KBA_API const wchar_t* KdaUtilFindLastSlash(const wchar_t* path);
KBA_API wchar_t* KdaUtilFindLastSlash(wchar_t* path);
// The last '.' when it stands after the last separator; null otherwise.
KBA_API const wchar_t* KdaUtilFindExtension(const wchar_t* path);
KBA_API wchar_t* KdaUtilFindExtension(wchar_t* path);
// Appends '/' (within n) to a non-empty path that does not end in a separator.
KBA_API void KdaUtilAddBackslash(wchar_t* path, size_t n);
// Removes one trailing separator, also from a root ("/" becomes "").
KBA_API void KdaUtilCutTrailingSlash(wchar_t* path);
// The part after the root; null gives null.
KBA_API const wchar_t* KdaUtilSkipRoot(const wchar_t* path, BOOL withShare);
KBA_API wchar_t* KdaUtilSkipRoot(wchar_t* path, BOOL withShare);
// Removes one trailing separator of the part after the root: "/" stays.
KBA_API void KdaUtilRemoveTrailingSlash(wchar_t* path);
// When something follows the root: removes the trailing separators, cuts the path after its
// last separator (a relative path without one becomes empty) and returns 1; else 0.
// Repeated calls reduce a path to its root.
KBA_API BOOL KdaUtilRemoveLastComponent(wchar_t* path, BOOL withShare);
// Cleans a path in place within n characters, in this order: with trim or stripDots, white
// space is removed at both ends and before each '/'; every '\' becomes '/'; with
// addBackslash a '/' is appended when missing; with stripDots the dots that end a component
// ("name..") are removed (components that begin with a dot stay); with resolveDots an
// absolute path loses its "." and ".." components and its empty ones ("//"); ".." above the
// root fails, leaving the path unchanged. Returns 0 for a null path, n of 0 or that failure.
KBA_API BOOL KdaUtilCleanPath(wchar_t* path, size_t n, BOOL addBackslash, BOOL trim, BOOL stripDots, BOOL resolveDots);
// Extension ".jpg", ".jpe", ".jpeg" or ".jps" in any case.
KBA_API BOOL KdaUtilIsJpegExtension(const wchar_t* path);

// ---- Files ----

// Exists and is not a folder; null or empty gives 0.
KBA_API BOOL KdaUtilFileExistsW(const wchar_t* path);
KBA_API BOOL KdaUtilFileExistsA(const char* path);
// Exists and is a folder. With parentOnly the folder of the path is tested: the path cut at
// its last separator, keeping a root separator ("/a.jpg" tests "/"); a bare name tests ".".
KBA_API BOOL KdaUtilFolderExistsW(const wchar_t* path, BOOL parentOnly);
// Exists as a file or folder.
KBA_API BOOL KdaUtilPathExistsW(const wchar_t* path);
// The file-system path of an item identifier list into a buffer of MAX_PATH characters; 0
// with an empty buffer when the list has no path (the computer folder) or names a shell
// namespace ("::").
KBA_API BOOL KdaUtilPathFromIDList(PCIDLIST_ABSOLUTE list, wchar_t* path);
// GetFileAttributesExW; a folder's size at the standard level is 0.
KBA_API BOOL KdaUtilGetFileAttributesEx(const wchar_t* path, GET_FILEEX_INFO_LEVELS level,
                                        WIN32_FILE_ATTRIBUTE_DATA* data);
// Deletes every file that the folder, a separator and the pattern find; 1 when the search
// found anything, whether or not the deletions succeeded.
KBA_API BOOL KdaUtilDeleteFiles(const wchar_t* folder, const wchar_t* pattern);
// Creates the folder of the path (with pathNamesFile, the folder that holds the named file)
// with all its missing parents; 1 when it exists as a folder afterwards.
KBA_API BOOL KdaUtilCreateDirectoryPath(const wchar_t* path, BOOL trim, BOOL pathNamesFile);
// The suite's resources folder: the folder above the program's folder (with relative, or
// when there is none, ".."), then "/Resources", then unless noLanguage "/<language code>"
// when a language is set, then with addBackslash "/"; cut to n. Null dst or n <= 0: nothing.
KBA_API void KdaUtilGetResourcesFolder(wchar_t* dst, int n, BOOL relative, BOOL noLanguage, BOOL addBackslash);

// ---- Time ----

// In place, UTC to local time by the time-zone rules in force at that date; null: nothing.
KBA_API void KdaUtilFileTimeToLocal(FILETIME* t);
// In place, local time to UTC by the rules in force at that date; null: nothing.
KBA_API void KdaUtilLocalToFileTime(FILETIME* t);
// In place, UTC to local time by the offset in force now; null: nothing.
KBA_API void KdaUtilFileTimeToLocalBias(FILETIME* t);

// With ofSystem the system's online processors; otherwise the processors the process may
// run on (the bits of its affinity mask), 1 when that mask cannot be read.
KBA_API int KdaUtilGetProcessorCount(BOOL ofSystem);
