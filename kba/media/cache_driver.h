// SPDX-License-Identifier: GPL-3.0-or-later
// The disk-cache driver: one cache file of thumbnails and metadata blocks, keyed by
// CCacheNodeBase keys, read and written by every thread and process of the suite in turn.
//
// The driver does not keep the file open: each operation takes the cross-process lock of the
// cache files, opens the file, works and closes it again, unless a batch holds both over a run
// of operations. Results are 0 for done, 1 for
// nothing found or nothing to do, and negative errors: E_UNEXPECTED while no file is open,
// KDA_E_CACHE_READ_ONLY for writes to a file opened read-only, E_INVALIDARG for missing or
// foreign keys, E_FAIL for a file that cannot be read or written.
//
// A writer killed at any moment leaves a file that the next open accepts: a new entry becomes
// visible only with its hash entry, written last, and the header is written before a node
// points at a block added to it. Rebuilds write a new file beside the old one and rename it
// over it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kba/media/cache_data.h"
#include "kba/media/cache_file_format.h"
#include "kba/media/cache_node.h"
#include "kba/media/cache_file_io.h"
#include "kba/media/cache_files_lock.h"
#include "platform/win/sync.h"
#include "platform/com/hresult.h"

constexpr HRESULT KDA_E_CACHE_READ_ONLY = static_cast<HRESULT>(0xE0000483);
constexpr HRESULT KDA_E_CACHE_NO_SPACE = static_cast<HRESULT>(0xE0000485);

// Named steps at which a test can make a writer die (see crash points).
inline constexpr char kCacheStepBlock[] = "cache-block";
inline constexpr char kCacheStepNode[] = "cache-node";
inline constexpr char kCacheStepHeader[] = "cache-header";
inline constexpr char kCacheStepCompaction[] = "cache-compaction";
inline constexpr char kCacheStepKind[] = "cache-kind";

class CCacheDriverBase {
 public:
  virtual ~CCacheDriverBase() = default;
  virtual GUID GetNodeType() const = 0;
  virtual HRESULT WriteNode(const CCacheNodeBase* key, CCacheDataBase* const* objects, int count) = 0;
  virtual HRESULT ReadNode(const CCacheNodeBase* key, CCacheDataBase* const* objects, int count) = 0;
  virtual HRESULT QueryNode(const CCacheNodeBase* key, bool* exists, bool* hasImage, bool* hasExif) = 0;
  virtual HRESULT DeleteNode(const CCacheNodeBase* key) = 0;
  virtual HRESULT RemoveKind(const GUID& kind) = 0;
  virtual HRESULT Resize(uint32_t capacity) = 0;
  virtual HRESULT GetCounts(int32_t* capacity, int32_t* used) = 0;
  virtual HRESULT IsWritable() const = 0;
};

class CCacheDriverDisk final : public CCacheDriverBase {
 public:
  CCacheDriverDisk() = default;
  ~CCacheDriverDisk() override;
  CCacheDriverDisk(const CCacheDriverDisk&) = delete;
  CCacheDriverDisk& operator=(const CCacheDriverDisk&) = delete;

  // Closes the driver, opens the file and checks its header; true when open.
  bool OpenCacheFile(const wchar_t* path, const CCacheNodeBase& prototype);
  // Without `recreate` opens a valid file first; otherwise, or when that fails, builds a new
  // empty file of the capacity in its place and opens it.
  bool CreateCacheFile(const wchar_t* path, bool recreate, uint32_t capacity, const CCacheNodeBase& prototype);
  // Compacts when worth it, then forgets the file; ends any batch first.
  void CloseCacheFile();
  bool IsOpen() const { return opened_; }

  // Keeps the lock and the open file from BeginBatch to its EndBatch (batches nest), so that a
  // run of operations on one thread shares one open; other threads and processes wait
  // meanwhile. The hit and miss counts of the reads reach the header once, at the end; every
  // other write goes to the file at once, in its usual order. False while closed or when the
  // file cannot be opened (EndBatch is then not called).
  bool BeginBatch();
  void EndBatch();

  GUID GetNodeType() const override { return nodeType_; }
  HRESULT WriteNode(const CCacheNodeBase* key, CCacheDataBase* const* objects, int count) override;
  HRESULT ReadNode(const CCacheNodeBase* key, CCacheDataBase* const* objects, int count) override;
  HRESULT QueryNode(const CCacheNodeBase* key, bool* exists, bool* hasImage, bool* hasExif) override;
  HRESULT DeleteNode(const CCacheNodeBase* key) override;
  HRESULT RemoveKind(const GUID& kind) override;
  HRESULT Resize(uint32_t capacity) override;
  HRESULT GetCounts(int32_t* capacity, int32_t* used) override;
  HRESULT IsWritable() const override;

  // Deletes the node whose key matches exactly (name, size and time), as DeleteNode does: data
  // found unusable after a read goes, a newer version of the file written meanwhile stays.
  HRESULT DeleteExactNode(const CCacheNodeBase* key);

  // Rebuilds the file without its freed space: 0 rebuilt, 1 not needed (unless forced), not
  // open or read-only, E_FAIL on failure.
  HRESULT Compact(bool forced);

