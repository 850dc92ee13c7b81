// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/src/stream_base.h"

#include <algorithm>
#include <vector>

namespace kp::com {

// Implements the parts of IStream that don't depend on where the bytes live, leaving the actual
// transfer and the description to the derived class. Read and Write check arguments and report
// counts around ReadBytes and WriteBytes, and CopyTo is built on Read and on the target's Write.
// An object starts with one reference, owned by its creator, and deletes itself when the last is
// released.
HRESULT StreamBase::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
    *object = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG StreamBase::AddRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG StreamBase::Release() {
  // Acquire-release ordering makes other threads' earlier use of the object visible to the thread
  // that deletes it.
  const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT StreamBase::Read(void* pv, ULONG cb, ULONG* pcbRead) {
  if (pcbRead) *pcbRead = 0;
  if (!pv && cb) return STG_E_INVALIDPOINTER;
  ULONG moved = 0;
  const HRESULT result = ReadBytes(pv, cb, moved);
  // Stored before the failure check, since a failed transfer may still have moved some bytes.
  if (pcbRead) *pcbRead = moved;
  if (FAILED(result)) return result;
  // Asking for 16 bytes with 5 left gives S_FALSE and a count of 5.
  return moved == cb ? S_OK : S_FALSE;
}

HRESULT StreamBase::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
  if (pcbWritten) *pcbWritten = 0;
  if (!pv && cb) return STG_E_INVALIDPOINTER;
  ULONG moved = 0;
  const HRESULT result = WriteBytes(pv, cb, moved);
  if (pcbWritten) *pcbWritten = moved;
  return result;
}

HRESULT StreamBase::CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) {
  if (!pstm) return STG_E_INVALIDPOINTER;
  constexpr ULONG kChunk = 65536;
  ULONGLONG read_total = 0;
  ULONGLONG written_total = 0;
  HRESULT result = S_OK;
  try {
    std::vector<BYTE> chunk(kChunk);
    while (read_total < cb.QuadPart) {
      // A cb of 150000 is copied as 65536, 65536 and 18928 bytes; a huge cb simply means copying
      // until the source ends.
      const auto want = static_cast<ULONG>(std::min<ULONGLONG>(kChunk, cb.QuadPart - read_total));
      ULONG got = 0;
      result = Read(chunk.data(), want, &got);
      read_total += got;
      // The end of the source shows as a zero count, because Read answers S_FALSE for a short read
      // and that is not a failure.
      if (FAILED(result) || got == 0) break;
      ULONG put = 0;
      result = pstm->Write(chunk.data(), got, &put);
      written_total += put;
      if (FAILED(result) || put < got) break;
    }
  } catch (...) {
    result = STG_E_INSUFFICIENTMEMORY;
  }
  if (pcbRead) pcbRead->QuadPart = read_total;
  if (pcbWritten) pcbWritten->QuadPart = written_total;
  // Folds the S_FALSE of a last short read into S_OK; callers learn of a shorter copy from the
  // totals.
  return FAILED(result) ? result : S_OK;
}

HRESULT StreamBase::Commit(DWORD /*grfCommitFlags*/) { return S_OK; }

HRESULT StreamBase::Revert() { return S_OK; }

HRESULT StreamBase::LockRegion(ULARGE_INTEGER /*libOffset*/, ULARGE_INTEGER /*cb*/, DWORD /*dwLockType*/) {
  return STG_E_INVALIDFUNCTION;
}

HRESULT StreamBase::UnlockRegion(ULARGE_INTEGER /*libOffset*/, ULARGE_INTEGER /*cb*/, DWORD /*dwLockType*/) {
  return STG_E_INVALIDFUNCTION;
}

HRESULT StreamBase::Stat(STATSTG* pstatstg, DWORD grfStatFlag) {
  if (!pstatstg) return STG_E_INVALIDPOINTER;
  *pstatstg = STATSTG{};
  pstatstg->type = STGTY_STREAM;
  return Describe(*pstatstg, (grfStatFlag & STATFLAG_NONAME) == 0);
}

}  // namespace kp::com
