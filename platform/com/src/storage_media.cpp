// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/src/storage_media.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/win/errors.h"
#include "platform/win/file_handles.h"
#include "platform/win/src/shared_open.h"

namespace kp::com::cfb {
namespace {

// Adapts two kinds of storage, a POSIX file descriptor and an ILockBytes object, to the one Medium
// interface that takes reads and writes at absolute offsets. Both adapters loop until the full
// count has moved, so callers see a short read only where the data ends and never see a short
// write reported as success. OpenFileMedium translates the open flags into a shared-open request
// and turns a failure into a storage result, while LockBytesMedium just wraps the object it is
// given. Neither adapter keeps a position, so every call carries its own offset.
ULARGE_INTEGER Offset(uint64_t value) {
  ULARGE_INTEGER offset{};
  offset.QuadPart = value;
  return offset;
}

class FileMedium final : public Medium {
 public:
  FileMedium(kernel::UniqueFd fd, std::string remove_path) : fd_(std::move(fd)), remove_path_(std::move(remove_path)) {}
  ~FileMedium() override {
    // Runs before fd_ is destroyed, so the name goes while the descriptor is still open; POSIX
    // frees the data once the last descriptor closes.
    if (!remove_path_.empty()) unlink(remove_path_.c_str());
  }

  // Reading past the end is no error: 512 bytes asked at offset 1000 of a 1200-byte file give S_OK
  // with got = 200, so callers must check got.
  HRESULT ReadAt(uint64_t offset, void* buffer, size_t count, size_t& got) override {
    got = 0;
    while (got < count) {
      const ssize_t n = pread(fd_.get(), static_cast<char*>(buffer) + got, count - got, static_cast<off_t>(offset + got));
      // A signal may interrupt the call before any byte moves; the same range is tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return STG_E_READFAULT;
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return S_OK;
  }

  HRESULT WriteAt(uint64_t offset, const void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      const ssize_t n =
          pwrite(fd_.get(), static_cast<const char*>(buffer) + done, count - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      // A full disk or a file over the size limit is reported apart from other write failures.
      if (n <= 0) return errno == ENOSPC || errno == EFBIG ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
      done += static_cast<size_t>(n);
    }
    return S_OK;
  }

  HRESULT Size(uint64_t& size) override {
    struct stat info {};
    if (fstat(fd_.get(), &info) != 0) return STG_E_READFAULT;
    size = static_cast<uint64_t>(info.st_size);
    return S_OK;
  }

  HRESULT Resize(uint64_t size) override {
    return ftruncate(fd_.get(), static_cast<off_t>(size)) == 0 ? S_OK
           : errno == ENOSPC || errno == EFBIG                  ? STG_E_MEDIUMFULL
                                                                : STG_E_WRITEFAULT;
  }

  HRESULT Sync() override { return fdatasync(fd_.get()) == 0 ? S_OK : STG_E_WRITEFAULT; }

 private:
  kernel::UniqueFd fd_;
  // Empty when the file is to stay after the medium is gone.
  const std::string remove_path_;
};

class LockBytesOver final : public Medium {
 public:
  explicit LockBytesOver(ILockBytes* bytes) : bytes_(bytes) { bytes_->AddRef(); }
  ~LockBytesOver() override { bytes_->Release(); }

  HRESULT ReadAt(uint64_t offset, void* buffer, size_t count, size_t& got) override {
    got = 0;
    while (got < count) {
      // ILockBytes counts in 32-bit ULONGs, so a larger size_t count is split: 2.5 GiB goes out as
      // 1 GiB, 1 GiB and 0.5 GiB.
      const auto want = static_cast<ULONG>(std::min<size_t>(count - got, 1u << 30));
      ULONG moved = 0;
      const HRESULT result = bytes_->ReadAt(Offset(offset + got), static_cast<char*>(buffer) + got, want, &moved);
      if (FAILED(result)) return result;
      got += moved;
      // A short answer is taken as the end of the data, and the partial count returns with S_OK.
      if (moved < want) break;
    }
    return S_OK;
  }

  HRESULT WriteAt(uint64_t offset, const void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      const auto want = static_cast<ULONG>(std::min<size_t>(count - done, 1u << 30));
      ULONG moved = 0;
      const HRESULT result =
          bytes_->WriteAt(Offset(offset + done), static_cast<const char*>(buffer) + done, want, &moved);
      if (FAILED(result)) return result;
      // Success without progress would otherwise keep this loop running forever.
      if (moved == 0) return STG_E_WRITEFAULT;
      done += moved;
    }
    return S_OK;
  }

  HRESULT Size(uint64_t& size) override {
    STATSTG stat{};
    // STATFLAG_NONAME asks for no name, so there is no string to free here.
    const HRESULT result = bytes_->Stat(&stat, STATFLAG_NONAME);
    size = stat.cbSize.QuadPart;
    return result;
  }

  HRESULT Resize(uint64_t size) override { return bytes_->SetSize(Offset(size)); }
  HRESULT Sync() override { return bytes_->Flush(); }

 private:
  ILockBytes* const bytes_;
};

HRESULT ResultOfOpenError() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
      return STG_E_FILENOTFOUND;
    case ERROR_PATH_NOT_FOUND:
      return STG_E_PATHNOTFOUND;
    case ERROR_ACCESS_DENIED:
      return STG_E_ACCESSDENIED;
    case ERROR_SHARING_VIOLATION:
      return STG_E_SHAREVIOLATION;
    case ERROR_FILE_EXISTS:
      return STG_E_FILEALREADYEXISTS;
    default:
      return STG_E_ACCESSDENIED;
  }
}

// Turns what is denied into what is still allowed: denying writes leaves others FILE_SHARE_READ.
// The switch compares the whole value, so other STGM bits must be masked off first; 0 lands in the
// default and shares both ways.
DWORD FileShareFor(DWORD share) {
  switch (share) {
    case STGM_SHARE_EXCLUSIVE:
      return 0;
    case STGM_SHARE_DENY_WRITE:
      return FILE_SHARE_READ;
    case STGM_SHARE_DENY_READ:
      return FILE_SHARE_WRITE;
    default:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
}

}  // namespace

HRESULT OpenFileMedium(const FileOpen& open, std::unique_ptr<Medium>& medium) {
  SharedOpenRequest request;
  request.read = true;
  request.write = open.write;
  request.create = open.create;
  // Creating without replace refuses an existing file, so the truncation asked for below can empty
  // one only when replace is set.
  request.fail_if_exists = open.create && !open.replace;
  request.truncate = open.create;
  request.share_mode = FileShareFor(open.share);
  auto opened = OpenShared(open.path, request);
  // The last error is read straight after the failed open, before another call can change it;
  // medium is left untouched.
  if (!opened.fd.valid()) return ResultOfOpenError();
  medium = std::make_unique<FileMedium>(std::move(opened.fd), open.delete_on_release ? open.path : std::string());
  return S_OK;
}

std::unique_ptr<Medium> LockBytesMedium(ILockBytes* bytes) { return std::make_unique<LockBytesOver>(bytes); }

}  // namespace kp::com::cfb
