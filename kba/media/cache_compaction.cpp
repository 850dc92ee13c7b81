// SPDX-License-Identifier: GPL-3.0-or-later
// Rebuilding the disk-cache file: compaction packs the live nodes and their blocks and drops
// the freed space; resizing gives the file another node capacity. Both write a new file beside
// the cache file and rename it over it, so that a failure or a kill at any point leaves the
// old file whole.
#include <algorithm>
#include <cstring>

#include "kba/file_blocks.h"
#include "kba/kim/crash_points.h"
#include "kba/media/cache_driver.h"
#include "kba/media/cache_file_io.h"
#include "kba/media/cache_files_lock.h"
#include "platform/win/file_handles.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/sync.h"

namespace {

constexpr uint64_t kResizeReserve = 0xA00000;  // 10 MB beyond the rebuilt file's size

// A temporary file beside the cache file, deleted unless it was put in place.
class TemporaryCacheFile {
 public:
  explicit TemporaryCacheFile(const std::wstring& cachePath) : path_(KdaCacheCreateTemporaryBeside(cachePath)) {
    if (!path_.empty()) file_ = KdaCacheOpenFile(path_, false);
  }
  ~TemporaryCacheFile() {
    Close();
    if (!path_.empty()) DeleteFileW(path_.c_str());
  }
  TemporaryCacheFile(const TemporaryCacheFile&) = delete;
  TemporaryCacheFile& operator=(const TemporaryCacheFile&) = delete;

  HANDLE File() const { return file_; }
  const std::wstring& Path() const { return path_; }
  // Sizes the file for `bytes` of content.
  bool Reserve(uint64_t bytes) {
    HANDLE file = file_;
    return file && KdaFileSetSize(&file, static_cast<int64_t>(bytes)) == 0;
  }
  void Close() {
    if (file_) CloseHandle(file_);
    file_ = nullptr;
  }
  // The file was moved into place: nothing is left to delete.
  void Release() { path_.clear(); }

 private:
  std::wstring path_;
  HANDLE file_ = nullptr;
};

uint64_t RebuiltSize(uint32_t recordSize, uint32_t capacity, uint64_t liveBytes) {
  return static_cast<uint64_t>(recordSize + 4) * capacity + liveBytes + kCacheTailReserve + kCacheHeaderSize + 1;
}

// The free bytes of the volume that holds the file's folder, or UINT64_MAX when unknown.
uint64_t FreeSpaceBeside(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  const std::wstring folder = slash == std::wstring::npos ? L"." : path.substr(0, slash + 1);
  ULARGE_INTEGER available{};
  return GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr) ? available.QuadPart : UINT64_MAX;
}

// Writes the header, a table of free hash entries and zeroed node records for the header's
// capacity, and the unused byte.
bool WriteEmptyTables(HANDLE file, const CacheHeader& header, uint32_t recordSize) {
  const std::vector<int32_t> entries(header.capacity, kCacheFreeEntry);
  HANDLE target = file;
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(header.nodeOffset);
  return KdaCacheWriteAt(file, 0, &header, sizeof(header)) &&
         KdaCacheWriteAt(file, header.hashOffset, entries.data(), entries.size() * 4) &&
         SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
         KdaFileFill(&target, 0, static_cast<int64_t>(header.capacity) * recordSize + 1) == 1;
}

}  // namespace

