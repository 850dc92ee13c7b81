// SPDX-License-Identifier: GPL-3.0-or-later
// The disk-cache driver: opening and building the file, the per-operation session, lookups
// and the node reads and writes.
#include <algorithm>
#include <cstring>

#include "kba/kim/crash_points.h"
#include "kba/media/cache_driver.h"
#include "kba/media/cache_file_io.h"
#include "kba/media/cache_files_lock.h"
#include "kba/media/util.h"
#include "platform/win/file_handles.h"
#include "platform/win/file_ops.h"
#include "platform/win/sync.h"

namespace {

constexpr size_t kScratchBytes = 8192;

}  // namespace

CCacheDriverDisk::~CCacheDriverDisk() { CloseCacheFile(); }

CCacheDriverDisk::TableStamp CCacheDriverDisk::StampOf(const CacheHeader& header) {
  return {header.adds + header.deletes + header.compactions,
          (static_cast<uint64_t>(header.created.dwHighDateTime) << 32) | header.created.dwLowDateTime,
          header.capacity};
}

bool CCacheDriverDisk::Enter() {
  KdaCacheFilesLock();
  if (nesting_ == 0) file_ = KdaCacheOpenFile(path_, readOnly_);
  if (!file_) return false;
  ++nesting_;
  return true;
}

void CCacheDriverDisk::Leave(bool entered) {
  if (entered && nesting_ == 1) {
    CacheHeader header{};
    // Counts lost to a header that no longer reads are only statistics.
    if ((pendingHits_ || pendingMisses_) && ReadHeader(header)) WriteHeader(header);
    pendingHits_ = pendingMisses_ = 0;
    CloseHandle(file_);
    file_ = nullptr;
  }
  if (entered) --nesting_;
  KdaCacheFilesUnlock();
}

bool CCacheDriverDisk::BeginBatch() {
  if (!opened_) return false;
  if (!Enter()) {
    Leave(false);
    return false;
  }
  ++batches_;
  return true;
}

void CCacheDriverDisk::EndBatch() {
  if (batches_ == 0) return;
  --batches_;
  Leave(true);
}

bool CCacheDriverDisk::WriteCounts(CacheHeader& header) { return batches_ > 0 || WriteHeader(header); }

bool CCacheDriverDisk::ReadAt(uint64_t offset, void* buffer, size_t size) {
  return KdaCacheReadAt(file_, offset, buffer, size);
}

bool CCacheDriverDisk::WriteAt(uint64_t offset, const void* buffer, size_t size) {
  return KdaCacheWriteAt(file_, offset, buffer, size);
}

uint64_t CCacheDriverDisk::FileSize() { return KdaCacheFileSize(file_); }

bool CCacheDriverDisk::ReadHeader(CacheHeader& header) {
  // One read: a header of another size fails the validity check.
  return ReadAt(0, &header, sizeof(header)) && KdaCacheHeaderValid(header, nodeType_, recordSize_, FileSize());
}

bool CCacheDriverDisk::WriteHeader(CacheHeader& header) {
  header.hits += pendingHits_;
  header.misses += pendingMisses_;
  pendingHits_ = pendingMisses_ = 0;
  if (!WriteAt(0, &header, sizeof(header))) return false;
  // The memory copy of the table follows every change this driver makes.
  if (hashValid_) hashStamp_ = StampOf(header);
  return true;
}

uint64_t CCacheDriverDisk::NodeOffset(const CacheHeader& header, uint32_t position) const {
  return header.nodeOffset + static_cast<uint64_t>(position) * recordSize_;
}

bool CCacheDriverDisk::WriteHashEntry(const CacheHeader& header, uint32_t position, int32_t entry) {
  if (hashValid_ && position < hashTable_.size()) hashTable_[position] = entry;
  return WriteAt(header.hashOffset + 4ull * position, &entry, sizeof(entry));
}

bool CCacheDriverDisk::LoadHashTable(const CacheHeader& header) {
  if (hashValid_ && hashStamp_ == StampOf(header) && hashTable_.size() == header.capacity) return true;
  hashValid_ = false;
  hashTable_.assign(header.capacity, kCacheFreeEntry);
  if (!ReadAt(header.hashOffset, hashTable_.data(), hashTable_.size() * sizeof(int32_t))) {
    hashTable_.clear();
    return false;
  }
  hashStamp_ = StampOf(header);
  hashValid_ = true;
  return true;
}

