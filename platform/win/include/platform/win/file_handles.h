// SPDX-License-Identifier: GPL-3.0-or-later
// File handles: CreateFileW and the calls that read, write, move and size an open file.
// Handles live in the kernel handle table, so CloseHandle ends them. Share modes are kept
// among the suite's own processes (see docs/platform.md): an open that writes excludes
// every other open that takes part, an open that reads and denies writers excludes writers;
// a conflicting open fails with ERROR_SHARING_VIOLATION.
#pragma once

#include "platform/win/errors.h"
#include "platform/win/export.h"
#include "platform/win/file_ops.h"
#include "platform/win/types.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

// Creation dispositions.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// Move methods of SetFilePointerEx.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

// A move before the start of the file.

// Overlapped (asynchronous) input and output does not exist here: the parameter must be null.
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

// With backup semantics CreateFileW opens a folder too (read-only, without share locks).
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;

// Opens or creates a file. The access is GENERIC_READ and/or GENERIC_WRITE; attributes, security and template are ignored, and of the flags
// only FILE_FLAG_BACKUP_SEMANTICS counts. CREATE_ALWAYS and OPEN_ALWAYS set the last error
// to ERROR_ALREADY_EXISTS when the file was there (else 0); CREATE_NEW fails on an existing
// file with ERROR_FILE_EXISTS; a missing file or folder fails as GetFileAttributesW does; a
// folder is refused with ERROR_ACCESS_DENIED unless backup semantics are asked for. Truncation
// waits until the share check passed.
extern "C" KPLATFORM_API HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                            LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                            DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);

// The final path of an open file or folder: the absolute path with every link resolved, as
// the kernel reports it. Answers its length in characters without the terminator, or the size
// needed with the terminator when the buffer is too small, or 0 on failure. Flags must be 0.
extern "C" KPLATFORM_API DWORD GetFinalPathNameByHandleW(HANDLE hFile, LPWSTR lpszFilePath, DWORD cchFilePath,
                                                         DWORD dwFlags);

// Reads up to the count at the file position; at the end of the file it succeeds with 0 bytes.
// A handle opened without read access fails with ERROR_ACCESS_DENIED.
extern "C" KPLATFORM_API BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                       DWORD* lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
// Writes the whole count at the file position (at the end for an appending open); a full
// disk fails with ERROR_DISK_FULL after writing what fitted.
extern "C" KPLATFORM_API BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                        DWORD* lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
// Moves the file position; a position before the start fails with ERROR_NEGATIVE_SEEK and
// leaves it unchanged. Positions past the end are allowed.
extern "C" KPLATFORM_API BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                                               LARGE_INTEGER* lpNewFilePointer, DWORD dwMoveMethod);
extern "C" KPLATFORM_API BOOL GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize);
// The low half of the size, the high half through lpFileSizeHigh (may be null). On failure
// INVALID_FILE_SIZE with the last error set; a size whose low half is INVALID_FILE_SIZE
// answers it with the last error 0.
extern "C" KPLATFORM_API DWORD GetFileSize(HANDLE hFile, DWORD* lpFileSizeHigh);
// Cuts or extends the file to the file position (needs write access).
extern "C" KPLATFORM_API BOOL SetEndOfFile(HANDLE hFile);

// An anonymous pipe: a read end and a write end, each a file handle that CloseHandle ends.
// A size above 0 asks the system for a buffer of that many bytes (at most what the system
// allows an unprivileged process; the pipe is made either way).
extern "C" KPLATFORM_API BOOL CreatePipe(HANDLE* hReadPipe, HANDLE* hWritePipe,
                                         LPSECURITY_ATTRIBUTES lpPipeAttributes, DWORD nSize);

// Standard handles: the process's descriptors 0, 1 and 2 as file handles. They stay valid for
// the whole process and must not be closed.
constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);
extern "C" KPLATFORM_API HANDLE GetStdHandle(DWORD nStdHandle);

namespace kp {

// Takes on an open descriptor the share lock of a read open that keeps writers out: false
// while another open of the suite, in this process or another, writes the file. The lock
// lasts as long as the descriptor's open file description.
KPLATFORM_API bool KeepWritersOut(int fd);

}  // namespace kp
