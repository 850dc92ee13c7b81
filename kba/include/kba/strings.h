// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers of the support library: string resources of any length, printf-style
// formatting, file sizes and file times as text, and two small helpers.
#pragma once

#include <cstdint>
#include <string>

#include "kba/export.h"
#include "platform/win/types.h"

namespace Kba {

// The unit of a file-size text: automatic picks the largest of bytes, kB, MB and GB that
// leaves a value of at most 1024 and shows one decimal; the others fix the unit and show
// the remainder in 1024ths. Any other value behaves like FileSizeGigabytes.
enum FileSizeFormatMode : int32_t {
  FileSizeAutomatic = 0,
  FileSizeBytes = 1,
  FileSizeKilobytes = 2,
  FileSizeMegabytes = 3,
  FileSizeGigabytes = 4,
};

// Writes the size as text (at most size characters) and returns its length; with_unit
// appends the unit name from unit-name set 0 or 1; bytes_out, when given, receives the
// number of bytes the text stands for.
KBA_API int GenerateFileSizeTextW(int64_t value, wchar_t* buffer, int size, int with_unit,
                                  FileSizeFormatMode mode, int unit_set, int64_t* bytes_out);
// The same text in UTF-8, at most size - 1 bytes (never half a character) and a terminator.
KBA_API int GenerateFileSizeTextA(int64_t value, char* buffer, int size, int with_unit, FileSizeFormatMode mode,
                                  int unit_set, int64_t* bytes_out);

// The size in bytes with its digits in groups of three ("1 234 567 bytes"), cut to size - 1
// characters (bytes in UTF-8, never half a character) and terminated; returns the length
// written, 0 for a null buffer or a size below 1. A negative value shows no number.
KBA_API int GenerateFileSizeBytes(int64_t value, char* buffer, int size);
KBA_API int GenerateFileSizeBytes(int64_t value, wchar_t* buffer, int size);
KBA_API int GenerateFileSizeBytes(int value, char* buffer, int size);

// String resources; a null module means the library's resource module. Texts longer than
// 16382 characters count as missing where the whole text is loaded.
//
// With a buffer of length characters: the text cut to length - 1 characters and terminated;
// returns the length copied (0 and nothing written for a length below 1). Without a buffer:
// the text's whole length. 0 when the string does not exist.
KBA_API int LoadStringExW(HMODULE module, UINT id, wchar_t* buffer, int length);
// With a buffer, LoadStringA (UTF-8, at most size - 1 bytes); without one, the whole text's
// length in UTF-8 bytes.
KBA_API int LoadStringExA(HMODULE module, UINT id, char* buffer, int size);
// Replaces the string by the text; returns its length, or 0 with the string unchanged when
// the resource does not exist (or memory runs out).
KBA_API int LoadStringExW(HMODULE module, UINT id, std::wstring& text);
// Appends the text to the string; returns the appended text's length, 0 as above.
KBA_API int LoadStringAddToEndW(HMODULE module, UINT id, std::wstring& text);

}  // namespace Kba

extern "C" {

// Formats into the caller's buffer and returns the length written (-1 and nothing written for
// a null buffer or format). The buffer's size is not known: the caller must size it for the
// longest text the format can produce.
KBA_API int KbaSPrintfW(wchar_t* buffer, const wchar_t* format, ...);

// The file time (local already when is_local is set, else UTC) as the user's date, a blank and
// the time: the short date and the time without seconds with short_form, else the long date
// and the time with seconds. A new[] string for the caller to delete[]; null for a time that
// cannot be shown.
KBA_API wchar_t* KbaFileTimeToText(uint64_t file_time, BOOL is_local, BOOL short_form);

// x to the power n by repeated squaring; a negative n gives 1 / x to the power |n|.
KBA_API double KbaPowInt(double x, int n);

// Frees (with free) each block of a chain whose link to the next block is the block's second
// pointer-sized word, moving *head along until it is null.
KBA_API void KbaDeleteChain(void** head);

}  // extern "C"

namespace Kba {

// Shorten a text to fit a width in pixels when drawn with the font selected into `dc`: a
// text at least `max_width` wide becomes its longest start that, followed by "...", stays
// narrower than `max_width` (empty when not even one character does). A file name keeps up
// to the last four characters of its extension after the ellipsis ("holiday-pic...jpeg").
// The string stays as it is when it is narrower already, cannot be measured, or when every
// start with the suffix fits.
KBA_API void AdjustFileNameLengthW(HDC dc, std::wstring& file_name, int max_width);
KBA_API void AdjustTextLengthW(HDC dc, std::wstring& text, int max_width);

}  // namespace Kba