uint32_t CCacheDriverDisk::FreeEntries() const {
  return static_cast<uint32_t>(std::count_if(hashTable_.begin(), hashTable_.end(), [](int32_t e) { return e < 0; }));
}

HRESULT CCacheDriverDisk::CheckKey(const CCacheNodeBase* key) const {
  if (!key || !key->IsValid() || key->GetTypeId() != nodeType_) return E_INVALIDARG;
  return key->GetHash() == kCacheNoHash ? S_FALSE : S_OK;
}

int CCacheDriverDisk::Lookup(CacheHeader& header, const CCacheNodeBase& key, bool exact, FoundNode& found) {
  if (!LoadHashTable(header)) return -1;
  const auto hash = static_cast<int32_t>(key.GetHash());
  std::vector<BYTE> record(recordSize_);
  for (uint32_t position = 0; position < header.capacity; ++position) {
    if (hashTable_[position] != hash) continue;
    if (!ReadAt(NodeOffset(header, position), record.data(), record.size())) return -1;
    bool sameVersion = false;
    if (!key.Match(record.data() + sizeof(CacheNodePrefix), record.size() - sizeof(CacheNodePrefix), exact,
                   &sameVersion)) {
      continue;
    }
    found.position = position;
    std::memcpy(&found.prefix, record.data(), sizeof(found.prefix));
    found.sameVersion = exact || sameVersion;
    return 1;
  }
  return 0;
}

template <typename Work>
HRESULT CCacheDriverDisk::WithLookup(const CCacheNodeBase* key, bool exact, bool writes, Work&& work) {
  if (!opened_) return E_UNEXPECTED;
  if (writes && readOnly_) return KDA_E_CACHE_READ_ONLY;
  if (const HRESULT checked = CheckKey(key); checked != S_OK) return checked;
  Session session(*this);
  CacheHeader header{};
  if (!session || !ReadHeader(header)) return E_FAIL;
  FoundNode node;
  const int found = Lookup(header, *key, exact, node);
  return found < 0 ? E_FAIL : work(header, found > 0, node);
}

bool CCacheDriverDisk::ReadBlockHeader(const CacheHeader& header, uint64_t position, CacheBlockHeader& block) {
  if (position == 0 || position >= header.appendPosition) return false;
  if (!ReadAt(header.dataBase + position, &block, sizeof(block))) return false;
  return block.size >= sizeof(CacheBlockHeader) && block.size <= header.appendPosition - position;
}

bool CCacheDriverDisk::ReadChain(const CacheHeader& header, uint64_t first,
                                 std::vector<std::pair<uint64_t, CacheBlockHeader>>& chain) {
  chain.clear();
  // No chain has more blocks than the data area can hold, so a loop ends as damage.
  const uint64_t limit = header.appendPosition / sizeof(CacheBlockHeader) + 1;
  for (uint64_t position = first; position != 0;) {
    CacheBlockHeader block{};
    if (chain.size() >= limit || !ReadBlockHeader(header, position, block)) return false;
    chain.emplace_back(position, block);
    position = block.next == position ? 0 : block.next;
  }
  return true;
}

bool CCacheDriverDisk::LoadChain(CacheHeader& header, const CCacheNodeBase& key, const FoundNode& node,
                                 CCacheDataBase* const* objects, int count, bool& stale) {
  std::vector<std::pair<uint64_t, CacheBlockHeader>> chain;
  if (!ReadChain(header, node.prefix.firstBlock, chain)) {
    stale = true;  // a damaged chain is dropped like stale data
    return false;
  }
  const std::wstring path = key.GetFullPath();
  for (const auto& [position, block] : chain) {
    if (std::all_of(objects, objects + count, [](CCacheDataBase* o) { return !o || o->HasData(); })) break;
    const auto kind = block.kind;
    CCacheDataBase* const* target = std::find_if(objects, objects + count, [kind](CCacheDataBase* o) {
      return o && !o->HasData() && o->GetKind() == kind;
    });
    if (target == objects + count) continue;
    const size_t payload = block.size - sizeof(CacheBlockHeader);
    if (scratch_.size() < payload) scratch_.resize(payload);
    if (!ReadAt(header.dataBase + position + sizeof(CacheBlockHeader), scratch_.data(), payload)) return false;
    if (!(*target)->Load(scratch_.data(), payload, path.empty() ? nullptr : path.c_str(), &stale)) {
      stale = stale || (*target)->GetKind() == kCacheKindImage;  // an undecodable thumbnail is damage
      return false;
    }
  }
  return true;
}

