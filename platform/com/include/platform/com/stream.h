// SPDX-License-Identifier: GPL-3.0-or-later
// The OLE stream interfaces (ISequentialStream, IStream) with the Windows slot order, and the
// memory and file streams that create them. Streams are used by one thread at a time; their
// reference counts may be moved from any thread.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

inline constexpr IID IID_ISequentialStream = {0x0c733a30, 0x2a1c, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
inline constexpr IID IID_IStream = {0x0000000c, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Origins of IStream::Seek.
constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

// Storage element types and Stat flags.
constexpr DWORD STGTY_STORAGE = 1;
constexpr DWORD STGTY_STREAM = 2;
constexpr DWORD STATFLAG_DEFAULT = 0;
constexpr DWORD STATFLAG_NONAME = 1;

// Storage modes: access, sharing and creation.
constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_FAILIFTHERE = 0x00000000;
constexpr DWORD STGM_CREATE = 0x00001000;
constexpr DWORD STGM_CONVERT = 0x00020000;
constexpr DWORD STGM_DIRECT = 0x00000000;
constexpr DWORD STGM_TRANSACTED = 0x00010000;
constexpr DWORD STGM_DELETEONRELEASE = 0x04000000;

struct STATSTG {
  LPOLESTR pwcsName;  // CoTaskMemAlloc'd name, or null (always null with STATFLAG_NONAME)
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};
static_assert(sizeof(STATSTG) == 80 && offsetof(STATSTG, cbSize) == 16 && offsetof(STATSTG, clsid) == 56);

struct ISequentialStream : IUnknown {
  // S_OK when the whole count was read, S_FALSE when the end of the stream came first.
  virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
  virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;

 protected:
  ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
  virtual HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER libNewSize) = 0;
  virtual HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) = 0;
  virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
  virtual HRESULT Clone(IStream** ppstm) = 0;

 protected:
  ~IStream() = default;
};

using LPSTREAM = IStream*;

// A stream over a copy of `size` bytes (none for a null `init`), positioned at 0, with one
// reference; null when memory is short. Seeks before the start fail with
// STG_E_INVALIDFUNCTION; seeks past the end are allowed, and a write there fills the gap
// with zeros. A stream holds at most 0xFFFFFFFF bytes: a write or SetSize beyond answers
// STG_E_MEDIUMFULL. Clone copies the bytes and the position. Region locks are not supported.
extern "C" KPLATFORM_API IStream* SHCreateMemStream(const BYTE* init, UINT size);

// A stream over a file, opened or created by the mode and `create` as on Windows: STGM_CREATE
// replaces or creates the file; otherwise `create` asks for a new file (failing when it
// exists) and its absence opens an existing one. The STGM access and share bits become the
// CreateFileW access and share modes (STGM_SHARE_EXCLUSIVE denies everyone). Transacted,
// converting and delete-on-release modes answer E_INVALIDARG; the attributes and template are
// ignored. Failures answer HRESULT_FROM_WIN32 of the open's error with *stream null.
extern "C" KPLATFORM_API HRESULT SHCreateStreamOnFileEx(LPCWSTR file, DWORD mode, DWORD attributes, BOOL create,
                                                        IStream* template_stream, IStream** stream);
