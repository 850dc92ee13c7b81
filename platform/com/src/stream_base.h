// SPDX-License-Identifier: GPL-3.0-or-later
// What the memory and file streams share: reference counting, the interface lookup, the
// argument checks and results of Read and Write, CopyTo through Read and Write, the common
// part of Stat, and the operations that neither supports.
#pragma once

#include <atomic>

#include "platform/com/stream.h"

namespace kp::com {

class StreamBase : public IStream {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
  HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override;
  // Nothing is buffered or transacted: there is nothing to commit or revert.
  HRESULT Commit(DWORD grfCommitFlags) override;
  HRESULT Revert() override;
  HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
  HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
  HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;

 protected:
  virtual ~StreamBase() = default;

  // Move up to `count` bytes at the position and report how many moved; a failure result
  // may come with a partial count.
  virtual HRESULT ReadBytes(void* buffer, ULONG count, ULONG& moved) = 0;
  virtual HRESULT WriteBytes(const void* buffer, ULONG count, ULONG& moved) = 0;
  // Fills the size, times and name of a Stat record whose other fields are set.
  virtual HRESULT Describe(STATSTG& stat, bool with_name) = 0;

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace kp::com