 private:
  // A node found by a lookup.
  struct FoundNode {
    uint32_t position = 0;
    CacheNodePrefix prefix{};
    bool sameVersion = false;
  };

  // The file of one operation: the lock, the open handle (nested opens only count) and the
  // header as read. Ends the handle and the lock with its scope.
  class Session;

  HRESULT CheckKey(const CCacheNodeBase* key) const;
  // Within one session looks the key up and runs work(header, found, node): E_UNEXPECTED while
  // closed, KDA_E_CACHE_READ_ONLY when `writes` and the file is read-only, the key check's
  // answer, E_FAIL when the file cannot be read; else the work's result.
  template <typename Work>
  HRESULT WithLookup(const CCacheNodeBase* key, bool exact, bool writes, Work&& work);
  // Takes the lock and opens the file unless a session is open already; false when it cannot be
  // opened (the lock is then held all the same). Leave ends what Enter began.
  bool Enter();
  void Leave(bool entered);
  // Writes the header with the counts the reads added, unless a batch gathers them.
  bool WriteCounts(CacheHeader& header);
  bool ReadAt(uint64_t offset, void* buffer, size_t size);
  bool WriteAt(uint64_t offset, const void* buffer, size_t size);
  uint64_t FileSize();
  bool ReadHeader(CacheHeader& header);
  bool WriteHeader(CacheHeader& header);
  uint64_t NodeOffset(const CacheHeader& header, uint32_t position) const;
  bool WriteHashEntry(const CacheHeader& header, uint32_t position, int32_t entry);
  bool LoadHashTable(const CacheHeader& header);
  // -1 on a read failure, 0 not found, 1 found.
  int Lookup(CacheHeader& header, const CCacheNodeBase& key, bool exact, FoundNode& found);
  bool ReadBlockHeader(const CacheHeader& header, uint64_t position, CacheBlockHeader& block);
  // The chain of a node, in order; false when it leaves the data area or loops.
  bool ReadChain(const CacheHeader& header, uint64_t first, std::vector<std::pair<uint64_t, CacheBlockHeader>>& chain);
  bool LoadChain(CacheHeader& header, const CCacheNodeBase& key, const FoundNode& node,
                 CCacheDataBase* const* objects, int count, bool& stale);
  // Extends the file by `size` and 2 MB when the tail space is smaller than `upTo`, the bytes
  // from the append position to the end of the block about to be written.
  bool GrowFor(CacheHeader& header, uint64_t upTo, uint64_t size);
  // Writes a block at the position pointing to `next`; advances nothing in the header.
  bool WriteBlock(CacheHeader& header, uint64_t at, const GUID& kind, const std::vector<BYTE>& payload, uint64_t next);
  HRESULT AddBlocks(CacheHeader& header, const FoundNode& node, CCacheDataBase* const* objects, int count);
  HRESULT InsertNode(CacheHeader& header, const CCacheNodeBase& key, CCacheDataBase* const* objects, int count);
  HRESULT DeleteMatching(const CCacheNodeBase* key, bool exact);
  bool DeleteAt(CacheHeader& header, uint32_t position, bool writeHeader);
  // Puts the blocks from `first` to `last` (linked already) at the head of the freed chain.
  bool PushFreed(CacheHeader& header, uint64_t first, uint64_t last);
  bool MakeRoom(CacheHeader& header, uint32_t needed);
  bool EvictOldest(CacheHeader& header, uint32_t count);
  bool RepairUsedCount(CacheHeader& header);
  uint32_t FreeEntries() const;
  // Puts the written temporary file in place of the cache file and reopens it.
  bool ReplaceWith(const std::wstring& temporary);
  HRESULT RebuildCompacted(CacheHeader& header);
  HRESULT RebuildResized(uint32_t capacity);

  bool opened_ = false;
  bool readOnly_ = false;
  std::wstring path_;
  std::vector<BYTE> scratch_;
  HANDLE file_ = nullptr;
  int nesting_ = 0;
  int batches_ = 0;
  // Hits and misses not yet in the file's header; WriteHeader adds them.
  uint32_t pendingHits_ = 0;
  uint32_t pendingMisses_ = 0;
  std::vector<int32_t> hashTable_;
  // What the memory copy of the hash table was read from: the sum of the add, delete and
  // compaction counts, with the file's creation time and capacity.
  struct TableStamp {
    uint32_t changes = 0;
    uint64_t created = 0;
    uint32_t capacity = 0;
    friend bool operator==(const TableStamp&, const TableStamp&) = default;
  };
  static TableStamp StampOf(const CacheHeader& header);
  TableStamp hashStamp_{};
  bool hashValid_ = false;
  GUID nodeType_{};
  uint32_t recordSize_ = 0;
};

// The lock, the open file (nested sessions share it) for one operation.
class CCacheDriverDisk::Session {
 public:
  explicit Session(CCacheDriverDisk& driver) : driver_(driver), open_(driver.Enter()) {}
  ~Session() { driver_.Leave(open_); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  explicit operator bool() const { return open_; }

 private:
  CCacheDriverDisk& driver_;
  const bool open_;
};