bool CCacheDriverDisk::ReplaceWith(const std::wstring& temporary) {
  KimCrashPoint(kCacheStepCompaction);
  if (!MoveFileExW(temporary.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
  // The running session goes on with the new file.
  if (file_) CloseHandle(file_);
  file_ = KdaCacheOpenFile(path_, readOnly_);
  hashValid_ = false;
  return file_ != nullptr;
}

HRESULT CCacheDriverDisk::Compact(bool forced) {
  if (!opened_ || readOnly_) return S_FALSE;
  Session session(*this);
  CacheHeader header{};
  if (!session || !ReadHeader(header)) return E_FAIL;
  if (!forced && !(header.usedNodes >= header.capacity / 2 && header.freedBytes >= 2 * header.liveBytes)) {
    return S_FALSE;
  }
  if (!LoadHashTable(header)) return E_FAIL;
  return RebuildCompacted(header);
}

HRESULT CCacheDriverDisk::RebuildCompacted(CacheHeader& header) {
  // No more can be live than the data area holds, whatever a damaged header counts.
  const uint64_t live = std::min(header.liveBytes, header.appendPosition - 1);
  TemporaryCacheFile target(path_);
  if (!target.File() || !target.Reserve(RebuiltSize(recordSize_, header.capacity, live))) return E_FAIL;
  CacheHeader packed = header;
  packed.usedNodes = 0;
  packed.liveBytes = 0;
  packed.freedBytes = 0;
  packed.appendPosition = 1;
  packed.freedHead = 0;
  ++packed.compactions;
  packed.tailSpace = live + kCacheTailReserve;
  if (!WriteEmptyTables(target.File(), packed, recordSize_)) return E_FAIL;
  std::vector<int32_t> entries(header.capacity, kCacheFreeEntry);
  std::vector<BYTE> record(recordSize_);
  std::vector<std::pair<uint64_t, CacheBlockHeader>> chain;
  for (uint32_t position = 0; position < header.capacity; ++position) {
    if (hashTable_[position] < 0) continue;
    if (!ReadAt(NodeOffset(header, position), record.data(), record.size())) return E_FAIL;
    CacheNodePrefix prefix{};
    std::memcpy(&prefix, record.data(), sizeof(prefix));
    if (!ReadChain(header, prefix.firstBlock, chain)) continue;  // a damaged node is dropped
    const uint64_t first = packed.appendPosition;
    uint64_t at = first;
    for (size_t i = 0; i < chain.size(); ++i) {
      CacheBlockHeader block = chain[i].second;
      const size_t payload = block.size - sizeof(block);
      if (scratch_.size() < payload) scratch_.resize(payload);
      block.next = i + 1 < chain.size() ? at + block.size : 0;
      if (!ReadAt(header.dataBase + chain[i].first + sizeof(block), scratch_.data(), payload) ||
          !KdaCacheWriteAt(target.File(), packed.dataBase + at, &block, sizeof(block)) ||
          !KdaCacheWriteAt(target.File(), packed.dataBase + at + sizeof(block), scratch_.data(), payload)) {
        return E_FAIL;
      }
      at += block.size;
    }
    prefix.firstBlock = chain.empty() ? 0 : first;
    prefix.nodeSize = at - first;
    std::memcpy(record.data(), &prefix, sizeof(prefix));
    if (!KdaCacheWriteAt(target.File(), NodeOffset(packed, packed.usedNodes), record.data(), record.size())) {
      return E_FAIL;
    }
    entries[packed.usedNodes] = hashTable_[position];
    packed.appendPosition = at;
    packed.liveBytes += prefix.nodeSize;
    packed.tailSpace -= std::min(packed.tailSpace, prefix.nodeSize);
    ++packed.usedNodes;
  }
  if (!KdaCacheWriteAt(target.File(), 0, &packed, sizeof(packed)) ||
      !KdaCacheWriteAt(target.File(), packed.hashOffset, entries.data(), entries.size() * 4)) {
    return E_FAIL;
  }
  target.Close();
  if (!ReplaceWith(target.Path())) return E_FAIL;
  target.Release();
  header = packed;
  return S_OK;
}

HRESULT CCacheDriverDisk::Resize(uint32_t capacity) {
  if (!opened_) return E_UNEXPECTED;
  if (readOnly_) return KDA_E_CACHE_READ_ONLY;
  if (capacity == 0 || capacity > kCacheMaxCapacity) return E_INVALIDARG;
  Session session(*this);
  CacheHeader header{};
  if (!session || !ReadHeader(header)) return E_FAIL;
  if (capacity == header.capacity) return S_FALSE;
  const uint64_t need = static_cast<uint64_t>(std::max(header.capacity, capacity)) * (recordSize_ + 4) +
                        kCacheHeaderSize + 1 + header.liveBytes + kResizeReserve;
  if (FreeSpaceBeside(path_) < need) return KDA_E_CACHE_NO_SPACE;
  if (!LoadHashTable(header)) return E_FAIL;
  if (capacity < header.capacity - FreeEntries() && !MakeRoom(header, header.capacity - capacity)) return E_FAIL;
  if (const HRESULT compacted = RebuildCompacted(header); FAILED(compacted)) return compacted;
  return RebuildResized(capacity);
}

HRESULT CCacheDriverDisk::RebuildResized(uint32_t capacity) {
  CacheHeader old{};
  if (!ReadHeader(old)) return E_FAIL;
  TemporaryCacheFile target(path_);
  if (!target.File()) return E_FAIL;
  CacheHeader resized = KdaCacheNewHeader(capacity, recordSize_, nodeType_);
  resized.created = old.created;
  resized.liveBytes = old.liveBytes;
  resized.appendPosition = old.appendPosition;
  resized.usedNodes = old.usedNodes;
  std::memcpy(&resized.hits, &old.hits, 6 * sizeof(uint32_t));
  resized.tailSpace = kCacheTailReserve;
  if (!target.Reserve(RebuiltSize(recordSize_, capacity, old.liveBytes)) ||
      !WriteEmptyTables(target.File(), resized, recordSize_)) {
    return E_FAIL;
  }
  // Compaction packed the used nodes to the front of both tables.
  std::vector<BYTE> tables(static_cast<size_t>(old.usedNodes) * recordSize_);
  std::vector<int32_t> entries(old.usedNodes);
  if (!ReadAt(old.hashOffset, entries.data(), entries.size() * 4) ||
      !ReadAt(old.nodeOffset, tables.data(), tables.size()) ||
      !KdaCacheWriteAt(target.File(), resized.hashOffset, entries.data(), entries.size() * 4) ||
      !KdaCacheWriteAt(target.File(), resized.nodeOffset, tables.data(), tables.size())) {
    return E_FAIL;
  }
  LARGE_INTEGER from{};
  LARGE_INTEGER to{};
  from.QuadPart = static_cast<LONGLONG>(old.dataBase + 1);
  to.QuadPart = static_cast<LONGLONG>(resized.dataBase + 1);
  HANDLE source = file_;
  HANDLE destination = target.File();
  const uint64_t dataBytes = FileSize() - (old.dataBase + 1);
  if (!SetFilePointerEx(source, from, nullptr, FILE_BEGIN) || !SetFilePointerEx(destination, to, nullptr, FILE_BEGIN) ||
      KdaFileCopyData(&destination, &source, static_cast<int64_t>(dataBytes)) != 1) {
    return E_FAIL;
  }
  target.Close();
  if (!ReplaceWith(target.Path())) return E_FAIL;
  target.Release();
  return S_OK;
}
