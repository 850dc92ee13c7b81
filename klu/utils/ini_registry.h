// SPDX-License-Identifier: GPL-3.0-or-later
// INI files whose texts are stored in a chosen code page (the callers use UTF-8), and single
// registry values below an explicit root key.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>

#include "platform/win/registry.h"
#include "platform/win/types.h"

// The profile read when the file exists; otherwise the default (or "") cut to size - 1 and
// its length. Nothing is written and 0 returned for a null out or a size of 0.
DWORD IniGetStringW(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue, wchar_t* out, DWORD size,
                    const wchar_t* file);
// The profile read with the texts in codePage (null section: the section names; null key: the
// section's keys), converted back into out; the narrow result in bytes.
DWORD IniGetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue, wchar_t* out, DWORD size,
                   const wchar_t* file, UINT codePage);
// The section names as a list; out must be zero-filled by the caller. The narrow count.
DWORD IniGetSectionNames(wchar_t* out, DWORD size, const wchar_t* file, UINT codePage);
// A null key deletes the section, a null value the key.
BOOL IniWriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value, const wchar_t* file,
                    UINT codePage);
// Replaces the section with a list of "key=value" texts.
BOOL IniWriteSection(const wchar_t* section, const wchar_t* lines, const wchar_t* file, UINT codePage);

// The stored 32-bit number (else the default), limited to max and raised to min unless the
// two are equal. Reading creates a missing key.
DWORD RegReadDWordClamped(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD defaultValue, DWORD min,
                          DWORD max);
BOOL RegReadBool(HKEY root, const wchar_t* subKey, const wchar_t* valueName, BOOL defaultValue);
// The text an open key stores under the name (plain or expandable, not expanded, with its
// terminator); none when it is missing, of another type, unterminated or longer than
// `maxCharacters`.
std::optional<std::wstring> RegQueryText(HKEY key, const wchar_t* valueName,
                                         size_t maxCharacters = std::numeric_limits<size_t>::max());
// A stored text (plain or expandable, not expanded) of at most 1,023 characters, else the
// default.
std::wstring RegReadString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, const wchar_t* defaultValue);
// Stores the text with its terminator; a null text writes nothing.
void RegWriteString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, const wchar_t* text);
