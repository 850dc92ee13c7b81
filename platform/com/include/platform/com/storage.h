// SPDX-License-Identifier: GPL-3.0-or-later
// Structured storage: compound files (version 3, 512-byte sectors) of nested storages and
// streams, kept in a file or in an ILockBytes, with the Windows interfaces and slot orders.
//
// Writes go straight into the file: stream bytes land in their sectors as they are written,
// and the allocation tables, the directory and the header are written on Commit and when the
// last object of the file is released. Transacted modes are accepted and behave as direct
// ones (their Revert answers STG_E_UNIMPLEMENTEDFUNCTION). Element names are compared as the
// format orders them: shorter names first, then by upper-cased UTF-16 units; enumeration
// follows that order. Opening a file takes the suite's share locks (share_open of
// platform/win): a writing open keeps every other open of the file out, a read-only open
// that denies writers keeps writing opens out.
// Objects of one file may be used from several threads; each call holds the file's lock.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/stream.h"
#include "platform/com/unknown.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

inline constexpr IID IID_ILockBytes = {0x0000000a, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IStorage = {0x0000000b, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IEnumSTATSTG = {0x0000000d, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Commit flags (all are accepted; nothing is ever pending in another open).
constexpr DWORD STGC_DEFAULT = 0;
constexpr DWORD STGC_OVERWRITE = 1;
constexpr DWORD STGC_ONLYIFCURRENT = 2;

// A null-terminated list of element names.
using SNB = LPOLESTR*;

struct IEnumSTATSTG : IUnknown {
  // Each record's name is CoTaskMemAlloc'd; S_FALSE when fewer than `celt` were left.
  virtual HRESULT Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) = 0;
  virtual HRESULT Skip(ULONG celt) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumSTATSTG** ppenum) = 0;

 protected:
  ~IEnumSTATSTG() = default;
};

struct IStorage : IUnknown {
  virtual HRESULT CreateStream(LPCWSTR pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                               IStream** ppstm) = 0;
  virtual HRESULT OpenStream(LPCWSTR pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2, IStream** ppstm) = 0;
  virtual HRESULT CreateStorage(LPCWSTR pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                                IStorage** ppstg) = 0;
  virtual HRESULT OpenStorage(LPCWSTR pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                              DWORD reserved, IStorage** ppstg) = 0;
  // Copies every element (except the excluded names, and streams or storages when their IID
  // is excluded), the class and the state bits into `pstgDest`, through its interface.
  virtual HRESULT CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* pstgDest) = 0;
  virtual HRESULT MoveElementTo(LPCWSTR pwcsName, IStorage* pstgDest, LPCWSTR pwcsNewName, DWORD grfFlags) = 0;
  virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** ppenum) = 0;
  virtual HRESULT DestroyElement(LPCWSTR pwcsName) = 0;
  virtual HRESULT RenameElement(LPCWSTR pwcsOldName, LPCWSTR pwcsNewName) = 0;
  virtual HRESULT SetElementTimes(LPCWSTR pwcsName, const FILETIME* pctime, const FILETIME* patime,
                                  const FILETIME* pmtime) = 0;
  virtual HRESULT SetClass(REFCLSID clsid) = 0;
  virtual HRESULT SetStateBits(DWORD grfStateBits, DWORD grfMask) = 0;
  virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;

 protected:
  ~IStorage() = default;
};

using LPSTORAGE = IStorage*;

struct ILockBytes : IUnknown {
  virtual HRESULT ReadAt(ULARGE_INTEGER ulOffset, void* pv, ULONG cb, ULONG* pcbRead) = 0;
  virtual HRESULT WriteAt(ULARGE_INTEGER ulOffset, const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
  virtual HRESULT Flush() = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER cb) = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;

 protected:
  ~ILockBytes() = default;
};

// Creates a compound file. STGM_CREATE replaces an existing file; without it an existing file
// answers STG_E_FILEALREADYEXISTS. A null name makes a temporary file in $TMPDIR that is
// removed on release; STGM_DELETEONRELEASE removes a named one too.
extern "C" KPLATFORM_API HRESULT StgCreateDocfile(LPCWSTR pwcsName, DWORD grfMode, DWORD reserved,
                                                  IStorage** ppstgOpen);
// Opens a compound file: STG_E_FILENOTFOUND when it is missing, STG_E_FILEALREADYEXISTS when
// it is not a compound file, STG_E_SHAREVIOLATION when another open keeps it, STG_E_INVALIDHEADER
// or STG_E_DOCFILECORRUPT for a damaged one. Exclusion lists are not supported (E_INVALIDARG).
extern "C" KPLATFORM_API HRESULT StgOpenStorage(LPCWSTR pwcsName, IStorage* pstgPriority, DWORD grfMode,
                                                SNB snbExclude, DWORD reserved, IStorage** ppstgOpen);
// S_OK for a compound file, S_FALSE for another file, STG_E_FILENOTFOUND when it is missing.
extern "C" KPLATFORM_API HRESULT StgIsStorageFile(LPCWSTR pwcsName);
// Makes a new compound file in the lock-bytes object, which the storage holds with a reference.
// Its bytes are replaced with STGM_CREATE; without it, one that holds bytes answers
// STG_E_FILEALREADYEXISTS.
extern "C" KPLATFORM_API HRESULT StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD reserved,
                                                              IStorage** ppstgOpen);
// Opens the compound file a lock-bytes object holds.
extern "C" KPLATFORM_API HRESULT StgOpenStorageOnILockBytes(ILockBytes* plkbyt, IStorage* pstgPriority,
                                                            DWORD grfMode, SNB snbExclude, DWORD reserved,
                                                            IStorage** ppstgOpen);
// An ILockBytes over a movable global memory block (a new empty one for a null handle); the
// block is freed with the object when `fDeleteOnRelease` is set.
extern "C" KPLATFORM_API HRESULT CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease,
                                                           ILockBytes** pplkbyt);
// Sets the storage's class.
extern "C" KPLATFORM_API HRESULT WriteClassStg(IStorage* pStg, REFCLSID rclsid);
