// SPDX-License-Identifier: GPL-3.0-or-later
// The global file, path and checksum functions of the gallery API. Every disk access goes
// through the host's confinement: a path outside the gallery's folders is a script error.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/file_dialog.h"
#include "platform/win/types.h"

class ScriptCall;
class CJSglobal;
class ScriptHost;

// The flag bit of the file functions that asks the user for the file.
constexpr int32_t kShowDialog = 1;
// The options of the open and the save dialog that ask for a script's file.
constexpr DWORD kOpenDialogFlags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING;
constexpr DWORD kSaveDialogFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING;

bool GetFilePath(ScriptCall& call, CJSglobal& self);
bool StripFilePath(ScriptCall& call, CJSglobal& self);
bool GetFileName(ScriptCall& call, CJSglobal& self);
bool GetFileExt(ScriptCall& call, CJSglobal& self);
bool StripFileExt(ScriptCall& call, CJSglobal& self);
bool ForceRBSlash(ScriptCall& call, CJSglobal& self);
bool StripRBSlash(ScriptCall& call, CJSglobal& self);
bool GetReturnPathFromRelativePath(ScriptCall& call, CJSglobal& self);
bool FileExists(ScriptCall& call, CJSglobal& self);
bool IsDirectory(ScriptCall& call, CJSglobal& self);
bool GetFileSize(ScriptCall& call, CJSglobal& self);
bool GetImageType(ScriptCall& call, CJSglobal& self);
bool DeleteFile(ScriptCall& call, CJSglobal& self);
bool CopyFile(ScriptCall& call, CJSglobal& self);
bool CreateDir(ScriptCall& call, CJSglobal& self);
bool LoadString(ScriptCall& call, CJSglobal& self);
bool SaveString(ScriptCall& call, CJSglobal& self);
bool SetSpecialFile(ScriptCall& call, CJSglobal& self);
bool GetFileMD5(ScriptCall& call, CJSglobal& self);
bool GetStringMD5(ScriptCall& call, CJSglobal& self);

// With kShowDialog in the flags, the host's open or save dialog asks for the file with the path
// as proposed name; the chosen path replaces it. False on Cancel and, with the flag, without a
// host; true without the flag. The chosen path is no licence: it still goes through the
// confinement of the call that uses it.
bool AskWhenFlagged(const ScriptHost* host, bool open, const std::wstring& filter, DWORD dialogFlags, int32_t flags,
                    std::wstring* path);
// The same for a text file, with the filter of all files.
bool AskForTextFile(const ScriptHost* host, bool open, int32_t flags, std::wstring* path);

// Reads a whole file as the template's scripts read it, decoded in the template's code page;
// false after the script error when the path lies outside the readable folders, true with
// opened false when it cannot be opened.
bool LoadScriptText(ScriptCall& call, const CJSglobal& self, const std::wstring& path, std::wstring* text,
                    bool* opened);
