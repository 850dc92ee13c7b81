// SPDX-License-Identifier: GPL-3.0-or-later
// The cache block of an image's metadata: every cacheable item value, so that the disk cache
// can give back an image's metadata without reading its file.
//
// Layout (little-endian): "KIMC", u16 version (2), u16 0, u32 entry count, u32 block length;
// then per entry u32 id, u8 value type, three zero bytes, u32 payload length and the payload.
// Inline values take 8 bytes, texts UTF-16LE with a terminator, lists their members so with
// one more terminator, GPS coordinates seven u32, byte blocks themselves. Entries of items
// come in rising id order; the entry kCacheSideFileEntry records the XMP side-car read with
// the image (u64 last-write time, u64 size, UTF-16LE file name with terminator).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "kba/metadata/info_items.h"
#include "kba/metadata/side_files.h"

constexpr uint32_t kCacheSideFileEntry = 0xFFFF0001;

struct CacheBlockContent {
  std::map<uint32_t, InfoValue> values;
  std::unique_ptr<KimSideFileRecord> xmp_side_file;
};

std::vector<BYTE> BuildCacheBlock(const CacheBlockContent& content);
// The content of a block; nothing when it is not a block of this version, passes its length,
// or holds an entry that does not fit its item.
std::optional<CacheBlockContent> ParseCacheBlock(const BYTE* block, size_t length);
