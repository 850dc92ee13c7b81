// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/src/shared_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/win/errors.h"
#include "platform/win/file_handles.h"
#include "platform/win/files.h"

namespace kp {
namespace {

// The byte that carries the share locks: the last one a lock can name, so that no record
// lock of a program on the file's content meets it.
constexpr off_t kShareLockByte = INT64_MAX;

enum class ShareLock { kNone, kShared, kExclusive };

ShareLock ShareLockFor(const SharedOpenRequest& request) {
  const bool others_read = (request.share_mode & FILE_SHARE_READ) != 0;
  const bool others_write = (request.share_mode & FILE_SHARE_WRITE) != 0;
  if (request.write) return others_read && others_write ? ShareLock::kNone : ShareLock::kExclusive;
  if (request.read) return others_write ? ShareLock::kNone : ShareLock::kShared;
  return ShareLock::kNone;
}

bool TakeShareLock(int fd, ShareLock lock) {
  if (lock == ShareLock::kNone) return true;
  struct flock range {};
  range.l_type = lock == ShareLock::kExclusive ? F_WRLCK : F_RDLCK;
  range.l_whence = SEEK_SET;
  range.l_start = kShareLockByte;
  range.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &range) == 0;
}

int AccessFlags(const SharedOpenRequest& request) {
  int flags = request.write ? (request.read ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (request.append) flags |= O_APPEND;
  // Opening a pipe for reading would wait for a writer; the flag is cleared after the open.
  return flags | O_CLOEXEC | O_NONBLOCK;
}

// Opens an existing file first, so that the result tells whether it existed.
int OpenFile(const std::string& path, const SharedOpenRequest& request, bool& existed) {
  const int flags = AccessFlags(request);
  for (;;) {
    if (!(request.create && request.fail_if_exists)) {
      const int fd = open(path.c_str(), flags);
      if (fd >= 0 || errno != ENOENT || !request.create) {
        existed = fd >= 0;
        return fd;
      }
    }
    const int fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    // Someone made the file between the two opens: open it as an existing one.
    if (fd < 0 && errno == EEXIST && !request.fail_if_exists) continue;
    existed = fd < 0 && errno == EEXIST;
    return fd;
  }
}

SharedOpenResult Fail(DWORD error, int error_number) {
  SetLastError(error);
  errno = error_number;
  return {};
}

SharedOpenResult FailFromErrno() {
  const int error_number = errno;
  return Fail(Win32ErrorFromErrno(error_number), error_number);
}

// A missing name: GetFileAttributesW tells a missing file from a missing folder.
SharedOpenResult FailMissing(const std::string& path) {
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) SetLastError(ERROR_FILE_NOT_FOUND);
  errno = ENOENT;
  return {};
}

}  // namespace

SharedOpenResult OpenShared(const std::string& path, const SharedOpenRequest& request) {
  SharedOpenResult result;
  if (request.folders) {
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      result.fd = kernel::UniqueFd(folder);
      result.existed = true;
      SetLastError(ERROR_SUCCESS);
      return result;
    }
  }
  const int fd = OpenFile(path, request, result.existed);
  if (fd < 0) {
    if (errno == ENOENT) return FailMissing(path);
    if (errno == EEXIST) return Fail(ERROR_FILE_EXISTS, EEXIST);
    return FailFromErrno();
  }
  result.fd = kernel::UniqueFd(fd);
  struct stat info {};
  if (fstat(fd, &info) != 0) return FailFromErrno();
  if (S_ISDIR(info.st_mode)) return Fail(ERROR_ACCESS_DENIED, EACCES);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (!TakeShareLock(fd, ShareLockFor(request))) return Fail(ERROR_SHARING_VIOLATION, EACCES);
  if (request.truncate && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) return FailFromErrno();
  SetLastError(ERROR_SUCCESS);
  return result;
}

bool KeepWritersOut(int fd) {
  if (TakeShareLock(fd, ShareLock::kShared)) return true;
  // Where the file system keeps no locks, no open of the suite can hold one either.
  return errno != EAGAIN && errno != EACCES;
}

}  // namespace kp
