// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/stream.h"

#include <cstring>
#include <new>

namespace vexport {

// Turns integers, floats, blocks and strings into bytes on a reference-counted medium and back.
// SetMedium keeps two pointers in step: memory_ is the same medium when that is a CMemMedium and
// null otherwise, and it selects the direct paths. The write calls all end in Write, whose failure
// flag is not cleared here, so a caller can chain many writes and ask once at the end.
CStream::CStream(CMedium* medium) { SetMedium(medium); }

CStream::~CStream() { SetMedium(nullptr); }

void CStream::SetMedium(CMedium* medium) {
  // The new medium gets its reference before the old one loses its own, so setting the same medium
  // again cannot destroy it in between.
  if (medium != nullptr) medium->AddRef();
  if (medium_ != nullptr) medium_->Release();
  medium_ = medium;
  memory_ = dynamic_cast<CMemMedium*>(medium);
}

int32_t CStream::Write(const void* source, uint32_t count) {
  const int32_t written = medium_ != nullptr ? medium_->Write(source, count) : 0;
  if (written == 0) write_failed_ = true;
  return written;
}

CStream& CStream::WriteInt(int32_t value) {
  uint8_t bytes[4];
  // The lowest byte goes first whatever the byte order of the machine: 0x01020304 is written as 04
  // 03 02 01.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  Write(bytes, 4);
  return *this;
}

CStream& CStream::WriteFloat(float value) {
  int32_t bits;
  // Copies the bit pattern without converting the number: 1.0f goes out as the integer 0x3F800000.
  std::memcpy(&bits, &value, 4);
  return WriteInt(bits);
}

CStream& CStream::WriteByte(uint8_t value) {
  Write(&value, 1);
  return *this;
}

CStream& CStream::ReadIntPiecewise(int32_t& value) {
  uint8_t bytes[4];
  if (Read(bytes, 4) != 0) value = LittleEndianInt(bytes);
  return *this;
}

int32_t CStream::WriteBlock(const void* source, uint32_t count) {
  WriteInt(static_cast<int32_t>(count));
  return Write(source, count);
}

int32_t CStream::ReadBlock(void* destination, uint32_t count) {
  int32_t stored = 0;
  ReadInt(stored);
  if (static_cast<uint32_t>(stored) != count) return -1;
  if (count == 0) return 0;
  // Tested before reading, so a block that is cut short does not fill part of the destination.
  if (count > BytesLeft()) return -1;
  return Read(destination, count) != 0 ? 0 : -1;
}

int32_t CStream::WriteString(const CKString& text) {
  // The NUL is counted: "abc" is stored with length 4 and takes 8 bytes in all, an empty text
  // takes 5.
  const uint32_t length = static_cast<uint32_t>(text.GetLength()) + 1;
  return WriteBlock(static_cast<const char*>(text), length);
}

int32_t CStream::ReadString(CKString& text) {
  const uint32_t left = BytesLeft();
  if (left < 4) return -1;
  const uint32_t length = static_cast<uint32_t>(PeekInt());
  // Written as left - 4, which cannot wrap after the test above, whereas length + 4 could for a
  // huge length. With 10 bytes left a length of 7 is refused, as 7 > 6. The length was only
  // peeked, so the stream has not moved.
  if (length > left - 4) return -1;
  // Text in memory that ends in its NUL is taken where it lies.
  if (memory_ != nullptr && length > 0 && memory_->Here()[4 + length - 1] == '\0') {
    // The shared empty string already is what an empty text makes of it.
    const char* stored = reinterpret_cast<const char*>(memory_->Here() + 4);
    if (stored[0] != '\0' || text.GetAllocLength() != 0) text = stored;
    memory_->Skip(4 + length);
    return 0;
  }
  std::vector<char> buffer;
  try {
    // The extra byte is zero and ends a text that was stored without its NUL.
    buffer.resize(static_cast<size_t>(length) + 1);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (ReadBlock(buffer.data(), length) != 0) return -1;
  text = buffer.data();
  return 0;
}

int32_t CStream::SeekEnd() { return medium_ != nullptr ? medium_->Seek(kSeekEnd, 0) : 0; }

void CStream::PushPos() { positions_.push_back(GetPos()); }

int32_t CStream::PopPos() {
  if (positions_.empty()) return 0;
  const int32_t position = positions_.back();
  positions_.pop_back();
  return Seek(position);
}

int32_t CStream::PeekIntPiecewise() {
  if (medium_ == nullptr) return 0;
  int32_t value = 0;
  PushPos();
  ReadInt(value);
  // Goes back even when fewer than four bytes could be read; the answer is then 0.
  PopPos();
  return value;
}

uint32_t CStream::MediumBytesLeft() {
  const int32_t position = GetPos();
  if (position < 0 || SeekEnd() == 0) return 0;
  const int32_t end = GetPos();
  // The size is found by moving to the end, so the position has to be restored. From position 12
  // with the end at 40 the answer is 28.
  Seek(position);
  return end > position ? static_cast<uint32_t>(end - position) : 0;
}

}  // namespace vexport
