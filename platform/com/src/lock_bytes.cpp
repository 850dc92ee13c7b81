// SPDX-License-Identifier: GPL-3.0-or-later
// Lock-bytes objects over global memory blocks (CreateILockBytesOnHGlobal).
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/com/storage.h"
#include "platform/win/global_memory.h"

namespace {

constexpr DWORD STGTY_LOCKBYTES = 3;

// Two sizes are in play: size_ is what callers see, while the block may be larger, because Grow
// reserves extra room and SetSize shrinks by lowering the number alone. lock_ guards the size and
// the bytes together, so ReadAt, WriteAt, SetSize and Stat take it before touching either; Grow
// relies on its caller holding it.
class GlobalLockBytes final : public ILockBytes {
 public:
  // Whatever the block already holds counts as content, so the size starts at GlobalSize, not at
  // zero.
  GlobalLockBytes(HGLOBAL block, bool owned) : block_(block), owned_(owned), size_(GlobalSize(block)) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ILockBytes) {
      *object = static_cast<ILockBytes*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    // The acquire-release order makes writes done by other threads before their own Release
    // visible to the thread that runs the destructor.
    const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

  HRESULT ReadAt(ULARGE_INTEGER ulOffset, void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead) *pcbRead = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    std::lock_guard hold(lock_);
    // Reading at or past the end succeeds with a count of zero. Returning here also keeps the
    // subtraction below from wrapping around.
    if (ulOffset.QuadPart >= size_) return S_OK;
    // A read across the end is cut short: with size 10, offset 8 and cb 4, count is 2.
    const auto count = static_cast<ULONG>(std::min<ULONGLONG>(cb, size_ - ulOffset.QuadPart));
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(block_));
    if (!bytes) return STG_E_READFAULT;
    std::memcpy(pv, bytes + ulOffset.QuadPart, count);
    GlobalUnlock(block_);
    if (pcbRead) *pcbRead = count;
    return S_OK;
  }

  HRESULT WriteAt(ULARGE_INTEGER ulOffset, const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    std::lock_guard hold(lock_);
    const ULONGLONG end = ulOffset.QuadPart + cb;
    if (end > size_) {
      // Growing has to come before GlobalLock, since a reallocation may move the bytes and leave
      // an earlier pointer dangling.
      const HRESULT result = Grow(end);
      if (FAILED(result)) return result;
    }
    auto* bytes = static_cast<BYTE*>(GlobalLock(block_));
    if (!bytes) return STG_E_WRITEFAULT;
    std::memcpy(bytes + ulOffset.QuadPart, pv, cb);
    GlobalUnlock(block_);
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
  }

  HRESULT Flush() override { return S_OK; }

  HRESULT SetSize(ULARGE_INTEGER cb) override {
    std::lock_guard hold(lock_);
    // Shrinking keeps the block and its old bytes, so a later Grow within the capacity has to
    // clear them.
    if (cb.QuadPart <= size_) {
      size_ = cb.QuadPart;
      return S_OK;
    }
    return Grow(cb.QuadPart);
  }

  HRESULT LockRegion(ULARGE_INTEGER /*libOffset*/, ULARGE_INTEGER /*cb*/, DWORD /*dwLockType*/) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT UnlockRegion(ULARGE_INTEGER /*libOffset*/, ULARGE_INTEGER /*cb*/, DWORD /*dwLockType*/) override {
    return STG_E_INVALIDFUNCTION;
  }

  HRESULT Stat(STATSTG* pstatstg, DWORD /*grfStatFlag*/) override {
    if (!pstatstg) return STG_E_INVALIDPOINTER;
    std::lock_guard hold(lock_);
    *pstatstg = STATSTG{};
    pstatstg->type = STGTY_LOCKBYTES;
    pstatstg->cbSize.QuadPart = size_;
    return S_OK;
  }

 private:
  ~GlobalLockBytes() {
    if (owned_) GlobalFree(block_);
  }

  // New bytes read as zeros; the block grows by at least half again, so that a file written
  // piece by piece is not copied at every write.
  HRESULT Grow(ULONGLONG size) {
    if (size > 0xFFFFFFFFu) return STG_E_MEDIUMFULL;
    const size_t capacity = GlobalSize(block_);
    if (size > capacity) {
      // For a capacity of 1000 and a size of 1001 this asks for 1500, so the next 499 bytes need
      // no reallocation.
      const size_t wanted = std::max<size_t>(static_cast<size_t>(size), capacity + capacity / 2);
      if (!GlobalReAlloc(block_, wanted, GMEM_MOVEABLE | GMEM_ZEROINIT)) return STG_E_MEDIUMFULL;
    } else {
      auto* bytes = static_cast<BYTE*>(GlobalLock(block_));
      if (!bytes) return STG_E_WRITEFAULT;
      // After a shrink from 100 to 10, growing to 50 clears bytes 10 to 49, which still hold old
      // content.
      std::memset(bytes + size_, 0, static_cast<size_t>(size - size_));
      GlobalUnlock(block_);
    }
    // Set last, so a failed Grow leaves the visible size as it was.
    size_ = size;
    return S_OK;
  }

  std::atomic<ULONG> references_{1};
  std::mutex lock_;
  const HGLOBAL block_;
  const bool owned_;
  ULONGLONG size_;
};

}  // namespace

HRESULT CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, ILockBytes** pplkbyt) {
  if (!pplkbyt) return E_INVALIDARG;
  *pplkbyt = nullptr;
  HGLOBAL block = hGlobal ? hGlobal : GlobalAlloc(GMEM_MOVEABLE, 0);
  if (!block) return E_OUTOFMEMORY;
  *pplkbyt = new (std::nothrow) GlobalLockBytes(block, fDeleteOnRelease != FALSE);
  if (*pplkbyt) return S_OK;
  // Only a block allocated here is freed on failure; one passed in stays with the caller.
  if (!hGlobal) GlobalFree(block);
  return E_OUTOFMEMORY;
}
