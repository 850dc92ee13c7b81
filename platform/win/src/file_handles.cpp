// SPDX-License-Identifier: GPL-3.0-or-later
// File handles over POSIX descriptors, with the share modes of shared_open.h.
#include "platform/win/file_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <algorithm>
#include <optional>

#include "platform/win/src/file_object.h"
#include "platform/win/src/shared_open.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

using kp::kernel::FileObject;
using kp::kernel::Guarded;

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

BOOL FailFromErrno() {
  kp::SetLastErrorFromErrno();
  return FALSE;
}

// The request for a disposition; nothing for an unknown one.
std::optional<kp::SharedOpenRequest> RequestFor(DWORD access, DWORD share_mode, DWORD disposition) {
  kp::SharedOpenRequest request;
  request.read = (access & GENERIC_READ) != 0;
  request.write = (access & GENERIC_WRITE) != 0;
  request.share_mode = share_mode;
  switch (disposition) {
    case CREATE_NEW:
      request.create = request.fail_if_exists = true;
      break;
    case CREATE_ALWAYS:
      request.create = request.truncate = true;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      request.create = true;
      break;
    case TRUNCATE_EXISTING:
      if (!request.write) return std::nullopt;
      request.truncate = true;
      break;
    default:
      return std::nullopt;
  }
  return request;
}

// The open file of a handle that has the access asked for.
std::shared_ptr<FileObject> FileWithAccess(HANDLE handle, bool read, bool write) {
  auto file = kp::kernel::LookupFile(handle);
  if (file && ((read && !file->readable()) || (write && !file->writable()))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return file;
}

// What ReadFile and WriteFile share: the checks, and running `io` (read(2) or write(2))
// until the whole count moved, the end came or an error stopped it.
template <typename Byte, typename Io>
BOOL TransferFile(HANDLE handle, Byte* buffer, DWORD count, DWORD* done, LPOVERLAPPED overlapped, bool writes, Io io) {
  if (done) *done = 0;
  if (overlapped || (!buffer && count)) return Fail(ERROR_INVALID_PARAMETER);
  const auto file = FileWithAccess(handle, !writes, writes);
  if (!file) return FALSE;
  DWORD moved = 0;
  BOOL ok = TRUE;
  while (moved < count) {
    const ssize_t step = io(file->fd(), buffer + moved, count - moved);
    if (step < 0 && errno == EINTR) continue;
    if (step < 0) {
      ok = FailFromErrno();
      break;
    }
    if (step == 0) break;
    moved += static_cast<DWORD>(step);
  }
  if (done) *done = moved;
  return ok;
}

std::optional<LONGLONG> FileSizeOf(HANDLE handle) {
  auto file = kp::kernel::LookupFile(handle);
  if (!file) return std::nullopt;
  struct stat info {};
  if (fstat(file->fd(), &info) != 0) {
    kp::SetLastErrorFromErrno();
    return std::nullopt;
  }
  return static_cast<LONGLONG>(info.st_size);
}

}  // namespace

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE /*hTemplateFile*/) {
  return Guarded(INVALID_HANDLE_VALUE, [&]() -> HANDLE {
    auto request = RequestFor(dwDesiredAccess, dwShareMode, dwCreationDisposition);
    if (request) request->folders = (dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) != 0;
    if (!lpFileName || !request) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
    }
    if (!*lpFileName) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    auto opened = kp::OpenShared(kp::WideToUtf8(lpFileName), *request);
    if (!opened.fd.valid()) return INVALID_HANDLE_VALUE;
    auto file = std::make_shared<FileObject>(std::move(opened.fd), request->read, request->write);
    HANDLE handle = kp::kernel::InsertHandle(std::move(file));
    if (!handle) return INVALID_HANDLE_VALUE;
    const bool reports_existing = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
    SetLastError(reports_existing && opened.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
  });
}

