// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's temporary files: converted DNGs, decompressed RAW files and the archives it
// builds. They live in one folder of the process's own, made by mkdtemp in the system's
// temporary folder and open to this user only, so that no other program can guess, take or
// replace a name; the folder and everything left in it are removed when the process ends.
#pragma once

#include <string>

namespace kdrk {

// The process's temporary folder with a trailing "/", made at the first call; empty when it
// cannot be made.
std::wstring PrivateTempFolder();

// A new empty file "<prefix><number><extension>" in that folder, made with O_EXCL and a number
// never given out before in this process; its path, or empty when no file can be made.
std::wstring MakeTempFile(const wchar_t* prefix, const wchar_t* extension);

// The same inside another folder (ending with "/") of the process's own.
std::wstring MakeTempFileIn(const std::wstring& folder, const wchar_t* prefix, const wchar_t* extension);

// A new folder "<prefix>XXXXXX/" inside the process's temporary folder, open to this user only;
// empty when it cannot be made.
std::wstring MakeTempSubfolder(const char* prefix);

// Removes the folder and what it holds now (the end of the process does it too).
void RemovePrivateTempFolder();

}  // namespace kdrk
