// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/package_images.h"

#include <algorithm>
#include <cstring>

#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "kba/kim_streams.h"

namespace vexport {
namespace {

// The bytes a bitmap-library stream reads from or appends to.
struct MemoryStream {
  const uint8_t* in = nullptr;
  size_t size = 0;
  // Non-null marks a write stream; length and seeking follow different rules then.
  std::vector<uint8_t>* out = nullptr;
  size_t start = 0;     // where the stream's position 0 lies in `out`
  size_t position = 0;  // from the stream's start
};

MemoryStream& StreamOf(tagSTREAMCB* stream) { return *static_cast<MemoryStream*>(stream->handle); }

int32_t ReadMemory(tagSTREAMCB* stream, void* buffer, int32_t count) {
  MemoryStream& memory = StreamOf(stream);
  if (count <= 0 || !memory.in || memory.position >= memory.size) return 0;
  // The last read may be short: with 10 bytes left, a request for 64 moves 10 and the next one
  // returns 0.
  const size_t moved = std::min<size_t>(static_cast<size_t>(count), memory.size - memory.position);
  std::memcpy(buffer, memory.in + memory.position, moved);
  memory.position += moved;
  return static_cast<int32_t>(moved);
}

int32_t WriteMemory(tagSTREAMCB* stream, const void* buffer, int32_t count) {
  MemoryStream& memory = StreamOf(stream);
  if (count <= 0 || !memory.out) return 0;
  const size_t at = memory.start + memory.position;
  // Grows only when needed, so writing after a seek back overwrites in place. With start 500 and
  // position 100, 20 bytes need a vector of 620; a gap left by a seek beyond the end is filled
  // with zeros.
  if (memory.out->size() < at + count) memory.out->resize(at + count);
  std::memcpy(memory.out->data() + at, buffer, count);
  memory.position += count;
  return count;
}

size_t Length(const MemoryStream& memory) { return memory.out ? memory.out->size() - memory.start : memory.size; }

int32_t SeekMemory(tagSTREAMCB* stream, int32_t offset, int32_t origin) {
  MemoryStream& memory = StreamOf(stream);
  // Origin 0 counts from the start, 1 from the position and other values from the end: offset -4
  // on 100 bytes gives 96. The sum is made in 64 bits so that it cannot wrap.
  const int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(memory.position)
                                                     : static_cast<int64_t>(Length(memory));
  const int64_t target = base + offset;
  if (target < 0) return -1;
  // A read stream ends at its bytes; a write stream may be positioned beyond and grows there.
  memory.position = memory.out ? static_cast<size_t>(target) : std::min<size_t>(target, memory.size);
  return 0;
}

uint32_t TellMemory(tagSTREAMCB* stream) { return static_cast<uint32_t>(StreamOf(stream).position); }

tagSTREAMCB CallbacksOver(MemoryStream& memory) {
  tagSTREAMCB stream{};
  stream.read = ReadMemory;
  stream.write = WriteMemory;
  stream.seek = SeekMemory;
  stream.tell = TellMemory;
  // Only the address is kept, so the MemoryStream must outlive the callbacks; both callers hold
  // the two as locals.
  stream.handle = &memory;
  return stream;
}

HRESULT SaveAs(uint64_t image, WORD format, std::vector<uint8_t>* bytes) {
  MemoryStream memory;
  memory.out = bytes;
  // The stream begins behind what the vector already holds, so the library's offset 0 is this
  // place and not the vector's start.
  memory.start = bytes->size();
  tagSTREAMCB stream = CallbacksOver(memory);
  if (KIMSaveImageStreamCB(static_cast<HIMAGE>(image), &stream, format) == 1) return S_OK;
  // Drops a half-written image and leaves the earlier bytes as they were.
  bytes->resize(memory.start);
  return E_FAIL;
}

}  // namespace

HRESULT SaveBitmapFile(uint64_t image, std::vector<uint8_t>* bytes) { return SaveAs(image, kKimFormatBMP, bytes); }

HRESULT KimPacketImages::Save(uint64_t image, uint32_t type, std::vector<uint8_t>* bytes) {
  return SaveAs(image, type == kBitmapRecordType ? kKimFormatBMI : kKimFormatBMP, bytes);
}

HRESULT KimPacketImages::Load(const uint8_t* bytes, size_t size, uint64_t* image, size_t* consumed) {
  MemoryStream memory;
  memory.in = bytes;
  memory.size = size;
  tagSTREAMCB stream = CallbacksOver(memory);
  // The position the callbacks end at tells how many bytes the image took; the packet reader goes
  // on from there.
  const HIMAGE loaded = KIMLoadImageStreamCB(&stream, nullptr);
  if (!loaded) return E_FAIL;
  *image = loaded;
  *consumed = memory.position;
  return S_OK;
}

}  // namespace vexport
