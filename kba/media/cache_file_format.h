// SPDX-License-Identifier: GPL-3.0-or-later
// The layout of the disk-cache file "data.kelvo-rawdata-cache" (all integers little-endian):
//
//   header (136 bytes) | hash table (4 bytes per node position) | node table (24-byte prefix
//   and the key record per position) | one unused byte | data area of chained blocks
//
// Positions in the data area count from the data base D (the unused byte), so 0 means none.
// A hash entry that is negative marks its position free.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/win/types.h"

inline constexpr wchar_t kCacheFileName[] = L"data.kelvo-rawdata-cache";

constexpr uint32_t kCacheHeaderSize = 136;
constexpr uint32_t kCacheMagic = 0x9485632A;
constexpr uint32_t kCacheVersion = 3;
constexpr int32_t kCacheFreeEntry = static_cast<int32_t>(0x80000000u);
constexpr uint64_t kCacheTailReserve = 0x200000;  // 2 MB left after each growth and rebuild
constexpr uint32_t kCacheMaxCapacity = 1u << 24;

struct CacheHeader {
  uint32_t headerSize;
  uint32_t magic;
  uint32_t version;
  uint32_t reserved;
  uint64_t dataBase;
  FILETIME created;
  uint64_t liveBytes;
  uint64_t freedBytes;
  uint64_t hashOffset;
  uint64_t nodeOffset;
  uint64_t appendPosition;
  uint64_t freedHead;
  uint64_t tailSpace;
  uint32_t capacity;
  uint32_t usedNodes;
  GUID nodeType;
  uint32_t hits;
  uint32_t misses;
  uint32_t adds;
  uint32_t deletes;
  uint32_t compactions;
  uint32_t failedInserts;
};
static_assert(sizeof(CacheHeader) == kCacheHeaderSize);

// The fixed part of a node record; the key record follows it.
struct CacheNodePrefix {
  uint64_t accessStamp;  // local time now minus the header's creation time, in FILETIME units
  uint64_t firstBlock;
  uint64_t nodeSize;  // the node's blocks, headers included
};
static_assert(sizeof(CacheNodePrefix) == 24);

struct CacheBlockHeader {
  uint64_t size;  // header included
  uint64_t next;  // 0, or the block's own position, ends the chain
  GUID kind;
};
static_assert(sizeof(CacheBlockHeader) == 32);

// A header for an empty file of the capacity with node records of the size.
CacheHeader KdaCacheNewHeader(uint32_t capacity, uint32_t recordSize, const GUID& nodeType);
// True when the header is one of this format for the node type, its tables fit the record
// size and its data lies within a file of `fileSize` bytes.
bool KdaCacheHeaderValid(const CacheHeader& header, const GUID& nodeType, uint32_t recordSize, uint64_t fileSize);
// The access stamp of now for a file created at `created`.
uint64_t KdaCacheAccessStamp(const FILETIME& created);
