// SPDX-License-Identifier: GPL-3.0-or-later
// The main frame's commands that reset all settings, load settings saved earlier and save the
// current ones to a file. Reset and load only leave a request in Preferences /
// "LoadSettingsAtStartup" that the next start carries out before anything reads the
// settings; save writes the settings tree at once as a settings file with its checksum line.
#pragma once

#include "platform/win/types.h"

// Command numbers and texts.
constexpr UINT kResetSettingsCommand = 10531;
constexpr UINT kImportSettingsCommand = 10532;
constexpr UINT kExportSettingsCommand = 10534;
constexpr UINT kResetSettingsQuestion = 30260;
constexpr UINT kSettingsFileName = 30879;
constexpr UINT kNotASettingsFileText = 30880;
constexpr UINT kSettingsAtNextStartText = 30881;
constexpr UINT kSettingsFileFilter = 30884;
constexpr UINT kImportSettingsQuestion = 30885;
constexpr UINT kExportFailedText = 31349;
constexpr UINT kExportedText = 31350;

constexpr wchar_t kLoadSettingsRequest[] = L"LoadSettingsAtStartup";
constexpr wchar_t kLoadDefaultSettingsRequest[] = L"Load Default Settings";

// After Yes: the next start begins with the default settings.
void RequestDefaultSettings(HWND owner);
// After Yes and a file chosen: the next start loads that file's settings, or the user is told
// that it is not a settings file of the suite.
void ImportSettings(HWND owner);
// Saves the settings into a file the user chooses and tells how it went.
void ExportSettings(HWND owner);

// A file the import accepts: a settings file of the suite whose checksum line, when it has
// one, matches its bytes.
BOOL IsImportableSettingsFile(const wchar_t* path);
// Writes the settings tree, without what is bound to this computer, with its checksum line:
// first into a hidden file beside the target, which then replaces the target in one step, so
// a failed save leaves an earlier file as it was. A read-only target is not replaced.
BOOL ExportSettingsFile(const wchar_t* path);
// The file to load at the next start: the file itself, or for a file on a removable or network
// volume a copy in the temporary folder (the file itself when the copy fails).
BOOL StoreSettingsImportRequest(const wchar_t* path);
