// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing private-profile (.ini) files with the Windows rules: sections and keys compare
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

// The lines of the section that are neither blank nor comments, trimmed, each terminated and
// the list ended by an extra terminator; cut like a list above (size-2 returned). A missing
// section or file gives an empty list.
extern "C" KPLATFORM_API DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR out, DWORD size, LPCWSTR fileName);
extern "C" KPLATFORM_API DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR out, DWORD size, LPCSTR fileName);

// Writing keeps every other line of the file as it stands (and its encoding and line ends;
// a new file is UTF-8 with CR LF). The new file is written beside the old one and renamed over
// it, keeping its permissions and attribute marks, so a crash leaves the old or the new file
// whole; a file that is not writable fails with ERROR_ACCESS_DENIED, a missing folder with
// ERROR_PATH_NOT_FOUND. A missing file is created by a write that changes something.
//
// Sets the key to "key=value" (replacing its first line, or added after the section's last
// line, or in a new section at the end of the file). A null value deletes the key, a null key
// the whole section. All three null succeed without doing anything (there is no cache to
// flush); a null section otherwise fails with ERROR_INVALID_PARAMETER.
extern "C" KPLATFORM_API BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value,
                                                         LPCWSTR fileName);
extern "C" KPLATFORM_API BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// Replaces the lines of the section with the strings of the double-zero list ("key=value"
// each); a missing section is added at the end. A null list deletes the section.
extern "C" KPLATFORM_API BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR list, LPCWSTR fileName);
extern "C" KPLATFORM_API BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR list, LPCSTR fileName);