HRESULT CCacheDriverDisk::ReadNode(const CCacheNodeBase* key, CCacheDataBase* const* objects, int count) {
  for (int i = 0; objects && i < count; ++i) {
    if (objects[i]) objects[i]->Clear();
  }
  return WithLookup(key, true, false, [&](CacheHeader& header, bool found, FoundNode& node) -> HRESULT {
    if (!found) {
      if (readOnly_) return S_FALSE;
      ++pendingMisses_;
      if (!WriteCounts(header)) return E_FAIL;
      return S_FALSE;
    }
    if (node.prefix.firstBlock == 0 || !objects || count <= 0) return S_OK;
    bool stale = false;
    if (!LoadChain(header, *key, node, objects, count, stale)) {
      for (int i = 0; i < count; ++i) {
        if (objects[i]) objects[i]->Clear();
      }
      if (!stale) return E_FAIL;
      if (!readOnly_ && !DeleteAt(header, node.position, true)) return E_FAIL;
      return S_FALSE;
    }
    const bool loaded = std::any_of(objects, objects + count, [](CCacheDataBase* o) { return o && o->HasData(); });
    if (!loaded || readOnly_) return S_OK;
    node.prefix.accessStamp = KdaCacheAccessStamp(header.created);
    ++pendingHits_;
    const bool written =
        WriteAt(NodeOffset(header, node.position), &node.prefix, sizeof(node.prefix)) && WriteCounts(header);
    return written ? S_OK : E_FAIL;
  });
}

HRESULT CCacheDriverDisk::QueryNode(const CCacheNodeBase* key, bool* exists, bool* hasImage, bool* hasExif) {
  if (opened_ && (!key || (!exists && !hasImage && !hasExif))) return E_INVALIDARG;
  for (bool* flag : {exists, hasImage, hasExif}) {
    if (flag) *flag = false;
  }
  return WithLookup(key, true, false, [&](CacheHeader& header, bool found, FoundNode& node) -> HRESULT {
    if (!found) return S_FALSE;
    if (exists) *exists = true;
    std::vector<std::pair<uint64_t, CacheBlockHeader>> chain;
    if (!ReadChain(header, node.prefix.firstBlock, chain)) return E_FAIL;
    for (const auto& entry : chain) {
      if (hasImage && entry.second.kind == kCacheKindImage) *hasImage = true;
      if (hasExif && entry.second.kind == kCacheKindExif) *hasExif = true;
    }
    return S_OK;
  });
}

HRESULT CCacheDriverDisk::WriteNode(const CCacheNodeBase* key, CCacheDataBase* const* objects, int count) {
  if (opened_ && (!objects || count <= 0 || !key || key->GetTypeId() != nodeType_)) return E_INVALIDARG;
  return WithLookup(key, false, true, [&](CacheHeader& header, bool found, FoundNode& node) -> HRESULT {
    if (found && node.sameVersion) return AddBlocks(header, node, objects, count);
    if (found && !DeleteAt(header, node.position, true)) return E_FAIL;
    return InsertNode(header, *key, objects, count);
  });
}

bool CCacheDriverDisk::WriteBlock(CacheHeader& header, uint64_t at, const GUID& kind, const std::vector<BYTE>& payload,
                                  uint64_t next) {
  const CacheBlockHeader block{sizeof(CacheBlockHeader) + payload.size(), next, kind};
  return WriteAt(header.dataBase + at, &block, sizeof(block)) &&
         WriteAt(header.dataBase + at + sizeof(block), payload.data(), payload.size());
}

