// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the bitmap core's file operations.
#pragma once

#include <cstddef>

// Characters of a path buffer, terminator included.
constexpr size_t kKimPathLength = 260;

// The folder part of a path with its trailing separator ("/photos/a.jpg" gives "/photos/",
// a bare name gives ""), in a buffer of kKimPathLength characters.
void KimGetPathFolder(const wchar_t* path, wchar_t* folder);

// 1 when the target's file system has room for the source. A move within one file system
// needs no room; a copy always does. When the free space cannot be asked for, there is
// taken to be room enough. Null paths or an unreadable source size give 0.
int KimCanMoveFile(const wchar_t* source, const wchar_t* target);
int KimCanCopyFile(const wchar_t* source, const wchar_t* target);
