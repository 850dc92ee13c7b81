// SPDX-License-Identifier: GPL-3.0-or-later
// Streams over bytes in memory (SHCreateMemStream).
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/com/src/stream_base.h"
#include "platform/com/stream.h"

namespace {

// The largest stream: what the UINT size of SHCreateMemStream can describe.
constexpr ULONGLONG kMaxSize = 0xFFFFFFFFu;

// A growable byte vector with one position that reads, writes and seeks share. The position may
// lie beyond the end: reads there move nothing, and a write fills the gap by way of Resize.
class MemoryStream final : public kp::com::StreamBase {
 public:
  MemoryStream(std::vector<BYTE> bytes, ULONGLONG position) : bytes_(std::move(bytes)), position_(position) {}

  HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override {
    LONGLONG base = 0;
    switch (dwOrigin) {
      case STREAM_SEEK_SET:
        break;
      case STREAM_SEEK_CUR:
        base = static_cast<LONGLONG>(position_);
        break;
      case STREAM_SEEK_END:
        base = static_cast<LONGLONG>(bytes_.size());
        break;
      default:
        return STG_E_INVALIDFUNCTION;
    }
    LONGLONG target = 0;
    // With 10 bytes, STREAM_SEEK_END and a move of -4 give 6, while -11 is refused. The target is
    // worked out apart from position_, so a refused seek leaves the position unchanged.
    if (__builtin_add_overflow(base, dlibMove.QuadPart, &target) || target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<ULONGLONG>(target);
    if (plibNewPosition) plibNewPosition->QuadPart = position_;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER libNewSize) override { return Resize(libNewSize.QuadPart) ? S_OK : STG_E_MEDIUMFULL; }

  // The clone gets its own copy of the bytes and starts at the current position, so later writes
  // to one stream do not show in the other.
  HRESULT Clone(IStream** ppstm) override {
    if (!ppstm) return STG_E_INVALIDPOINTER;
    try {
      *ppstm = new MemoryStream(bytes_, position_);
      return S_OK;
    } catch (...) {
      *ppstm = nullptr;
      return STG_E_INSUFFICIENTMEMORY;
    }
  }

 protected:
  HRESULT ReadBytes(void* buffer, ULONG count, ULONG& moved) override {
    // The comparison comes first because the unsigned subtraction would wrap for a position past
    // the end.
    const ULONGLONG available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    moved = static_cast<ULONG>(std::min<ULONGLONG>(count, available));
    if (moved) std::memcpy(buffer, bytes_.data() + position_, moved);
    position_ += moved;
    return S_OK;
  }

  HRESULT WriteBytes(const void* buffer, ULONG count, ULONG& moved) override {
    const ULONGLONG end = position_ + count;
    // With 10 bytes, position 15 and count 5, the vector is resized to 20 and bytes 10 to 14 stay
    // zero. A failed resize leaves the position alone.
    if (end > bytes_.size() && !Resize(end)) return STG_E_MEDIUMFULL;
    if (count) std::memcpy(bytes_.data() + position_, buffer, count);
    position_ = end;
    moved = count;
    return S_OK;
  }

  HRESULT Describe(STATSTG& stat, bool /*with_name*/) override {
    stat.cbSize.QuadPart = bytes_.size();
    stat.grfMode = STGM_READWRITE;
    return S_OK;
  }

 private:
  // New bytes are zero. False beyond the largest size or when memory is short.
  bool Resize(ULONGLONG size) {
    if (size > kMaxSize) return false;
    try {
      bytes_.resize(size);
      return true;
    } catch (...) {
      return false;
    }
  }

  std::vector<BYTE> bytes_;
  ULONGLONG position_;
};

}  // namespace

IStream* SHCreateMemStream(const BYTE* init, UINT size) {
  try {
    std::vector<BYTE> bytes;
    // Without initial bytes the stream starts empty, whatever size says.
    if (init) bytes.assign(init, init + size);
    return new MemoryStream(std::move(bytes), 0);
  } catch (...) {
    return nullptr;
  }
}
