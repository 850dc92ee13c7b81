// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files read into memory and written from it.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

// False when the file cannot be opened or read; `bytes` then stays as it was.
bool ReadWholeFile(const std::wstring& path, std::vector<BYTE>& bytes);
// Writes the bytes into a new file (replacing one there); true when every byte was written
// and the file closed.
bool WriteWholeFile(const wchar_t* path, const std::vector<BYTE>& bytes);
// Writes the file's new content through the safe replacement beside it; true when the new
// content is in place.
bool ReplaceWholeFile(const wchar_t* path, const std::vector<BYTE>& bytes);
