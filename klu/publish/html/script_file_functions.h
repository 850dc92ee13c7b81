// SPDX-License-Identifier: GPL-3.0-or-later
// The global file, path and checksum functions of the gallery API. Every disk access goes
// through the host's confinement: a path outside the gallery's folders is a script error.
#pragma once

#include <string>

class ScriptCall;
class CJSglobal;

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

// Reads a whole file as the template's scripts read it, decoded in the template's code page;
// false after the script error when the path lies outside the readable folders, true with
// opened false when it cannot be opened.
bool LoadScriptText(ScriptCall& call, const CJSglobal& self, const std::wstring& path, std::wstring* text,
                    bool* opened);
