// SPDX-License-Identifier: GPL-3.0-or-later
// The small helpers that the library's dialogs and controls share. Most of them are the
// application utilities' and the support library's own (klu/utils, kba): here they carry the
// names the library's code uses. Lengths count characters with the terminating zero; paths
// are POSIX paths, '/' and '\' both separate and '/' is what is added.
#pragma once

#include <cstdint>
#include <string>

#include "kba/kim.h"
#include "kba/media_util.h"
#include "klu/utils/control_messages.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/system_info.h"
#include "klu/utils/text_helpers.h"
#include "platform/win/text.h"
#include "platform/win/types.h"

// ---- Text and numbers ----

// A byte count as "<value> <unit>" ("1.4 KB", "11 KB", "1024 bytes"): divided by 1024 while
// above 1024, at most to gigabytes, with one decimal below 10. Unit set 0 gives the short unit
// names, 1 the long ones. The text's length; a text that does not fit is cut and terminated.
int FormatFileSizeText(int64_t bytes, wchar_t* buffer, int size, int unit_set);
// printf-style formatting (the suite's wide rules) within size characters, always terminated;
// the count, negative when cut.
template <typename... Arguments>
int FormatWide(wchar_t* buffer, size_t size, const wchar_t* format, Arguments... arguments) {
  return SafeFormatW(buffer, size, format, arguments...);
}
inline BOOL IsWindowsVistaOrLater() { return IsVistaOrLater(); }

// ---- Wide strings and paths ----

inline wchar_t* StrCopyN(wchar_t* target, const wchar_t* source, size_t n) { return SafeWcsNCpy(target, source, n); }
inline wchar_t* StrCatN(wchar_t* target, const wchar_t* source, size_t n) { return SafeWcsNCat(target, source, n); }
// The last dot after the last separator; null otherwise.
inline const wchar_t* GetFileExtensionPointer(const wchar_t* path) { return FindExtension(path); }
inline void AppendBackslash(wchar_t* path, size_t n) { AppendSlash(path, n); }
inline wchar_t LowerWideChar(wchar_t character) { return CharToLowerW(character); }
// NextMultiString, CopyMultiString, AppendMultiString, FindLastCharA and MultiByteToWString
// are those of klu/utils/text_helpers.h.

// ---- Files and folders ----

inline BOOL WideFileExists(const wchar_t* path) { return FileExists(path); }
inline BOOL NarrowFileExists(const char* path) {
  return path && *path ? FileExists(kp::Utf8ToWide(path).c_str()) : FALSE;
}
// With folderOfPath the folder holding the path is tested.
inline BOOL FolderExists(const wchar_t* path, BOOL folderOfPath) { return DirectoryExists(path, folderOfPath); }

// ---- Conversions ----

inline int MultiByteToWideTerminated(const char* source, wchar_t* target, size_t n, UINT codePage, DWORD flags) {
  return MultiByteToWideSafe(source, target, n, codePage, flags);
}
// Appends '/' unless the string ends in a separator; an empty string becomes "/".
inline void PathAddBackslashString(std::wstring& path) { KdaUtilWStringAddBackslash(&path); }

// ComboAddString, ListViewInsertItem and ListViewGetItemText are those of
// klu/utils/control_messages.h.

// ---- Images ----

// Changes rect to the part that an image of that size takes in it, centred; TRUE when the
// image was scaled. A rectangle that is the image's inclusive rectangle (one less each way)
// stays. Without mayEnlarge an image that fits keeps its size; otherwise it is scaled to fit,
// keeping its aspect ratio. An image without pixels leaves the rectangle as it is.
BOOL FitRectToImage(RECT* rect, int imageWidth, int imageHeight, BOOL mayEnlarge);
// Draws the image fitted into rect without enlarging it, and fills the rest of rect with the
// button-face colour.
void DrawImageFitted(HDC dc, HIMAGE image, const RECT* rect);
