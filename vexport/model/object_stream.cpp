// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/object_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kba/kim_drawing.h"
#include "platform/com/hresult.h"
#include "vexport/model/medium.h"
#include "vexport/model/node_helpers.h"

namespace vexport {
namespace {

constexpr uint32_t kChunk = 32768;
// The most zlib's compress can make of a 32 KB piece (its documented bound), so that a piece
// that grows is seen as such rather than as a full buffer.
constexpr uint32_t kChunkBound = kChunk + (kChunk >> 12) + (kChunk >> 14) + (kChunk >> 25) + 13;
constexpr uint32_t kUncompressedRest = 0xFFFFFFFFu;
constexpr uint32_t kObjectFlags = 4;
constexpr uint32_t kEntryFlags = 8;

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
  if (const uint8_t* bytes = stream->ReadInPlace(sizeof header)) {
    auto word = [bytes](int i) { return static_cast<uint32_t>(CStream::LittleEndianInt(bytes + 4 * i)); };
    header = {word(0), word(1), word(2), word(3)};
    return true;
  }
  if (stream->BytesLeft() < sizeof header) return false;
  int32_t words[4];
  for (int32_t& word : words) stream->ReadInt(word);
  header = {static_cast<uint32_t>(words[0]), static_cast<uint32_t>(words[1]), static_cast<uint32_t>(words[2]),
            static_cast<uint32_t>(words[3])};
  return true;
}

void WriteHeader(CStream* stream, uint32_t flags, uint32_t kind) {
  stream->WriteInt(0).WriteInt(static_cast<int32_t>(flags)).WriteInt(static_cast<int32_t>(kind)).WriteInt(0);
}

bool Stops(int32_t result) {
  return IsError(result) || result == kCancelled;
}

// A block that the target (or the memory body behind a compressed one) did not take whole is
// a failed save, whatever the objects answered.
int32_t WrittenResult(CStream* stream, CStream* memory, int32_t result) {
  if (result < 0 || Stops(result)) return result;
  const bool failed = stream->WriteFailed() || (memory != nullptr && memory->WriteFailed());
  return failed ? STG_E_WRITEFAULT : result;
}

// The bytes from the stream's position to its end, read once: in place from a memory stream,
// else in one read into a copy.
class PackedBytes {
 public:
  explicit PackedBytes(CStream* stream) {
    size_ = stream->BytesLeft();
    if (auto* memory = dynamic_cast<CMemMedium*>(stream->Medium())) {
      data_ = memory->Here();
      return;
    }
    const int32_t at = stream->GetPos();
    try {
      copy_.resize(size_);
    } catch (const std::bad_alloc&) {
      size_ = 0;
    }
    if (size_ != 0 && stream->Read(copy_.data(), size_) == 0) size_ = 0;
    data_ = copy_.data();
    stream->Seek(at);
  }
  const uint8_t* Data() const { return data_; }
  uint32_t Size() const { return size_; }
  uint32_t WordAt(uint32_t at) const { return static_cast<uint32_t>(CStream::LittleEndianInt(data_ + at)); }

 private:
  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  std::vector<uint8_t> copy_;
};

// The chunks before the terminator, the marker or the first chunk that is cut or too long.
uint32_t ChunkCount(const PackedBytes& packed) {
  uint32_t count = 0;
  for (uint32_t at = 0; packed.Size() - at >= 4; ++count) {
    const uint32_t length = packed.WordAt(at);
    if (length == 0 || length == kUncompressedRest || length > kChunk || length > packed.Size() - at - 4) break;
    at += 4 + length;
  }
  return count;
}

// Unpacks the chunks into the memory stream, each piece straight where it is to lie in a memory
// medium while it has room for a whole piece more; the stream is put after the terminator or
// the marker. StreamReadCompressed's answers.
int32_t UnpackChunks(CStream* stream, const PackedBytes& packed, CStream* memory) {
  auto* medium = dynamic_cast<CMemMedium*>(memory->Medium());
  std::vector<uint8_t> unpacked;
  const int32_t start = stream->GetPos();
  for (uint32_t at = 0;;) {
    if (packed.Size() - at < 4) return -3;
    const uint32_t length = packed.WordAt(at);
    at += 4;
    if (length == kUncompressedRest || length == 0) {
      stream->Seek(start + static_cast<int32_t>(at));
      if (length == kUncompressedRest) return -2;
      memory->Rewind();
      return 0;
    }
    // A chunk longer than 32 KB, cut short, or unpacking to more than 32 KB is damaged.
    if (length > kChunk || length > packed.Size() - at) return -3;
    uint8_t* room = medium != nullptr ? medium->Room(kChunk) : nullptr;
    if (room == nullptr && unpacked.empty()) {
      try {
        unpacked.resize(kChunk);
      } catch (const std::bad_alloc&) {
        return -1;
      }
    }
    ULONG size = kChunk;
    if (KIMdecompress(room != nullptr ? room : unpacked.data(), &size, packed.Data() + at, length) != 0) return -3;
    at += length;
    if (room != nullptr) {
      medium->Wrote(size);
    } else if (memory->Write(unpacked.data(), size) == 0) {
      return -1;
    }
  }
}

// A stream over a heap medium with room for what the chunks can unpack to, up to the standard
// reserve of a memory medium, or null.
Held<CStream> NewBodyStream(const PackedBytes& packed) {
  const uint64_t room = std::min<uint64_t>(uint64_t{ChunkCount(packed)} * kChunk, CMemMedium::kStandardReserve);
  auto* medium = CMemMedium::NewOnHeap(static_cast<uint32_t>(room));
  if (medium == nullptr) return nullptr;
  auto* stream = new (std::nothrow) CStream(medium);
  medium->Release();
  return Held<CStream>(stream);
}

// A block being read: its start, its header (checked against the kind and the bytes left) and
// the stream its body comes from (a memory stream when it is compressed).
struct BlockReader {
  CStream* stream;
  int32_t start;
  BlockHeader header{};
  Held<CStream> memory;
  CStream* body;

