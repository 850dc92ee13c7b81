// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/medium.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

namespace vexport {

// Provides byte stores in memory and over an OLE stream behind one interface. The memory store
// reserves inaccessible address space here, and Grow opens it piece by piece as Room and Write ask
// for bytes. Its pointers share one base: committed_ bounds what may be touched, high_water_ what
// has been written, and position_ is where the next transfer starts. A failed reservation leaves
// base_ null, which the operations test first. The OLE store keeps no position of its own and
// forwards to the stream it references.
CMemMedium::CMemMedium(int read_write, uint32_t reserve) {
  protection_ = read_write != 0 ? PROT_READ | PROT_WRITE : PROT_READ;
  void* range = mmap(nullptr, reserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (range == MAP_FAILED) return;
  base_ = committed_ = high_water_ = position_ = static_cast<uint8_t*>(range);
  reserve_ = reserve;
}

// The whole block counts as committed from the start, so Grow accepts what fits and refuses the
// rest at its reserve check, never reaching mprotect with heap memory.
CMemMedium::CMemMedium(uint8_t* block, uint32_t capacity)
    : base_(block), committed_(block + capacity), high_water_(block), position_(block), reserve_(capacity),
      protection_(PROT_READ | PROT_WRITE), on_heap_(true) {}

CMemMedium* CMemMedium::NewOnHeap(uint32_t capacity) {
  auto* block = new (std::nothrow) uint8_t[capacity];
  auto* medium = block != nullptr ? new (std::nothrow) CMemMedium(block, capacity) : nullptr;
  // Until the medium exists nobody else owns the block; afterwards its destructor frees it.
  if (medium == nullptr) delete[] block;
  return medium;
}

CMemMedium::~CMemMedium() {
  if (on_heap_) {
    delete[] base_;
  } else if (base_ != nullptr) {
    munmap(base_, reserve_);
  }
}

bool CMemMedium::Grow(uint32_t count) {
  const size_t end = static_cast<size_t>(position_ - base_) + count;
  const size_t committed = Committed();
  if (end <= committed) return true;
  const size_t needed = end - committed;
  // Rounds up to whole 256 KB steps, with one more when the need is an exact multiple: 1 byte
  // gives one step, 262144 bytes give two.
  const size_t step = ((needed >> 18) + 1) << 18;
  if (committed + step >= reserve_) return false;
  if (mprotect(committed_, step, protection_) != 0) return false;
  // A step is committed to be written: its pages are made at once rather than fault by fault.
  if ((protection_ & PROT_WRITE) != 0) madvise(committed_, step, MADV_POPULATE_WRITE);
  // Moves only once mprotect has succeeded, so a refused step leaves the committed range as it
  // was.
  committed_ += step;
  return true;
}

int32_t CMemMedium::Write(const void* source, uint32_t count) {
  if (count != 0 && source == nullptr) return 0;
  uint8_t* room = Room(count);
  if (room == nullptr) return 0;
  std::memcpy(room, source, count);
  Wrote(count);
  return 1;
}

int32_t CMemMedium::Seek(int32_t origin, int32_t offset) {
  if (base_ == nullptr) return 0;
  const uint8_t* from;
  switch (origin) {
    case kSeekStart: from = base_; break;
    case kSeekCurrent: from = position_; break;
    case kSeekEnd: from = high_water_; break;
    default: return 0;
  }
  // Summed in 64 bits so that a large offset cannot wrap past SeekTo's range check.
  return SeekTo((from - base_) + static_cast<int64_t>(offset));
}

COleMedium::COleMedium(IStream* stream) { SetStream(stream); }

COleMedium::~COleMedium() { SetStream(nullptr); }

void COleMedium::SetStream(IStream* stream) {
  // Added before the old one is released, so setting the stream already held cannot destroy it in
  // between.
  if (stream != nullptr) stream->AddRef();
  if (stream_ != nullptr) stream_->Release();
  stream_ = stream;
}

int32_t COleMedium::Write(const void* source, uint32_t count) {
  if (stream_ == nullptr) return 0;
  ULONG written = 0;
  // A short write counts as failure even when the stream reports success.
  return SUCCEEDED(stream_->Write(source, count, &written)) && written == count ? 1 : 0;
}

int32_t COleMedium::Read(void* destination, uint32_t count) {
  if (stream_ == nullptr) return 0;
  ULONG read = 0;
  return SUCCEEDED(stream_->Read(destination, count, &read)) && read == count ? 1 : 0;
}

int32_t COleMedium::Seek(int32_t origin, int32_t offset) {
  if (stream_ == nullptr || origin < kSeekStart || origin > kSeekEnd) return 0;
  LARGE_INTEGER move;
  // From the start the offset is taken as unsigned, which reaches positions from 2 GB to 4 GB;
  // from the other origins it stays signed so that it can move back.
  move.QuadPart = origin == kSeekStart ? static_cast<int64_t>(static_cast<uint32_t>(offset)) : offset;
  return SUCCEEDED(stream_->Seek(move, static_cast<DWORD>(origin), nullptr)) ? 1 : 0;
}

int32_t COleMedium::GetPos() {
  if (stream_ == nullptr) return -1;
  LARGE_INTEGER none;
  none.QuadPart = 0;
  ULARGE_INTEGER position;
  // A move by zero from the current place changes nothing and reports the position.
  if (FAILED(stream_->Seek(none, STREAM_SEEK_CUR, &position))) return -1;
  return static_cast<int32_t>(position.QuadPart);
}

}  // namespace vexport
