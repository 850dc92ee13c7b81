// SPDX-License-Identifier: GPL-3.0-or-later
// The key of a file in the disk cache: the cached file's size, its last-write time and its
// name (the full path, or only the file name when the cache keys by name), kept as the
// 536-byte key record that the cache file stores, with the name's hash.
//
// Names are stored as UTF-16 units, at most 259 and terminated. They are compared with their
// case, as the hash is computed: two names that differ only in case are two files here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/guid.h"
#include "platform/win/types.h"

// A hash that is not known: the name is empty.
constexpr uint32_t kCacheNoHash = 0x80000000u;
constexpr size_t kCacheNameUnits = 260;

// The hash of a UTF-16 name as the cache file's hash table holds it (0 to 0x7FFFFFFF), or
// kCacheNoHash for an empty name.
uint32_t KdaCacheNameHash(const char16_t* name);

// The key record of CCacheNodeDisk as it lies in the file.
struct CacheDiskKeyRecord {
  uint64_t fileSize;
  FILETIME lastWrite;
  char16_t name[kCacheNameUnits];
};
static_assert(sizeof(CacheDiskKeyRecord) == 536);

// The key of a cached file.
class CCacheNodeBase {
 public:
  virtual ~CCacheNodeBase() = default;
  virtual std::unique_ptr<CCacheNodeBase> Clone() const = 0;
  virtual GUID GetTypeId() const = 0;
  virtual void Reset() = 0;
  virtual bool IsValid() const = 0;
  virtual bool IsUsable() const = 0;
  // Takes a record of exactly the record size; false otherwise.
  virtual bool SetRecord(const void* record, size_t size) = 0;
  virtual size_t GetRecordSize() const = 0;
  virtual const void* GetRecord() const = 0;
  virtual uint32_t GetHash() const = 0;
  // Compares a stored record with the key. With `exact` the file size, the time and the name
  // must be equal; without it the name alone, and `sameVersion` (may be null) tells whether
  // size and time are equal too. A null record matches only an invalid key.
  virtual bool Match(const void* record, size_t size, bool exact, bool* sameVersion) const = 0;
  // The path of the cached file when the key holds a full path; empty otherwise.
  virtual std::wstring GetFullPath() const = 0;
};

// {9552E6BC-9680-4118-A035-1D26924C753B}
inline constexpr GUID kCacheNodeDiskType = {
    0x9552E6BC, 0x9680, 0x4118, {0xA0, 0x35, 0x1D, 0x26, 0x92, 0x4C, 0x75, 0x3B}};

class CCacheNodeDisk final : public CCacheNodeBase {
 public:
  CCacheNodeDisk() { Reset(); }
  // The key of a file whose size and time the caller knows. With `ignoreTime` the time is 0;
  // with `byName` only the part after the last separator is kept. A name longer than the
  // record holds leaves the key invalid.
  CCacheNodeDisk(const wchar_t* path, const FILETIME* lastWrite, uint64_t fileSize, bool ignoreTime, bool byName);
  // The key of a file as it is on disk now (size and time read from the file system); false
  // when the file does not exist.
  bool SetFromFile(const wchar_t* path, bool ignoreTime, bool byName);

  std::unique_ptr<CCacheNodeBase> Clone() const override;
  GUID GetTypeId() const override { return kCacheNodeDiskType; }
  void Reset() override;
  bool IsValid() const override { return record_.name[0] != 0; }
  bool IsUsable() const override { return IsValid(); }
  bool SetRecord(const void* record, size_t size) override;
  size_t GetRecordSize() const override { return sizeof(record_); }
  const void* GetRecord() const override { return &record_; }
  uint32_t GetHash() const override { return hash_; }
  bool Match(const void* record, size_t size, bool exact, bool* sameVersion) const override;
  std::wstring GetFullPath() const override;

 private:
  void SetName(const wchar_t* path, bool byName);

  CacheDiskKeyRecord record_{};
  uint32_t hash_ = kCacheNoHash;
  bool nameOnly_ = false;
};