  explicit BlockReader(CStream* stream) : stream(stream), start(stream->GetPos()), body(stream) {}

  // 0 when the header is of `kind` and the body is ready; else an error, the stream put back.
  int32_t Open(uint32_t kind) {
    const uint32_t left = stream->BytesLeft();
    if (!ReadHeader(stream, header) || header.kind != kind || header.size < sizeof header || header.size > left)
      return Refuse(kErrWrongKind);
    if (header.reserved != 0) return Refuse(kErrReserved);
    if ((header.flags & kBlockCompressed) == 0) return 0;
    const PackedBytes packed(stream);
    memory = NewBodyStream(packed);
    if (memory == nullptr) return Refuse(kErrNoMemory);
    const int32_t filled = UnpackChunks(stream, packed, memory.get());
    if (filled == -1) return Refuse(kErrNoMemory);
    if (filled == -3) return Refuse(kErrWrongKind);
    if (filled == 0) body = memory.get();
    return 0;
  }
  int32_t Refuse(int32_t error) {
    stream->Seek(start);
    return error;
  }
  void Finish() { stream->Seek(start + static_cast<int32_t>(header.size)); }
};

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

int32_t StreamWriteEndMarker(CStream* stream) {
  stream->WriteInt(sizeof(BlockHeader));
  stream->WriteInt(kEntryFlags).WriteInt(static_cast<int32_t>(kBlockEnd)).WriteInt(0);
  return 0;
}

int32_t StreamSkipEndMarker(CStream* stream) {
  const int32_t start = stream->GetPos();
  BlockHeader header{};
  if (!ReadHeader(stream, header) || header.size != sizeof header || header.kind != kBlockEnd) {
    stream->Seek(start);
    return kErrWrongKind;
  }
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
  // Every piece is compressed before anything is written: when zlib fails on one, or one comes
  // out longer than the reader's 32 KB (a full piece that does not shrink), the whole payload
  // goes uncompressed behind the marker instead.
  std::vector<std::vector<uint8_t>> chunks;
  bool fits = true;
  for (uint32_t at = 0; at < length && fits; at += kChunk) {
    const uint32_t piece = length - at < kChunk ? length - at : kChunk;
    std::vector<uint8_t> chunk(kChunkBound);
    ULONG size = kChunkBound;
    fits = KIMcompress(chunk.data(), &size, source.data() + at, piece) == 0 && size <= kChunk;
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
  const PackedBytes packed(stream);
  return UnpackChunks(stream, packed, memory);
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
  return WrittenResult(stream, memory.get(), result);
}

namespace {

// The block's object loaded into `into` when it is of its type, else into a new object given
// out through `object`.
int32_t LoadBlockObject(CStream* stream, CObjBase* into, CObjBase** object, CObjBase* parent) {
  BlockReader block(stream);
  if (const int32_t error = block.Open(kBlockObject)) return error;
  CStream* body = block.body;
  int32_t type = 0, version = 0;
  if (body->BytesLeft() < 8) return block.Refuse(kErrWrongKind);
  body->ReadInt(type).ReadInt(version);
  const uint32_t code = static_cast<uint32_t>(type) & 0xFFFFu;
  CObjBase* made = into != nullptr && into->GetType() == code ? into : CreateObjectByType(parent, code);
  if (made == nullptr) return block.Refuse(kErrNoClass);
  LoadContext load{static_cast<uint32_t>(version)};
  const int32_t result = made->Load(body, &load);
  if (IsError(result)) {
    if (made != into) made->Release();
    return block.Refuse(kErrLoadFailed);
  }
  block.Finish();
  if (made != into) *object = made;
  return result;
}

}  // namespace

int32_t StreamLoadObject(CStream* stream, CObjBase** object, CObjBase* parent) {
  if (object == nullptr) return StreamSkipBlock(stream);
  *object = nullptr;
  return LoadBlockObject(stream, nullptr, object, parent);
}

int32_t StreamLoadObjectInto(CStream* stream, CObjBase* into, CObjBase** other, CObjBase* parent) {
  *other = nullptr;
  return LoadBlockObject(stream, into, other, parent);
}

int32_t StreamSaveListEntry(CStream* stream, CNode* node, uint32_t context) {
  if (node == nullptr) return kErrNullObject;
  const int32_t start = stream->GetPos();
  WriteHeader(stream, kEntryFlags, kBlockEntry);
  const int32_t info = stream->GetPos();
  CNode* real = node->RealNode();
  const bool holds_object = TypeOf(real) == kTypeObjBaseNode && real->Object() != nullptr;
  stream->WriteInt(0).WriteInt(holds_object ? 1 : 0);
  if (const char* text = real->Text())
    stream->WriteBlock(text, static_cast<uint32_t>(std::strlen(text)) + 1);
  else
    stream->WriteInt(0);
  StreamPatchSize(stream, info);
  if (!holds_object) return kErrNoObject;
  const int32_t result = StreamSaveObject(stream, real->Object(), 0, context);
  StreamPatchSize(stream, start);
  return result;
}

int32_t StreamLoadListEntry(CStream* stream, CNode** node, CObjBase* parent) {
  if (node == nullptr) return kErrNullObject;
  *node = nullptr;
  BlockReader block(stream);
  if (const int32_t error = block.Open(kBlockEntry)) return error;
  const int32_t info = stream->GetPos();
  int32_t info_size = 0, object_flag = 0, length = 0;
  stream->ReadInt(info_size).ReadInt(object_flag).ReadInt(length);
  const uint32_t info_end = static_cast<uint32_t>(info - block.start) + static_cast<uint32_t>(info_size);
  if (info_size < 12 || info_end > block.header.size || static_cast<uint32_t>(length) > static_cast<uint32_t>(info_size) - 12)
    return block.Refuse(kErrWrongKind);
  std::vector<char> text;
  if (length != 0) {
    text.assign(static_cast<size_t>(length) + 1, '\0');
    stream->Read(text.data(), static_cast<uint32_t>(length));
  }
  stream->Seek(info + info_size);
  if ((object_flag & 1) == 0) return block.Refuse(kErrNoObject);
  CObjBase* object = nullptr;
  const int32_t result = StreamLoadObject(stream, &object, parent);
  if (object == nullptr) return block.Refuse(result);
  CNode* made = nodeCreate(object, 0);
  if (made == nullptr) {
    object->Release();
    return block.Refuse(kErrNoMemory);
  }
  if (length != 0) made->SetText(text.data());
  block.Finish();
  *node = made;
  return result;
}

int32_t StreamSaveObjectList(CStream* stream, CServer* server, uint32_t mask, int compress, uint32_t context) {
  if (server == nullptr) return kErrNullObject;
  Held<CStream> memory = compress != 0 ? NewMemoryStream() : nullptr;
  CStream* body = memory != nullptr ? memory.get() : stream;
  const int32_t start = stream->GetPos();
  WriteHeader(stream, kObjectFlags | (memory ? kBlockCompressed : 0), kBlockList);
  const int32_t count_at = body->GetPos();
  body->WriteInt(0);
  const uint32_t wanted = mask & CNode::kUserFlags;
  int32_t result = 0;
  int32_t count = 0;
  server->LockForRead();
  for (CNode* node = server->GetFirst(); node != nullptr; node = server->GetNext(node)) {
    if (wanted != 0 && (node->UserFlags() & wanted) == 0) continue;
    result = StreamSaveListEntry(body, node, context);
    ++count;
    if (Stops(result)) break;
  }
  const int32_t end = body->GetPos();
  body->Seek(count_at);
  body->WriteInt(count);
  body->Seek(end);
  server->Unlock();
  if (Stops(result)) return result;
  if (memory != nullptr) StreamCopyCompressed(memory.get(), stream);
  StreamPatchSize(stream, start);
  return WrittenResult(stream, memory.get(), result);
}

int32_t StreamLoadObjectList(CStream* stream, CServer* server, CObjBase* parent) {
  if (server == nullptr) return kErrNullObject;
  BlockReader block(stream);
  if (const int32_t error = block.Open(kBlockList)) return error;
  int32_t count = 0;
  block.body->ReadInt(count);
  int32_t result = 0;
  CNode* previous = nullptr;
  server->LockForWrite();
  for (int32_t i = 0; i < count; ++i) {
    CNode* node = nullptr;
    result = StreamLoadListEntry(block.body, &node, parent);
    if (node != nullptr) previous = server->Attach(node, previous);
    if (node == nullptr || Stops(result)) break;
  }
  server->Unlock();
  if (Stops(result)) return result;
  block.Finish();
  return result;
}

}  // namespace vexport
