// SPDX-License-Identifier: GPL-3.0-or-later
// Reading private-profile (.ini) files with the Windows rules: sections and keys compare
// case-insensitively and the first match wins; blanks around names and values are trimmed and
// one pair of matching quotes around a value is removed; lines starting with ';' are comments.
// Files may be UTF-8 (with or without a byte-order mark) or UTF-16LE with a byte-order mark.
// A relative file name is taken relative to the current folder; a missing file gives the
// default (and ERROR_FILE_NOT_FOUND). Narrow names and results are UTF-8.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

// The value of the key as a decimal integer (a sign and a "0x" hexadecimal form are accepted,
// reading stops at the first other character); an absent or empty key gives the default, a
// value that does not start with a number gives 0.
extern "C" KPLATFORM_API UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
extern "C" KPLATFORM_API UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);

// Copies the value of the key into out (size characters, terminator included): a longer value
// is cut and size-1 returned. When nothing is found the default (null means "") is copied with
// its trailing blanks removed. A null section lists the section names, a null key the keys of
// the section: each name terminated and the list ended by an extra terminator; a list that does
// not fit is cut, ended by two terminators, and size-2 returned.
extern "C" KPLATFORM_API DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR out,
                                                        DWORD size, LPCWSTR fileName);
extern "C" KPLATFORM_API DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out,
                                                        DWORD size, LPCSTR fileName);
