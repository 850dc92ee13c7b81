// SPDX-License-Identifier: GPL-3.0-or-later
// Folder creation, deletion, moves, copies, times and temporary names of files. Wide paths
// become UTF-8 here; the attribute and search rules are those of files.cpp, reached through
// its calls.
#include "platform/win/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/format.h"
#include "platform/win/src/file_marks.h"
#include "platform/win/src/file_object.h"
#include "platform/win/text.h"

namespace {

// FALSE is 0, so functions here that answer a UINT or DWORD also return this result as their
// "failed" value.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Must run before any other call that can change errno. In a return statement it runs before the
// destructors of locals, so their cleanup cannot disturb the error.
BOOL FailFromErrno() {
  kp::SetLastErrorFromErrno();
  return FALSE;
}

}  // namespace

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
  if (!lpPathName) return Fail(ERROR_INVALID_PARAMETER);
  if (!*lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
  // The conversion to UTF-8 allocates and may throw; an exception is turned into an error code
  // here so that none reaches a caller of the Windows-style function.
  try {
    if (mkdir(kp::WideToUtf8(lpPathName).c_str(), 0777) == 0) return TRUE;
    // The folder itself is what is missing, so a missing name is a missing parent.
    if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
    return FailFromErrno();
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
  if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD attributes = GetFileAttributesW(lpFileName);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
  // unlink looks at the folder's permissions, not the file's, so it would delete a read-only file;
  // the refusal has to come from here. A link that leads to a folder has the directory bit too and
  // is left to RemoveDirectoryW.
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return Fail(ERROR_ACCESS_DENIED);
  try {
    if (unlink(kp::WideToUtf8(lpFileName).c_str()) == 0) return TRUE;
    return FailFromErrno();
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
  if (!lpPathName) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD attributes = GetFileAttributesW(lpPathName);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Fail(ERROR_DIRECTORY);
  try {
    const std::string path = kp::WideToUtf8(lpPathName);
    struct stat link {};
    // The attributes describe what a link leads to, so a link to a folder gets this far. rmdir
    // refuses links; unlink removes the link and leaves the folder behind it alone.
    const bool isLink = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if ((isLink ? unlink(path.c_str()) : rmdir(path.c_str())) == 0) return TRUE;
    // POSIX lets rmdir report a folder with entries by either code.
    if (errno == ENOTEMPTY || errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
    return FailFromErrno();
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

namespace {

// Counts the terminating null: a name of 259 characters passes the checks below, one of 260 is
// refused.
constexpr size_t kMaxPath = 260;

using kp::kernel::UniqueFd;

// INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing target would look
// like a read-only folder and block every move or copy to a new name.
bool IsReadOnlyOrFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
}

// The folder part of a path ("." for a bare name), for files made beside it.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// True once the end of the source is reached; on false errno still holds the cause for the caller.
bool CopyBytes(int from, int to) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0;
    // A write may take fewer bytes than offered: after 40000 of 65536, the next round offers the
    // remaining 25536 from offset 40000.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(to, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return false;
      done += put;
    }
  }
}

// A hidden temporary file beside the target that receives the copy; removed unless kept.
class CopyTarget {
 public:
  // Lies in the target's own folder so that the final rename stays within one file system.
  // mkostemp writes the chosen name over the X's in path_; if it fails, the path is cleared and
  // the destructor has nothing to remove.
  explicit CopyTarget(const std::string& target) : path_(FolderOf(target) + "/.kelvo-copy-XXXXXX") {
    fd_ = UniqueFd(mkostemp(path_.data(), O_CLOEXEC));
    if (!fd_.valid()) path_.clear();
  }
  CopyTarget(const CopyTarget&) = delete;
  CopyTarget& operator=(const CopyTarget&) = delete;
  // The unlink may change errno, so a failure has to be recorded before the object goes out of
  // scope.
  ~CopyTarget() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  // Called once the rename has taken the temporary name away; from then on the destructor must not
  // unlink that name.
  void Keep() { path_.clear(); }

 private:
  std::string path_;
  UniqueFd fd_;
};

// Fills the temporary copy: bytes, permissions, access and last-write times.
bool FillCopy(int source, const struct stat& info, int copy) {
  if (!CopyBytes(source, copy)) return false;
  const timespec times[2] = {info.st_atim, info.st_mtim};
  // mkostemp creates the file with mode 0600, so the source's permission bits are set explicitly.
  // The times come after the bytes, because each write would move the last-write time again.
  return fchmod(copy, info.st_mode & 07777) == 0 && futimens(copy, times) == 0;
}

// The target name is touched only by the final rename, so a copy that fails midway leaves an
// existing target as it was.
BOOL CopyRegularFile(const std::string& from, const std::string& to, bool replace) {
  // Non-blocking, so that a pipe is refused below instead of waiting for a writer.
  const UniqueFd source(open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  // Read from the open descriptor, so the type, mode and times belong to the very file whose bytes
  // are copied, even if the name is given to another file meanwhile.
  if (!source.valid() || fstat(source.get(), &info) != 0) return FailFromErrno();
  if (!S_ISREG(info.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  CopyTarget copy(to);
  if (copy.fd() < 0) return FailFromErrno();
  if (!FillCopy(source.get(), info, copy.fd())) return FailFromErrno();
  // RENAME_NOREPLACE makes the kernel check for an existing target and rename in one step, so a
  // file that appears during the copy is not overwritten.
  const int moved = replace ? rename(copy.path().c_str(), to.c_str())
                            : renameat2(AT_FDCWD, copy.path().c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (moved != 0) return errno == EEXIST ? Fail(ERROR_FILE_EXISTS) : FailFromErrno();
  copy.Keep();
  return TRUE;
}

// A move to another file system: a copy, then the source goes (or the copy, when the source
// cannot be deleted).
BOOL MoveByCopy(const std::string& from, const std::string& to, bool replace) {
  if (!CopyRegularFile(from, to, replace)) return FALSE;
  if (unlink(from.c_str()) == 0) return TRUE;
  // The unlink of the copy can overwrite errno; the caller should learn why the source could not
  // be deleted.
  const int error = errno;
  unlink(to.c_str());
  errno = error;
  return FailFromErrno();
}

// A FILETIME that asks for no change: none, 0 or all ones.
timespec TimeToSet(const FILETIME* time) {
  // With UTIME_OMIT in the nanoseconds futimens leaves that time alone and ignores the seconds.
  if (!time || kp::FileTimeTicks(*time) == 0 || kp::FileTimeTicks(*time) == ~uint64_t{0}) return {0, UTIME_OMIT};
  return kp::UnixFromFileTime(*time);
}

FILETIME FileTimeOf(const statx_timestamp& time) {
  return kp::FileTimeFromUnix(timespec{time.tv_sec, static_cast<long>(time.tv_nsec)});
}

std::wstring TempFolder() {
  // An empty TMPDIR counts as unset. The result ends in one added '/' if it had none: "/var/tmp"
  // becomes "/var/tmp/".
  const char* folder = std::getenv("TMPDIR");
  std::wstring path = kp::Utf8ToWide(folder && *folder ? folder : "/tmp");
  if (path.back() != L'/') path += L'/';
  return path;
}

// Folder "/tmp", prefix "report" and number 0x2B give "/tmp/rep002B.tmp": three characters of the
// prefix at most, then four hexadecimal digits. An empty folder gets no '/', which would turn the
// name into one in the root.
std::wstring TempName(std::wstring folder, LPCWSTR prefix, UINT number) {
  if (!folder.empty() && folder.back() != L'/') folder += L'/';
  folder += std::wstring(prefix ? prefix : L"").substr(0, 3);
  wchar_t digits[16] = {};
  _snwprintf(digits, 15, L"%04X.tmp", number & 0xFFFF);
  return folder + digits;
}

// Tries the numbers after a starting point until a new file can be created.
UINT CreateTempFile(const std::wstring& folder, LPCWSTR prefix, std::wstring& name) {
  const UINT start = GetTickCount() & 0xFFFF;
  for (UINT step = 0; step < 0x10000; ++step) {
    // Wraps within 16 bits: a start of 0xFFFE tries FFFE, FFFF, skips 0 and goes on with 1. Number
    // 0 is left out because a result of 0 means failure.
    const UINT number = (start + step) & 0xFFFF;
    if (number == 0) continue;
    name = TempName(folder, prefix, number);
    if (name.size() >= kMaxPath) return Fail(ERROR_FILENAME_EXCED_RANGE);
    // O_EXCL makes the test for an existing file and the creation one step, so two callers cannot
    // both get the same name. The empty file stays behind to hold it.
    const int fd = open(kp::WideToUtf8(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return number;
    }
    // Only a taken name is worth another number; other errors would most likely repeat for each of
    // them.
    if (errno != EEXIST) return errno == ENOENT || errno == ENOTDIR ? Fail(ERROR_PATH_NOT_FOUND) : FailFromErrno();
  }
  return Fail(ERROR_FILE_EXISTS);
}

// A file's read-only bit is its write permission; its hidden and system bits are marks,
// kept where the file system allows (the file keeps its attributes either way). The marks are
// written while the file is still writable, since writing them needs write permission.
BOOL SetFileModeAndMarks(const std::string& path, DWORD attributes) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return FailFromErrno();
  const bool read_only = attributes & FILE_ATTRIBUTE_READONLY;
  const DWORD marks = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  if (read_only) kp::WriteFileMarks(path, marks);
  // Setting read-only clears the write bit of owner, group and others; clearing it gives back the
  // owner's alone. Mode 0664 becomes 0444 and then 0644, not 0664.
  const mode_t mode = read_only ? (info.st_mode & ~0222) : (info.st_mode | S_IWUSR);
  if (chmod(path.c_str(), mode & 07777) != 0) return FailFromErrno();
  if (!read_only) kp::WriteFileMarks(path, marks);
  return TRUE;
}

}  // namespace

BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD source_attributes = GetFileAttributesW(lpExistingFileName);
  if (source_attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
  const bool replace = dwFlags & MOVEFILE_REPLACE_EXISTING;
  // rename would replace a read-only file without complaint, since it needs write permission on
  // the folder only.
  if (replace && IsReadOnlyOrFolder(GetFileAttributesW(lpNewFileName))) return Fail(ERROR_ACCESS_DENIED);
  try {
    const std::string from = kp::WideToUtf8(lpExistingFileName);
    const std::string to = kp::WideToUtf8(lpNewFileName);
    const int moved = replace ? rename(from.c_str(), to.c_str())
                              : renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (moved == 0) return TRUE;
    // errno still belongs to the failed rename here. EXDEV means the two names are on different
    // file systems; folders are not copied, so for them the move fails with that error.
    const bool by_copy = errno == EXDEV && (dwFlags & MOVEFILE_COPY_ALLOWED) &&
                         !(source_attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (by_copy) {
      if (MoveByCopy(from, to, replace)) return TRUE;
      // A move reports an existing target as the rename would.
      return GetLastError() == ERROR_FILE_EXISTS ? Fail(ERROR_ALREADY_EXISTS) : FALSE;
    }
    // The source was found above, so a missing name at this point usually means the target's
    // folder.
    if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
    return FailFromErrno();
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

// Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail.
BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  if (GetFileAttributesW(lpExistingFileName) == INVALID_FILE_ATTRIBUTES) return FALSE;
  const DWORD target_attributes = GetFileAttributesW(lpNewFileName);
  // Refuses before any byte is copied; a target created after this check is still caught by the
  // rename in CopyRegularFile.
  if (bFailIfExists && target_attributes != INVALID_FILE_ATTRIBUTES) return Fail(ERROR_FILE_EXISTS);
  if (IsReadOnlyOrFolder(target_attributes)) return Fail(ERROR_ACCESS_DENIED);
  try {
    return CopyRegularFile(kp::WideToUtf8(lpExistingFileName), kp::WideToUtf8(lpNewFileName), !bFailIfExists);
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

BOOL GetFileTime(HANDLE hFile, FILETIME* lpCreationTime, FILETIME* lpLastAccessTime, FILETIME* lpLastWriteTime) {
  const auto file = kp::kernel::LookupFile(hFile);
  if (!file) return FALSE;
  struct statx info {};
  // The empty name with AT_EMPTY_PATH asks about the descriptor itself, so this works after the
  // file was renamed or deleted.
  if (statx(file->fd(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return FailFromErrno();
  const FILETIME last_write = FileTimeOf(info.stx_mtime);
  // The mask tells whether the file system supplied a creation time; if not, the last-write time
  // stands in.
  if (lpCreationTime) *lpCreationTime = (info.stx_mask & STATX_BTIME) ? FileTimeOf(info.stx_btime) : last_write;
  if (lpLastAccessTime) *lpLastAccessTime = FileTimeOf(info.stx_atime);
  if (lpLastWriteTime) *lpLastWriteTime = last_write;
  return TRUE;
}

// The creation time is accepted and ignored, as futimens can set only the access and last-write
// times.
BOOL SetFileTime(HANDLE hFile, const FILETIME* /*lpCreationTime*/, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime) {
  const auto file = kp::kernel::LookupFile(hFile);
  if (!file) return FALSE;
  // futimens does not care whether the descriptor was opened for writing, so the handle's right is
  // checked here.
  if (!file->writable()) return Fail(ERROR_ACCESS_DENIED);
  const timespec times[2] = {TimeToSet(lpLastAccessTime), TimeToSet(lpLastWriteTime)};
  if (futimens(file->fd(), times) != 0) return FailFromErrno();
  return TRUE;
}

DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  try {
    const std::wstring folder = TempFolder();
    // Too small a buffer answers the size needed with the null, success the length without it. For
    // "/tmp/" a buffer of 5 gets 6 and stays untouched, a buffer of 6 is filled and gets 5.
    if (!lpBuffer || folder.size() >= nBufferLength) return static_cast<DWORD>(folder.size() + 1);
    folder.copy(lpBuffer, folder.size());
    lpBuffer[folder.size()] = L'\0';
    return static_cast<DWORD>(folder.size());
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) return Fail(ERROR_INVALID_PARAMETER);
  try {
    std::wstring name;
    UINT number = uUnique & 0xFFFF;
    // Only 0 asks for a search and creates a file. Another value just forms the name from its low
    // 16 bits, without looking at the folder or the disk: 0x12345 gives "2345".
    if (uUnique == 0) {
      const DWORD attributes = GetFileAttributesW(lpPathName);
      if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Fail(ERROR_PATH_NOT_FOUND);
      number = CreateTempFile(lpPathName, lpPrefixString, name);
      if (number == 0) return 0;
    } else {
      name = TempName(lpPathName, lpPrefixString, number);
      if (name.size() >= kMaxPath) return Fail(ERROR_FILENAME_EXCED_RANGE);
    }
    // No buffer length is passed in, so the caller must provide kMaxPath characters; the length
    // checks keep the name and its null within that.
    name.copy(lpTempFileName, name.size());
    lpTempFileName[name.size()] = L'\0';
    return number;
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD attributes = GetFileAttributesW(lpFileName);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
  try {
    const std::string path = kp::WideToUtf8(lpFileName);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A folder's read-only bit is kept as a mark, not as a permission. Bits outside the marks
      // are dropped, so FILE_ATTRIBUTE_NORMAL alone removes them all. Unlike for files, a failure
      // is reported.
      const int error = kp::WriteFileMarks(path, dwFileAttributes);
      return error == 0 ? TRUE : Fail(kp::Win32ErrorFromErrno(error));
    }
    return SetFileModeAndMarks(path, dwFileAttributes);
  } catch (...) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}