DWORD GetFinalPathNameByHandleW(HANDLE hFile, LPWSTR lpszFilePath, DWORD cchFilePath, DWORD dwFlags) {
  return Guarded(DWORD{0}, [&]() -> DWORD {
    auto file = kp::kernel::LookupFile(hFile);
    if (!file) return 0;
    if (dwFlags != 0 || (!lpszFilePath && cchFilePath != 0)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    std::error_code error;
    const auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(file->fd()), error);
    if (error) {
      SetLastError(kp::Win32ErrorFromErrno(error.value()));
      return 0;
    }
    const std::wstring path = kp::Utf8ToWide(target.string());
    if (path.size() >= cchFilePath) return static_cast<DWORD>(path.size() + 1);
    std::copy(path.begin(), path.end(), lpszFilePath);
    lpszFilePath[path.size()] = L'\0';
    return static_cast<DWORD>(path.size());
  });
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, DWORD* lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
  return TransferFile(hFile, static_cast<BYTE*>(lpBuffer), nNumberOfBytesToRead, lpNumberOfBytesRead, lpOverlapped,
                      false, ::read);
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, DWORD* lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped) {
  return TransferFile(hFile, static_cast<const BYTE*>(lpBuffer), nNumberOfBytesToWrite, lpNumberOfBytesWritten,
                      lpOverlapped, true, ::write);
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, LARGE_INTEGER* lpNewFilePointer,
                      DWORD dwMoveMethod) {
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (dwMoveMethod > FILE_END) return Fail(ERROR_INVALID_PARAMETER);
  const auto file = kp::kernel::LookupFile(hFile);
  if (!file) return FALSE;
  const off_t position = lseek(file->fd(), liDistanceToMove.QuadPart, kWhence[dwMoveMethod]);
  if (position < 0) return errno == EINVAL ? Fail(ERROR_NEGATIVE_SEEK) : FailFromErrno();
  if (lpNewFilePointer) lpNewFilePointer->QuadPart = position;
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize) {
  if (!lpFileSize) return Fail(ERROR_INVALID_PARAMETER);
  const auto size = FileSizeOf(hFile);
  if (!size) return FALSE;
  lpFileSize->QuadPart = *size;
  return TRUE;
}

DWORD GetFileSize(HANDLE hFile, DWORD* lpFileSizeHigh) {
  const auto size = FileSizeOf(hFile);
  if (!size) return INVALID_FILE_SIZE;
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(*size) >> 32);
  const auto low = static_cast<DWORD>(*size);
  if (low == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
  return low;
}

BOOL SetEndOfFile(HANDLE hFile) {
  const auto file = FileWithAccess(hFile, false, true);
  if (!file) return FALSE;
  const off_t position = lseek(file->fd(), 0, SEEK_CUR);
  if (position < 0 || ftruncate(file->fd(), position) != 0) return FailFromErrno();
  return TRUE;
}

BOOL CreatePipe(HANDLE* hReadPipe, HANDLE* hWritePipe, LPSECURITY_ATTRIBUTES, DWORD nSize) {
  return Guarded(FALSE, [&]() -> BOOL {
    if (!hReadPipe || !hWritePipe) return Fail(ERROR_INVALID_PARAMETER);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return FailFromErrno();
    kp::kernel::UniqueFd read_end(ends[0]), write_end(ends[1]);
    if (nSize > 0) fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(std::min<DWORD>(nSize, 1u << 30)));
    HANDLE reader = kp::kernel::InsertHandle(std::make_shared<FileObject>(std::move(read_end), true, false));
    if (!reader) return FALSE;
    HANDLE writer = kp::kernel::InsertHandle(std::make_shared<FileObject>(std::move(write_end), false, true));
    if (!writer) {
      CloseHandle(reader);
      return FALSE;
    }
    *hReadPipe = reader;
    *hWritePipe = writer;
    return TRUE;
  });
}

HANDLE GetStdHandle(DWORD nStdHandle) {
  return Guarded(INVALID_HANDLE_VALUE, [&]() -> HANDLE {
    const int fd = nStdHandle == STD_INPUT_HANDLE ? 0 : nStdHandle == STD_OUTPUT_HANDLE ? 1
                   : nStdHandle == STD_ERROR_HANDLE ? 2 : -1;
    if (fd < 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return INVALID_HANDLE_VALUE;
    }
    // Copies of the three descriptors made on first use, kept for the process.
    static HANDLE handles[3] = {};
    static kp::CriticalSection lock;
    kp::ScopedLock held(lock);
    if (!handles[fd]) {
      kp::kernel::UniqueFd copy(fcntl(fd, F_DUPFD_CLOEXEC, 3));
      if (!copy.valid()) return nullptr;  // the process has no such descriptor
      handles[fd] = kp::kernel::InsertHandle(std::make_shared<FileObject>(std::move(copy), fd == 0, fd != 0));
    }
    return handles[fd];
  });
}
