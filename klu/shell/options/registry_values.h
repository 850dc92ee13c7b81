// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing strings and paths of the settings (below the application's root key).
// A path is kept twice: as written and, in the value named with "Rel" appended, with the home
// folder replaced by "%USERPROFILE%", so that settings survive a moved home folder.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

// The stored string, the default when none is stored, empty when not even that comes back.
std::wstring LoadRegString(const wchar_t* key, const wchar_t* name, const wchar_t* def, bool machine = false);
std::string LoadRegStringA(const char* key, const char* name, const char* def, bool machine = false);
// Sets `out` to the default (empty for null), then to the stored value when one is read.
void LoadRegStringInto(const wchar_t* key, const wchar_t* name, std::wstring& out, const wchar_t* def,
                       bool machine = false);

// Empties `out`, then takes the "Rel" value resolved against the home folder, or else the plain
// value (each at most 260 characters). False when neither exists or the "Rel" value does not
// resolve (another "%" word, or too long), even when the plain value exists.
bool ReadRegPath(const wchar_t* key, const wchar_t* name, std::wstring& out, bool machine = false);
// Writes the plain value and the "Rel" value; a null path deletes both.
void WriteRegPath(const wchar_t* key, const wchar_t* name, const wchar_t* path, bool machine = false);

// Folder lists as the registry's multi-strings and the catalogue keep them: each path ended by
// a zero, with one more zero at the end.
std::wstring JoinPathList(const std::vector<std::wstring>& list);
std::vector<std::wstring> SplitPathList(const wchar_t* list);

// The application's main window, the owner of the options' messages; null without one.
HWND GetMainWindowHandle();
