// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/cache_file_format.h"

#include "platform/win/clock.h"

namespace {

uint64_t TimeValue(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

uint64_t DataBase(uint32_t capacity, uint32_t recordSize) {
  return kCacheHeaderSize + static_cast<uint64_t>(capacity) * (4 + recordSize);
}

}  // namespace

CacheHeader KdaCacheNewHeader(uint32_t capacity, uint32_t recordSize, const GUID& nodeType) {
  CacheHeader header{};
  header.headerSize = kCacheHeaderSize;
  header.magic = kCacheMagic;
  header.version = kCacheVersion;
  header.dataBase = DataBase(capacity, recordSize);
  GetSystemTimeAsFileTime(&header.created);
  header.hashOffset = kCacheHeaderSize;
  header.nodeOffset = kCacheHeaderSize + 4ull * capacity;
  header.appendPosition = 1;
  header.capacity = capacity;
  header.nodeType = nodeType;
  return header;
}

bool KdaCacheHeaderValid(const CacheHeader& header, const GUID& nodeType, uint32_t recordSize, uint64_t fileSize) {
  if (header.headerSize != kCacheHeaderSize || header.magic != kCacheMagic || header.version != kCacheVersion ||
      header.nodeType != nodeType) {
    return false;
  }
  // The tables must sit where the capacity puts them, so that no read leaves the file's parts.
  return header.capacity > 0 && header.capacity <= kCacheMaxCapacity && header.hashOffset == kCacheHeaderSize &&
         header.nodeOffset == kCacheHeaderSize + 4ull * header.capacity &&
         header.dataBase == DataBase(header.capacity, recordSize) && header.appendPosition >= 1 &&
         header.usedNodes <= header.capacity && header.appendPosition <= fileSize &&
         header.dataBase <= fileSize - header.appendPosition;
}

uint64_t KdaCacheAccessStamp(const FILETIME& created) {
  FILETIME now{};
  FILETIME local{};
  GetSystemTimeAsFileTime(&now);
  if (!FileTimeToLocalFileTime(&now, &local)) local = now;
  return TimeValue(local) - TimeValue(created);
}
