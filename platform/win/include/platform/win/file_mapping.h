// SPDX-License-Identifier: GPL-3.0-or-later
// Read-only views of files mapped into memory. Only read-only mappings of files exist here.
// A view stays valid after its file and mapping handles are closed, until UnmapViewOfFile.
#pragma once

#include <cstddef>

#include "platform/win/errors.h"
#include "platform/win/export.h"
#include "platform/win/file_ops.h"
#include "platform/win/types.h"

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD FILE_MAP_READ = 0x0004;

// A mapping of an empty file.
// An address that is not the base of a view.
// A view offset that is not a multiple of the allocation granularity.

// A mapping of the file's first `size` bytes (the whole file for size 0). The file handle
// needs read access; protections other than PAGE_READONLY and named mappings are refused with
// ERROR_NOT_SUPPORTED; an empty file with ERROR_FILE_INVALID; a size beyond the file's end
// with ERROR_NOT_ENOUGH_MEMORY (a read-only mapping cannot grow its file).
extern "C" KPLATFORM_API HANDLE CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpAttributes, DWORD flProtect,
                                                   DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName);
// Maps `bytes` of the mapping from the offset (0 bytes: to its end). Only FILE_MAP_READ is
// served (ERROR_ACCESS_DENIED otherwise); the offset must be a multiple of 65536, the Windows
// allocation granularity (ERROR_MAPPED_ALIGNMENT), and the range must lie inside the mapping
// (ERROR_ACCESS_DENIED).
extern "C" KPLATFORM_API LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess,
                                              DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                                              SIZE_T dwNumberOfBytesToMap);
// Unmaps a view by its base address; anything else fails with ERROR_INVALID_ADDRESS.
extern "C" KPLATFORM_API BOOL UnmapViewOfFile(LPCVOID lpBaseAddress);

namespace kp {

// Copies bytes out of a view. When the file was cut shorter by someone else after it was
// mapped, reading the lost pages raises SIGBUS on Linux (an in-page error on Windows); the
// copy then stops and answers false instead of ending the process. A SIGBUS outside such a
// copy goes on to the handler that was installed before the first copy.
KPLATFORM_API bool CopyFromView(void* target, const void* view_bytes, size_t count);

}  // namespace kp