HRESULT CCacheDriverDisk::AddBlocks(CacheHeader& header, const FoundNode& node, CCacheDataBase* const* objects,
                                    int count) {
  std::vector<std::pair<uint64_t, CacheBlockHeader>> chain;
  if (!ReadChain(header, node.prefix.firstBlock, chain)) return E_FAIL;
  CacheNodePrefix prefix = node.prefix;
  bool added = false;
  for (int i = 0; i < count; ++i) {
    CCacheDataBase* object = objects[i];
    if (!object || !object->HasData()) continue;
    const GUID kind = object->GetKind();
    if (std::any_of(chain.begin(), chain.end(), [&](const auto& entry) { return entry.second.kind == kind; })) continue;
    const std::vector<BYTE> payload = object->Save();
    if (payload.empty()) continue;
    const uint64_t size = sizeof(CacheBlockHeader) + payload.size();
    const uint64_t at = header.appendPosition;
    if (!GrowFor(header, size, size) || !WriteBlock(header, at, kind, payload, prefix.firstBlock)) return E_FAIL;
    chain.emplace_back(at, CacheBlockHeader{size, prefix.firstBlock, kind});
    prefix.firstBlock = at;
    prefix.nodeSize += size;
    header.liveBytes += size;
    header.appendPosition += size;
    header.tailSpace -= std::min(header.tailSpace, size);
    added = true;
  }
  if (!added) return S_FALSE;
  KimCrashPoint(kCacheStepBlock);
  prefix.accessStamp = KdaCacheAccessStamp(header.created);
  ++header.adds;
  // The header owns the new blocks before the node points at them, so that no later write
  // can reuse their space while the node still reaches it.
  if (!WriteHeader(header)) return E_FAIL;
  KimCrashPoint(kCacheStepHeader);
  return WriteAt(NodeOffset(header, node.position), &prefix, sizeof(prefix)) ? S_OK : E_FAIL;
}

HRESULT CCacheDriverDisk::InsertNode(CacheHeader& header, const CCacheNodeBase& key, CCacheDataBase* const* objects,
                                     int count) {
  if (!MakeRoom(header, 1)) return E_FAIL;
  const auto free = std::find_if(hashTable_.begin(), hashTable_.end(), [](int32_t e) { return e < 0; });
  if (free == hashTable_.end()) return E_FAIL;
  const auto position = static_cast<uint32_t>(free - hashTable_.begin());
  std::vector<std::pair<GUID, std::vector<BYTE>>> payloads;
  for (int i = 0; i < count; ++i) {
    std::vector<BYTE> payload = objects[i] && objects[i]->HasData() ? objects[i]->Save() : std::vector<BYTE>{};
    if (payload.empty()) {
      ++header.failedInserts;
      WriteHeader(header);
      return E_FAIL;
    }
    payloads.emplace_back(objects[i]->GetKind(), std::move(payload));
  }
  uint64_t at = header.appendPosition;
  for (size_t i = 0; i < payloads.size(); ++i) {
    const uint64_t size = sizeof(CacheBlockHeader) + payloads[i].second.size();
    const uint64_t next = i + 1 < payloads.size() ? at + size : 0;
    if (!GrowFor(header, at + size - header.appendPosition, size) ||
        !WriteBlock(header, at, payloads[i].first, payloads[i].second, next)) {
      return E_FAIL;
    }
    at += size;
  }
  KimCrashPoint(kCacheStepBlock);
  const uint64_t total = at - header.appendPosition;
  std::vector<BYTE> record(recordSize_);
  const CacheNodePrefix prefix{KdaCacheAccessStamp(header.created), header.appendPosition, total};
  std::memcpy(record.data(), &prefix, sizeof(prefix));
  std::memcpy(record.data() + sizeof(prefix), key.GetRecord(), key.GetRecordSize());
  if (!WriteAt(NodeOffset(header, position), record.data(), record.size())) return E_FAIL;
  KimCrashPoint(kCacheStepNode);
  header.appendPosition += total;
  header.liveBytes += total;
  header.tailSpace -= std::min(header.tailSpace, total);
  ++header.usedNodes;
  ++header.adds;
  if (!WriteHeader(header)) return E_FAIL;
  KimCrashPoint(kCacheStepHeader);
  // The entry becomes visible last, with everything it needs in place.
  return WriteHashEntry(header, position, static_cast<int32_t>(key.GetHash())) ? S_OK : E_FAIL;
}

