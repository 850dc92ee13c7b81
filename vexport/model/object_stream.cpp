// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/object_stream.h"

#include <memory>
#include <new>
#include <vector>

#include "kba/kim_drawing.h"
#include "vexport/model/medium.h"

namespace vexport {
namespace {

constexpr uint32_t kChunk = 32768;
constexpr uint32_t kUncompressedRest = 0xFFFFFFFFu;
constexpr uint32_t kObjectFlags = 4;

// Releases a CObjBase when it goes out of scope.
struct Releaser {
  void operator()(CObjBase* object) const { object->Release(); }
};
template <typename T>
using Held = std::unique_ptr<T, Releaser>;

// A stream over a fresh 64 MB memory medium, or null.
Held<CStream> NewMemoryStream() {
  auto* medium = new (std::nothrow) CMemMedium(1, CMemMedium::kStandardReserve);
  if (medium == nullptr) return nullptr;
  auto* stream = new (std::nothrow) CStream(medium);
  medium->Release();
  return Held<CStream>(stream);
}

bool ReadHeader(CStream* stream, BlockHeader& header) {
  if (stream->BytesLeft() < sizeof header) return false;
  int32_t words[4];
  for (int32_t& word : words) stream->ReadInt(word);
  header = {static_cast<uint32_t>(words[0]), static_cast<uint32_t>(words[1]), static_cast<uint32_t>(words[2]),
            static_cast<uint32_t>(words[3])};
  return true;
}

}  // namespace

int32_t StreamPatchSize(CStream* stream, int32_t start) {
  const int32_t end = stream->GetPos();
  stream->Seek(start);
  stream->WriteInt(end - start);
  stream->Seek(end);
  return 0;
}

int32_t StreamPeekBlockHeader(CStream* stream, BlockHeader* header) {
  if (header == nullptr) return kErrNullObject;
  const int32_t start = stream->GetPos();
  BlockHeader read{};
  ReadHeader(stream, read);
  *header = read;
  stream->Seek(start);
  return 0;
}

int32_t StreamSkipBlock(CStream* stream) {
  const int32_t start = stream->GetPos();
  const uint32_t left = stream->BytesLeft();
  BlockHeader header{};
  StreamPeekBlockHeader(stream, &header);
  if (header.size < sizeof header || header.size > left) {
    stream->SeekEnd();
    return 0;
  }
  stream->Seek(start + static_cast<int32_t>(header.size));
  return 0;
}

int32_t StreamCopyCompressed(CStream* memory, CStream* target) {
  memory->SeekEnd();
  const uint32_t length = static_cast<uint32_t>(memory->GetPos());
  memory->Rewind();
  std::vector<uint8_t> source(length);
  memory->Read(source.data(), length);
  // Every piece is compressed before anything is written, so that a piece whose compressed
  // form would not fit a chunk sends the whole payload uncompressed instead.
  std::vector<std::vector<uint8_t>> chunks;
  bool fits = true;
  for (uint32_t at = 0; at < length && fits; at += kChunk) {
    const uint32_t piece = length - at < kChunk ? length - at : kChunk;
    std::vector<uint8_t> chunk(kChunk);
    ULONG size = kChunk;
    fits = KIMcompress(chunk.data(), &size, source.data() + at, piece) == 0;
    chunk.resize(size);
    chunks.push_back(std::move(chunk));
  }
  if (!fits) {
    target->WriteInt(static_cast<int32_t>(kUncompressedRest));
    target->Write(source.data(), length);
    return 0;
  }
  for (const auto& chunk : chunks) target->WriteBlock(chunk.data(), static_cast<uint32_t>(chunk.size()));
  target->WriteInt(0);
  return 1;
}

int32_t StreamReadCompressed(CStream* stream, CStream* memory) {
  std::vector<uint8_t> packed, unpacked;
  try {
    packed.resize(kChunk);
    unpacked.resize(kChunk);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  for (;;) {
    int32_t stored = -2;
    if (stream->BytesLeft() < 4) return -3;
    stream->ReadInt(stored);
    const uint32_t length = static_cast<uint32_t>(stored);
    if (length == kUncompressedRest) return -2;
    if (length == 0) {
      memory->Rewind();
      return 0;
    }
    if (length > kChunk || stream->Read(packed.data(), length) == 0) return -3;
    ULONG size = kChunk;
    if (KIMdecompress(unpacked.data(), &size, packed.data(), length) != 0) return -3;
    if (memory->Write(unpacked.data(), size) == 0) return -1;
  }
}

int32_t StreamSaveObject(CStream* stream, CObjBase* object, int compress, uint32_t context) {
  if (object == nullptr) return kErrNullObject;
  Held<CStream> memory = compress != 0 ? NewMemoryStream() : nullptr;
  CStream* body = memory != nullptr ? memory.get() : stream;
  const int32_t start = stream->GetPos();
  stream->WriteInt(0).WriteInt(static_cast<int32_t>(kObjectFlags | (memory ? kBlockCompressed : 0)));
  stream->WriteInt(kBlockObject).WriteInt(0);
  body->WriteInt(static_cast<int32_t>(object->GetType() & 0xFFFFu));
  body->WriteInt(static_cast<int32_t>(object->GetVersion() & 0xFFFFu));
  SaveContext save{context};
  const int32_t result = object->Save(body, &save);
  if (memory != nullptr) StreamCopyCompressed(memory.get(), stream);
  StreamPatchSize(stream, start);
  return result;
}

int32_t StreamLoadObject(CStream* stream, CObjBase** object, CObjBase* parent) {
  if (object == nullptr) return StreamSkipBlock(stream);
  *object = nullptr;
  const int32_t start = stream->GetPos();
  const uint32_t left = stream->BytesLeft();
  BlockHeader header{};
  auto refuse = [&](int32_t error) {
    stream->Seek(start);
    return error;
  };
  if (!ReadHeader(stream, header) || header.kind != kBlockObject || header.size < sizeof header ||
      header.size > left)
    return refuse(kErrWrongKind);
  if (header.reserved != 0) return refuse(kErrReserved);
  Held<CStream> memory;
  CStream* body = stream;
  if ((header.flags & kBlockCompressed) != 0) {
    memory = NewMemoryStream();
    if (memory == nullptr) return refuse(kErrNoMemory);
    const int32_t filled = StreamReadCompressed(stream, memory.get());
    if (filled == -1) return refuse(kErrNoMemory);
    if (filled == -3) return refuse(kErrWrongKind);
    if (filled == 0) body = memory.get();
  }
  int32_t type = 0, version = 0;
  if (body->BytesLeft() < 8) return refuse(kErrWrongKind);
  body->ReadInt(type).ReadInt(version);
  CObjBase* made = CreateObjectByType(parent, static_cast<uint32_t>(type) & 0xFFFFu);
  if (made == nullptr) return refuse(kErrNoClass);
  made->GetVersion();
  LoadContext load{static_cast<uint32_t>(version)};
  const int32_t result = made->Load(body, &load);
  if ((static_cast<uint32_t>(result) & 0x40000000u) != 0) {
    made->Release();
    return refuse(kErrLoadFailed);
  }
  stream->Seek(start + static_cast<int32_t>(header.size));
  *object = made;
  return result;
}

}  // namespace vexport
