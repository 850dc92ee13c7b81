// SPDX-License-Identifier: GPL-3.0-or-later
// The compound-file format under the storage objects: header, allocation table (FAT) with its
// index sectors (DIFAT), mini allocation table for streams under 4096 bytes, and the directory
// of 128-byte entries, over a medium of bytes. Every table is held in memory; stream bytes are
// read and written in place. Loading checks every sector number, chain and tree link against
// the file, so a damaged or hostile file gives STG_E_DOCFILECORRUPT instead of a loop, a read
// outside the file or an allocation beyond its size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace kp::com::cfb {

constexpr uint32_t kNoEntry = 0xFFFFFFFF;
constexpr uint32_t kRootEntry = 0;
constexpr uint64_t kMiniStreamCutoff = 4096;

enum class EntryType : uint8_t { kUnused = 0, kStorage = 1, kStream = 2, kRoot = 5 };

// Where the file's bytes are: a descriptor or a lock-bytes object.
class Medium {
 public:
  virtual ~Medium() = default;
  // Reads up to `count` bytes; `got` is short only at the end.
  virtual HRESULT ReadAt(uint64_t offset, void* buffer, size_t count, size_t& got) = 0;
  virtual HRESULT WriteAt(uint64_t offset, const void* buffer, size_t count) = 0;
  virtual HRESULT Size(uint64_t& size) = 0;
  virtual HRESULT Resize(uint64_t size) = 0;
  // Makes the written bytes durable.
  virtual HRESULT Sync() = 0;
};

struct Entry {
  std::u16string name;
  EntryType type = EntryType::kUnused;
  CLSID clsid{};
  uint32_t state_bits = 0;
  uint64_t created = 0;
  uint64_t modified = 0;
  uint64_t size = 0;
  uint32_t generation = 0;          // raised when the entry is destroyed, so open objects see it
  std::vector<uint32_t> children;   // of a storage, in name order
  std::vector<uint32_t> sectors;    // the chain: mini sectors for a small stream
};

class SectorOwners;

// The format's name order: length first, then the upper-cased UTF-16 units.
int CompareNames(std::u16string_view a, std::u16string_view b);

class CompoundFile {
 public:
  // A new empty file written to the medium (its old bytes are dropped).
  static HRESULT Create(std::unique_ptr<Medium> medium, std::unique_ptr<CompoundFile>& file);
  static HRESULT Open(std::unique_ptr<Medium> medium, bool writable, std::unique_ptr<CompoundFile>& file);
  ~CompoundFile();

  bool writable() const { return writable_; }
  const Entry& entry(uint32_t id) const { return entries_[id]; }
  Entry& mutable_entry(uint32_t id);

  // The child of `storage` with that name, or kNoEntry.
  uint32_t Find(uint32_t storage, std::u16string_view name) const;
  HRESULT Add(uint32_t storage, std::u16string name, EntryType type, uint32_t& id);
  // Removes the child and everything under it, freeing their sectors.
  HRESULT Remove(uint32_t storage, uint32_t id);
  HRESULT Rename(uint32_t storage, uint32_t id, std::u16string name);

  HRESULT Read(uint32_t id, uint64_t offset, void* buffer, size_t count, size_t& got);
  HRESULT Write(uint32_t id, uint64_t offset, const void* buffer, size_t count);
  HRESULT Resize(uint32_t id, uint64_t size);

  // Writes the tables, the directory and the header; `sync` also makes them durable.
  HRESULT Flush(bool sync);

 private:
  explicit CompoundFile(std::unique_ptr<Medium> medium, bool writable);
  HRESULT Load();
  HRESULT LoadFat(const uint8_t* header, uint64_t sector_count);
  HRESULT LoadDirectory();
  HRESULT LoadTree();
  bool LoadChainOwned(uint32_t id, SectorOwners& owners);
  bool LoadMiniChainOwned(uint32_t id, SectorOwners& owners);

  HRESULT ReadSectors(const std::vector<uint32_t>& chain, uint64_t offset, uint8_t* buffer, size_t count);
  HRESULT WriteSectors(const std::vector<uint32_t>& chain, uint64_t offset, const uint8_t* buffer, size_t count);
  HRESULT ReadMini(const std::vector<uint32_t>& chain, uint64_t offset, uint8_t* buffer, size_t count);
  HRESULT WriteMini(const std::vector<uint32_t>& chain, uint64_t offset, const uint8_t* buffer, size_t count);
  HRESULT ReadSpan(uint32_t id, uint64_t offset, uint8_t* buffer, size_t count);
  HRESULT WriteSpan(uint32_t id, uint64_t offset, const uint8_t* buffer, size_t count);

  uint32_t AllocateSector();
  void ResizeChain(std::vector<uint32_t>& chain, size_t length);
  HRESULT ResizeMiniChain(std::vector<uint32_t>& chain, size_t length);
  HRESULT ResizeInPlace(uint32_t id, uint64_t size);
  HRESULT ZeroSpan(uint32_t id, uint64_t from, uint64_t to);
  void FreeEntry(uint32_t id);

  HRESULT WriteDirectory();
  HRESULT WriteMiniFat();
  HRESULT WriteFat();
  HRESULT WriteHeader();
  HRESULT WriteTable(const std::vector<uint32_t>& table, const std::vector<uint32_t>& chain);
  uint32_t LinkTree(const std::vector<uint32_t>& sorted, size_t begin, size_t end, std::vector<uint8_t>& links);

  std::unique_ptr<Medium> medium_;
  const bool writable_;
  bool dirty_ = false;
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> mini_fat_;
  std::vector<uint32_t> fat_sectors_;
  std::vector<uint32_t> difat_sectors_;
  std::vector<uint32_t> directory_chain_;
  std::vector<uint32_t> mini_fat_chain_;
  std::vector<Entry> entries_;
  // The tree links and first sectors read from the directory, while loading.
  struct Links {
    uint32_t left, right, child, start;
  };
  std::vector<Links> links_;
  size_t free_hint_ = 0;
  size_t mini_free_hint_ = 0;
};

}  // namespace kp::com::cfb
