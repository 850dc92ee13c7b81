// SPDX-License-Identifier: GPL-3.0-or-later
// The byte stores under the pack's streams: a growable block of reserved address space (or a
// heap block of a fixed capacity), and an OLE structured-storage stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/com/stream.h"
#include "vexport/model/obj_base.h"

namespace vexport {

// Seek origins.
enum : int32_t { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };

class CMedium : public CObjBase {
 public:
  // Each answers 1 on success, else 0. A read succeeds only when every byte was read.
  virtual int32_t Write(const void* source, uint32_t count) = 0;
  virtual int32_t Read(void* destination, uint32_t count) = 0;
  virtual int32_t Seek(int32_t origin, int32_t offset) = 0;
  // The position from the start, -1 when there is none.
  virtual int32_t GetPos() = 0;
};

// Reserves its whole range once and commits it in 256 KB steps, so a growing block never moves.
// Reads stop at the end of the data written; seeks stay inside the reservation.
class CMemMedium : public CMedium {
 public:
  // The reserve every memory medium of the pack is made with.
  static constexpr uint32_t kStandardReserve = 0x4000000;
  static constexpr uint32_t kCommitStep = 1u << 18;

  // Without address space for the reservation every operation fails.
  explicit CMemMedium(int read_write = 1, uint32_t reserve = kStandardReserve);
  // A medium over a heap block of `capacity` bytes (none written yet) that grows no further:
  // for a body whose largest size is known before it is written, whose pages the heap takes
  // from blocks given back before rather than mapping fresh ones. Null without the memory.
  static CMemMedium* NewOnHeap(uint32_t capacity);
  ~CMemMedium() override;

  int32_t Write(const void* source, uint32_t count) override;
  int32_t Read(void* destination, uint32_t count) override { return ReadBytes(destination, count); }
  int32_t Seek(int32_t origin, int32_t offset) override;
  // Seek's work from the start, for the streams that know their medium is one of these.
  int32_t SeekFromStart(int32_t offset) { return base_ != nullptr ? SeekTo(offset) : 0; }
  int32_t GetPos() override { return base_ != nullptr ? static_cast<int32_t>(position_ - base_) : -1; }
  // The bytes written after the position.
  uint32_t Left() const { return position_ < high_water_ ? static_cast<uint32_t>(high_water_ - position_) : 0; }
  // The written bytes from the position on, for reading in place; Skip moves past them.
  const uint8_t* Here() const { return position_; }
  void Skip(uint32_t count) { position_ += count; }
  // Read's work, for the streams that know their medium is one of these.
  int32_t ReadBytes(void* destination, uint32_t count) {
    if (base_ == nullptr || (count != 0 && destination == nullptr)) return 0;
    const size_t left = position_ < high_water_ ? static_cast<size_t>(high_water_ - position_) : 0;
    const size_t copied = count < left ? count : left;
    std::memcpy(destination, position_, copied);
    position_ += copied;
    return copied == count ? 1 : 0;
  }

  // Room for `count` bytes at the position, to be filled in place and then kept with Wrote;
  // null when the reservation cannot hold them.
  uint8_t* Room(uint32_t count) { return base_ != nullptr && Grow(count) ? position_ : nullptr; }
  void Wrote(uint32_t count) {
    position_ += count;
    if (position_ > high_water_) high_water_ = position_;
  }

  // Bytes committed and bytes written (the high-water mark).
  size_t Committed() const { return static_cast<size_t>(committed_ - base_); }
  size_t Size() const { return static_cast<size_t>(high_water_ - base_); }
  const uint8_t* Data() const { return base_; }

 private:
  // 1 after moving to `target` bytes from the start, 0 (unmoved) outside the range.
  int32_t SeekTo(int64_t target) {
    if (target < 0 || target > static_cast<int64_t>(reserve_)) return 0;
    position_ = base_ + target;
    return 1;
  }
  // Over the heap block `block` of `capacity` bytes, which it owns.
  CMemMedium(uint8_t* block, uint32_t capacity);
  // Commits enough 256 KB steps at the committed end for `count` more bytes at the position.
  bool Grow(uint32_t count);

  uint8_t* base_ = nullptr;
  uint8_t* committed_ = nullptr;
  uint8_t* high_water_ = nullptr;
  uint8_t* position_ = nullptr;
  uint32_t reserve_ = 0;
  int32_t protection_ = 0;
  // The range is a heap block rather than a reservation.
  bool on_heap_ = false;
};

// Holds a reference to its stream.
class COleMedium : public CMedium {
 public:
  explicit COleMedium(IStream* stream);
  ~COleMedium() override;

  int32_t Write(const void* source, uint32_t count) override;
  int32_t Read(void* destination, uint32_t count) override;
  int32_t Seek(int32_t origin, int32_t offset) override;
  int32_t GetPos() override;

  IStream* Stream() const { return stream_; }
  // Drops the stream held and holds `stream` (with a reference) instead.
  void SetStream(IStream* stream);

 private:
  IStream* stream_ = nullptr;
};

}  // namespace vexport
