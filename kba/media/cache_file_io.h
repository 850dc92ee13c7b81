// SPDX-License-Identifier: GPL-3.0-or-later
// Positioned reads and writes of whole runs on an open file handle, for the disk cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/types.h"

// True when exactly `size` bytes were read or written at the offset.
bool KdaCacheReadAt(HANDLE file, uint64_t offset, void* buffer, size_t size);
bool KdaCacheWriteAt(HANDLE file, uint64_t offset, const void* buffer, size_t size);
// The file's size, 0 when it cannot be read.
uint64_t KdaCacheFileSize(HANDLE file);
// Opens an existing file for reading and writing (no sharing), or for reading with read
// sharing; null when it cannot be opened.
HANDLE KdaCacheOpenFile(const std::wstring& path, bool readOnly);
// Creates a new empty file with a unique name beginning "kdac" in the folder of `besidePath`
// and returns its path; empty on failure.
std::wstring KdaCacheCreateTemporaryBeside(const std::wstring& besidePath);
