// SPDX-License-Identifier: GPL-3.0-or-later
// Streams over files (SHCreateStreamOnFileEx), on the file handles of platform/win.
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/com/malloc.h"
#include "platform/com/src/stream_base.h"
#include "platform/com/stream.h"
#include "platform/win/file_handles.h"
#include "platform/win/file_ops.h"
#include "platform/win/sync.h"

namespace {

constexpr DWORD kAccessBits = STGM_WRITE | STGM_READWRITE;
// The mask takes in the whole sharing field, because its values are numbers and not separate
// flags: deny-read (0x30) contains the bits of exclusive (0x10) and deny-write (0x20).
constexpr DWORD kShareBits = 0x70;
constexpr DWORD kUnsupportedModes = STGM_TRANSACTED | STGM_CONVERT | STGM_DELETEONRELEASE;

// Call this straight after the failure, since a later API call can replace the last error. A zero
// error becomes ERROR_GEN_FAILURE because HRESULT_FROM_WIN32(0) is S_OK, which would report
// success.
HRESULT LastErrorResult() {
  const DWORD error = GetLastError();
  if (error == ERROR_DISK_FULL) return STG_E_MEDIUMFULL;
  return HRESULT_FROM_WIN32(error ? error : ERROR_GEN_FAILURE);
}

// Owns the handle from construction to destruction and keeps no position of its own: reads, writes
// and seeks all go through the handle's file pointer.
class FileStream final : public kp::com::StreamBase {
 public:
  FileStream(HANDLE file, std::wstring name, DWORD mode) : file_(file), name_(std::move(name)), mode_(mode) {}

  HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override {
    if (dwOrigin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
    LARGE_INTEGER position{};
    // The stream origins have the values of the file move methods.
    if (!SetFilePointerEx(file_, dlibMove, &position, dwOrigin)) {
      return GetLastError() == ERROR_NEGATIVE_SEEK ? STG_E_INVALIDFUNCTION : LastErrorResult();
    }
    if (plibNewPosition) plibNewPosition->QuadPart = static_cast<ULONGLONG>(position.QuadPart);
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER libNewSize) override {
    LARGE_INTEGER position{};
    LARGE_INTEGER size{};
    size.QuadPart = static_cast<LONGLONG>(libNewSize.QuadPart);
    // Sizes from 2^63 up turn negative as a signed file offset and are refused before the pointer
    // moves.
    if (size.QuadPart < 0) return STG_E_INVALIDFUNCTION;
    if (!SetFilePointerEx(file_, LARGE_INTEGER{}, &position, FILE_CURRENT)) return LastErrorResult();
    // SetEndOfFile cuts or extends the file at the current pointer, so the pointer visits the new
    // size first. The old position is put back afterwards, even if it then lies past the new end.
    const bool cut = SetFilePointerEx(file_, size, nullptr, FILE_BEGIN) && SetEndOfFile(file_);
    // Taken before the pointer is restored, as that call could overwrite the last error.
    const HRESULT result = cut ? S_OK : LastErrorResult();
    SetFilePointerEx(file_, position, nullptr, FILE_BEGIN);
    return result;
  }

  // A file stream has one position per open: it cannot be cloned.
  HRESULT Clone(IStream** ppstm) override {
    if (ppstm) *ppstm = nullptr;
    return E_NOTIMPL;
  }

 protected:
  ~FileStream() override { CloseHandle(file_); }

  HRESULT ReadBytes(void* buffer, ULONG count, ULONG& moved) override {
    DWORD done = 0;
    const BOOL ok = ReadFile(file_, buffer, count, &done, nullptr);
    moved = done;
    return ok ? S_OK : LastErrorResult();
  }

  HRESULT WriteBytes(const void* buffer, ULONG count, ULONG& moved) override {
    DWORD done = 0;
    const BOOL ok = WriteFile(file_, buffer, count, &done, nullptr);
    moved = done;
    return ok ? S_OK : LastErrorResult();
  }

  HRESULT Describe(STATSTG& stat, bool with_name) override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_, &size)) return LastErrorResult();
    stat.cbSize.QuadPart = static_cast<ULONGLONG>(size.QuadPart);
    stat.grfMode = mode_;
    WIN32_FILE_ATTRIBUTE_DATA times{};
    // The times are looked up by name, not through the handle. A failed lookup is no error: the
    // time fields keep the values they came in with.
    if (GetFileAttributesExW(name_.c_str(), GetFileExInfoStandard, &times)) {
      stat.mtime = times.ftLastWriteTime;
      stat.ctime = times.ftCreationTime;
      stat.atime = times.ftLastAccessTime;
    }
    if (!with_name) return S_OK;
    // The count includes the terminator. The receiver of the STATSTG frees the block with
    // CoTaskMemFree, hence the task allocator.
    const size_t bytes = (name_.size() + 1) * sizeof(wchar_t);
    stat.pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!stat.pwcsName) return STG_E_INSUFFICIENTMEMORY;
    std::memcpy(stat.pwcsName, name_.c_str(), bytes);
    return S_OK;
  }

 private:
  const HANDLE file_;
  const std::wstring name_;
  const DWORD mode_;
};

DWORD AccessFor(DWORD mode) {
  switch (mode & kAccessBits) {
    case STGM_WRITE:
      return GENERIC_WRITE;
    case STGM_READWRITE:
      return GENERIC_READ | GENERIC_WRITE;
    default:
      return GENERIC_READ;
  }
}

DWORD ShareFor(DWORD mode) {
  switch (mode & kShareBits) {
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

DWORD DispositionFor(DWORD mode, BOOL create) {
  // STGM_CREATE wins over the create argument and replaces an existing file; create alone fails if
  // the file exists.
  if (mode & STGM_CREATE) return CREATE_ALWAYS;
  return create ? CREATE_NEW : OPEN_EXISTING;
}

}  // namespace

HRESULT SHCreateStreamOnFileEx(LPCWSTR file, DWORD mode, DWORD /*attributes*/, BOOL create,
                               IStream* /*template_stream*/, IStream** stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  // Write and read-write exclude each other. AccessFor would take a mode with both bits set for
  // read-only, so it is refused here.
  if (!file || (mode & kUnsupportedModes) || (mode & kAccessBits) == kAccessBits) return E_INVALIDARG;
  try {
    // Copied before the file is opened: if the copy throws, there is no handle to leak.
    std::wstring name(file);
    HANDLE handle = CreateFileW(file, AccessFor(mode), ShareFor(mode), nullptr, DispositionFor(mode, create),
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastErrorResult();
    *stream = new (std::nothrow) FileStream(handle, std::move(name), mode);
    if (*stream) return S_OK;
    // No stream took ownership of the handle, so it is closed here.
    CloseHandle(handle);
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}