HRESULT CCacheDriverDisk::DeleteMatching(const CCacheNodeBase* key, bool exact) {
  return WithLookup(key, exact, true, [&](CacheHeader& header, bool found, FoundNode& node) -> HRESULT {
    if (!found) return S_FALSE;
    return DeleteAt(header, node.position, true) ? S_OK : E_FAIL;
  });
}

HRESULT CCacheDriverDisk::DeleteNode(const CCacheNodeBase* key) { return DeleteMatching(key, false); }

HRESULT CCacheDriverDisk::DeleteExactNode(const CCacheNodeBase* key) { return DeleteMatching(key, true); }

HRESULT CCacheDriverDisk::GetCounts(int32_t* capacity, int32_t* used) {
  if (capacity) *capacity = -1;
  if (used) *used = -1;
  if (!opened_) return E_UNEXPECTED;
  Session session(*this);
  CacheHeader header{};
  if (!session || !ReadHeader(header)) return E_FAIL;
  if (capacity) *capacity = static_cast<int32_t>(header.capacity);
  if (used) *used = static_cast<int32_t>(header.usedNodes);
  return S_OK;
}

HRESULT CCacheDriverDisk::IsWritable() const {
  if (!opened_) return E_UNEXPECTED;
  return readOnly_ ? 0 : 1;
}

bool CCacheDriverDisk::OpenCacheFile(const wchar_t* path, const CCacheNodeBase& prototype) {
  CloseCacheFile();
  if (!path || !path[0]) return false;
  path_ = path;
  nodeType_ = prototype.GetTypeId();
  recordSize_ = static_cast<uint32_t>(sizeof(CacheNodePrefix) + prototype.GetRecordSize());
  KdaCacheFilesGuard lock;
  readOnly_ = false;
  file_ = KdaCacheOpenFile(path_, false);
  if (!file_) {
    readOnly_ = true;
    file_ = KdaCacheOpenFile(path_, true);
  }
  if (!file_) return false;
  CacheHeader header{};
  const bool valid = ReadHeader(header);
  CloseHandle(file_);
  file_ = nullptr;
  if (!valid) return false;
  scratch_.assign(kScratchBytes, 0);
  hashValid_ = false;
  opened_ = true;
  return true;
}

bool CCacheDriverDisk::CreateCacheFile(const wchar_t* path, bool recreate, uint32_t capacity,
                                       const CCacheNodeBase& prototype) {
  if (!recreate && OpenCacheFile(path, prototype)) return true;
  CloseCacheFile();
  if (!path || !path[0] || capacity == 0 || capacity > kCacheMaxCapacity) return false;
  path_ = path;
  nodeType_ = prototype.GetTypeId();
  recordSize_ = static_cast<uint32_t>(sizeof(CacheNodePrefix) + prototype.GetRecordSize());
  {
    KdaCacheFilesGuard lock;
    if (!KdaUtilCreateDirectoryPath(path, TRUE, TRUE)) return false;
    const std::wstring temporary = KdaCacheCreateTemporaryBeside(path_);
    if (temporary.empty()) return false;
    HANDLE file = KdaCacheOpenFile(temporary, false);
    CacheHeader header = KdaCacheNewHeader(capacity, recordSize_, nodeType_);
    const std::vector<int32_t> entries(capacity, kCacheFreeEntry);
    // The node area starts as zeros: writing its last byte makes the file that long, and the
    // file system gives the bytes before it as zeros without their being written.
    const uint64_t nodesEnd = header.nodeOffset + static_cast<uint64_t>(capacity) * recordSize_;
    const BYTE zero = 0;
    const bool written = file && KdaCacheWriteAt(file, 0, &header, sizeof(header)) &&
                         KdaCacheWriteAt(file, header.hashOffset, entries.data(), entries.size() * 4) &&
                         KdaCacheWriteAt(file, nodesEnd, &zero, 1);
    if (file) CloseHandle(file);
    if (!written || !MoveFileExW(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
      DeleteFileW(temporary.c_str());
      return false;
    }
  }
  return OpenCacheFile(path, prototype);
}

void CCacheDriverDisk::CloseCacheFile() {
  if (!opened_) return;
  while (batches_ > 0) EndBatch();
  Compact(false);
  hashTable_.clear();
  hashValid_ = false;
  scratch_.clear();
  scratch_.shrink_to_fit();
  nodeType_ = GUID{};
  recordSize_ = 0;
  opened_ = false;
}
