// SPDX-License-Identifier: GPL-3.0-or-later
// The byte stream all persistence of the pack goes through, over an exchangeable medium.
// Integers are little-endian. Without a medium every operation does nothing: reads leave
// their destination unchanged.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/kstring.h"
#include "vexport/model/medium.h"

namespace vexport {

class CStream : public CObjBase {
 public:
  // Holds a reference to the medium (may be null).
  explicit CStream(CMedium* medium = nullptr);
  ~CStream() override;

  // A plain stream keeps its medium.
  virtual void Close() {}

  // 0 when the medium did not take the bytes; the stream then remembers the failure.
  int32_t Write(const void* source, uint32_t count);
  int32_t Read(void* destination, uint32_t count) {
    if (memory_ != nullptr) return memory_->ReadBytes(destination, count);
    return medium_ != nullptr ? medium_->Read(destination, count) : 0;
  }
  // True once a write failed: what was written since is incomplete.
  bool WriteFailed() const { return write_failed_; }
  CStream& WriteInt(int32_t value);
  CStream& WriteFloat(float value);
  CStream& WriteByte(uint8_t value);
  CStream& ReadInt(int32_t& value) {
    if (memory_ != nullptr && memory_->Left() >= 4) {
      value = LittleEndianInt(memory_->Here());
      memory_->Skip(4);
      return *this;
    }
    return ReadIntPiecewise(value);
  }
  // `count` values as so many ReadInt calls read them: from memory in one piece when all are
  // there.
  CStream& ReadInts(int32_t* values, uint32_t count) {
    if (const uint8_t* bytes = ReadInPlace(4 * count)) {
      for (uint32_t i = 0; i < count; ++i) values[i] = LittleEndianInt(bytes + 4 * i);
      return *this;
    }
    for (uint32_t i = 0; i < count; ++i) ReadInt(values[i]);
    return *this;
  }
  CStream& ReadByte(uint8_t& value) {
    uint8_t byte;
    if (Read(&byte, 1) != 0) value = byte;
    return *this;
  }
  // The next `count` bytes where they lie in a memory medium, the stream moved past them; null
  // (the stream unmoved) when the medium is not memory or holds fewer bytes.
  const uint8_t* ReadInPlace(uint32_t count) {
    if (memory_ == nullptr || memory_->Left() < count) return nullptr;
    const uint8_t* bytes = memory_->Here();
    memory_->Skip(count);
    return bytes;
  }
  // A 32-bit length, then the bytes.
  int32_t WriteBlock(const void* source, uint32_t count);
  // 0 after reading `count` bytes behind a stored length of `count`; -1 when the stored length
  // differs (it has been read) or the bytes are not all there.
  int32_t ReadBlock(void* destination, uint32_t count);
  // The length with the NUL, then the characters and the NUL.
  int32_t WriteString(const CKString& text);
  // 0 after reading a string written so; -1 (the string unchanged) when its length reaches
  // past the end of the stream.
  int32_t ReadString(CKString& text);

  int32_t Seek(int32_t position) {
    if (memory_ != nullptr) return memory_->SeekFromStart(position);
    return medium_ != nullptr ? medium_->Seek(kSeekStart, position) : 0;
  }
  int32_t SeekEnd();
  int32_t Rewind() { return Seek(0); }
  int32_t GetPos() {
    if (memory_ != nullptr) return memory_->CMemMedium::GetPos();
    return medium_ != nullptr ? medium_->GetPos() : -1;
  }
  void PushPos();
  // Seeks back to the last pushed position and forgets it; 0 when none is pushed.
  int32_t PopPos();
  // The next 32-bit value, read without moving.
  int32_t PeekInt() {
    if (memory_ != nullptr && memory_->Left() >= 4) return LittleEndianInt(memory_->Here());
    return PeekIntPiecewise();
  }
  // The bytes from the position to the end, 0 without a medium.
  uint32_t BytesLeft() { return memory_ != nullptr ? memory_->Left() : MediumBytesLeft(); }

  CMedium* Medium() const { return medium_; }
  // The value of four little-endian bytes.
  static int32_t LittleEndianInt(const uint8_t* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
  }

 protected:
  void SetMedium(CMedium* medium);

 private:
  // A value read through the medium's own calls, or left unchanged when not all of it is there.
  CStream& ReadIntPiecewise(int32_t& value);
  int32_t PeekIntPiecewise();
  uint32_t MediumBytesLeft();

  std::vector<int32_t> positions_;
  CMedium* medium_ = nullptr;
  // The medium when it is memory, read without a virtual call.
  CMemMedium* memory_ = nullptr;
  bool write_failed_ = false;
};

}  // namespace vexport
