// SPDX-License-Identifier: GPL-3.0-or-later
// Objects stored as self-describing blocks on a stream: a 16-byte header {size, flags, kind,
// reserved}, then the type code, the version and what the object's Save writes, optionally
// zlib-compressed in chunks of at most 32 KB.
#pragma once

#include <cstdint>

#include "vexport/model/server.h"
#include "vexport/model/stream.h"

namespace vexport {

// The first word a Load or Save is given: the stored version, or the caller's context value.
struct LoadContext {
  uint32_t version;
};
struct SaveContext {
  uint32_t value;
};

struct BlockHeader {
  uint32_t size;
  uint32_t flags;
  uint32_t kind;
  uint32_t reserved;
};

constexpr uint32_t kBlockObject = 3;
constexpr uint32_t kBlockList = 4;
constexpr uint32_t kBlockEntry = 5;
constexpr uint32_t kBlockEnd = 0xFFFFFFFFu;
constexpr uint32_t kBlockCompressed = 0x40000000;
constexpr int32_t kErrNullObject = static_cast<int32_t>(0x80000005);
constexpr int32_t kErrNoObject = static_cast<int32_t>(0xC0000003);
constexpr int32_t kCancelled = 0x00010009;
constexpr int32_t kErrNoClass = static_cast<int32_t>(0xC0000004);
constexpr int32_t kErrWrongKind = static_cast<int32_t>(0xC0010005);
constexpr int32_t kErrReserved = static_cast<int32_t>(0xC0010006);
constexpr int32_t kErrLoadFailed = static_cast<int32_t>(0xC0010007);
constexpr int32_t kErrNoMemory = static_cast<int32_t>(0xC000FFFF);

// The pack's status codes with bit 30 set are errors.
inline bool IsError(int32_t result) { return (static_cast<uint32_t>(result) & 0x40000000u) != 0; }

// The object's Save result; kErrNullObject for a null object; STG_E_WRITEFAULT when the
// stream did not take every byte.
int32_t StreamSaveObject(CStream* stream, CObjBase* object, int compress, uint32_t context);
// The object's Load result, or an error with the stream back at the block start and a null
// object. Without an out pointer the block is skipped. A block that reaches past the stream or
// a damaged compressed payload is refused as kErrWrongKind.
int32_t StreamLoadObject(CStream* stream, CObjBase** object, CObjBase* parent);
// The same for a block that is expected to hold an object of the type of `into`, which is
// loaded in its place (its parent set by the caller); a block of another type is loaded into a
// new object given out through `other`, null otherwise.
int32_t StreamLoadObjectInto(CStream* stream, CObjBase* into, CObjBase** other, CObjBase* parent);
// The nodes of a list whose user flags share a bit with the mask (0: every node) as entry blocks
// of their label and object; the last entry's result, kErrNullObject for a null list. Stops at
// an error or a cancel. STG_E_WRITEFAULT when the stream did not take every byte.
int32_t StreamSaveObjectList(CStream* stream, CServer* server, uint32_t mask, int compress, uint32_t context);
// Loads the entries into new object nodes at the front of the list, in their stored order.
int32_t StreamLoadObjectList(CStream* stream, CServer* server, CObjBase* parent);
// kErrNoObject when the node holds no object.
int32_t StreamSaveListEntry(CStream* stream, CNode* node, uint32_t context);
int32_t StreamLoadListEntry(CStream* stream, CNode** node, CObjBase* parent);
// The bare header that closes a run of blocks.
int32_t StreamWriteEndMarker(CStream* stream);
// 0 after passing an end marker; kErrWrongKind, the stream put back, when none is next.
int32_t StreamSkipEndMarker(CStream* stream);
// Puts the stream after the block (at its end when the block reaches past it).
int32_t StreamSkipBlock(CStream* stream);
int32_t StreamPeekBlockHeader(CStream* stream, BlockHeader* header);
int32_t StreamPatchSize(CStream* stream, int32_t start);
// 1 after writing the memory stream's bytes as compressed chunks, 0 after writing them
// uncompressed behind the 0xFFFFFFFF marker (when a piece does not fit a 32 KB chunk).
int32_t StreamCopyCompressed(CStream* memory, CStream* target);
// 0 when the chunks are in the memory stream (rewound), -1 without memory, -2 when the rest is
// stored uncompressed, -3 for a damaged chunk.
int32_t StreamReadCompressed(CStream* stream, CStream* memory);

}  // namespace vexport
