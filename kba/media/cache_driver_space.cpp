// SPDX-License-Identifier: GPL-3.0-or-later
// The disk-cache driver's space: growing the file, deleting nodes into the freed chain,
// evicting the least recently used nodes and removing one kind of data from every node.
#include <algorithm>
#include <queue>

#include "kba/kim/crash_points.h"
#include "kba/media/cache_driver.h"
#include "kba/media/cache_file_io.h"
#include "kba/media/cache_files_lock.h"

bool CCacheDriverDisk::GrowFor(CacheHeader& header, uint64_t upTo, uint64_t size) {
  if (header.tailSpace >= upTo) return true;
  const BYTE zero = 0;
  if (!WriteAt(FileSize() + size + kCacheTailReserve - 1, &zero, 1)) return false;
  header.tailSpace += size + kCacheTailReserve;
  return true;
}

bool CCacheDriverDisk::PushFreed(CacheHeader& header, uint64_t first, uint64_t last) {
  if (!WriteAt(header.dataBase + last + offsetof(CacheBlockHeader, next), &header.freedHead, 8)) return false;
  header.freedHead = first;
  return true;
}

bool CCacheDriverDisk::DeleteAt(CacheHeader& header, uint32_t position, bool writeHeader) {
  if (!WriteHashEntry(header, position, kCacheFreeEntry)) return false;
  CacheNodePrefix prefix{};
  if (!ReadAt(NodeOffset(header, position), &prefix, sizeof(prefix))) return false;
  std::vector<std::pair<uint64_t, CacheBlockHeader>> chain;
  // A damaged chain is left out of the freed chain; compaction drops its space anyway.
  if (prefix.firstBlock != 0 && ReadChain(header, prefix.firstBlock, chain) && !chain.empty() &&
      !PushFreed(header, prefix.firstBlock, chain.back().first)) {
    return false;
  }
  ++header.deletes;
  if (header.usedNodes > 0) --header.usedNodes;
  const uint64_t size = std::min(prefix.nodeSize, header.liveBytes);
  header.liveBytes -= size;
  header.freedBytes += size;
  return !writeHeader || WriteHeader(header);
}

bool CCacheDriverDisk::RepairUsedCount(CacheHeader& header) {
  const uint32_t used = header.capacity - FreeEntries();
  if (used == header.usedNodes) return true;
  header.usedNodes = used;
  return WriteHeader(header);
}

bool CCacheDriverDisk::EvictOldest(CacheHeader& header, uint32_t count) {
  if (count == 0) return true;
  // The `count` smallest access stamps met, the largest on top; a later node of an equal
  // stamp does not replace an earlier one.
  std::priority_queue<std::pair<uint64_t, uint32_t>> oldest;
  for (uint32_t position = 0; position < header.capacity; ++position) {
    if (hashTable_[position] < 0) continue;
    uint64_t stamp = 0;
    if (!ReadAt(NodeOffset(header, position), &stamp, sizeof(stamp))) return false;
    if (oldest.size() < count) {
      oldest.emplace(stamp, position);
    } else if (stamp < oldest.top().first) {
      oldest.pop();
      oldest.emplace(stamp, position);
    }
  }
  for (; !oldest.empty(); oldest.pop()) {
    if (!DeleteAt(header, oldest.top().second, false)) return false;
  }
  return WriteHeader(header);
}

bool CCacheDriverDisk::MakeRoom(CacheHeader& header, uint32_t needed) {
  // A used-node count that the table contradicts is set right first: an insert must never
  // count past the capacity, which would make the header invalid.
  if (!LoadHashTable(header) || !RepairUsedCount(header)) return false;
  if (FreeEntries() >= needed) return true;
  const uint32_t evicted = std::max({header.capacity / 10, needed, 1u});
  const uint32_t used = header.usedNodes;
  const uint32_t count = std::min(used, used + evicted > header.capacity ? used + evicted - header.capacity : 0);
  return EvictOldest(header, count) && FreeEntries() >= needed;
}

HRESULT CCacheDriverDisk::RemoveKind(const GUID& kind) {
  if (!opened_) return E_UNEXPECTED;
  if (readOnly_) return KDA_E_CACHE_READ_ONLY;
  Session session(*this);
  CacheHeader header{};
  if (!session || !ReadHeader(header) || !LoadHashTable(header)) return E_FAIL;
  bool removed = false;
  for (uint32_t position = 0; position < header.capacity; ++position) {
    if (hashTable_[position] < 0) continue;
    CacheNodePrefix prefix{};
    std::vector<std::pair<uint64_t, CacheBlockHeader>> chain;
    if (!ReadAt(NodeOffset(header, position), &prefix, sizeof(prefix))) return E_FAIL;
    if (!ReadChain(header, prefix.firstBlock, chain)) continue;
    const auto ofKind = [&](const auto& entry) { return entry.second.kind == kind; };
    if (std::none_of(chain.begin(), chain.end(), ofKind)) continue;
    removed = true;
    if (std::all_of(chain.begin(), chain.end(), ofKind)) {
      if (!DeleteAt(header, position, false)) return E_FAIL;
      continue;
    }
    // Unlinks the blocks of the kind: each predecessor (or the node) takes the next position.
    // The link is written before the block joins the freed chain, so that a writer killed in
    // between never leaves the node's chain running on into blocks of deleted nodes.
    const uint64_t nodeLink = NodeOffset(header, position) + offsetof(CacheNodePrefix, firstBlock);
    uint64_t linkOffset = nodeLink;
    for (const auto& [at, block] : chain) {
      const uint64_t next = block.next == at ? 0 : block.next;
      if (block.kind != kind) {
        linkOffset = header.dataBase + at + offsetof(CacheBlockHeader, next);
        continue;
      }
      if (linkOffset == nodeLink) prefix.firstBlock = next;
      if (!WriteAt(linkOffset, &next, sizeof(next)) || !PushFreed(header, at, at)) return E_FAIL;
      KimCrashPoint(kCacheStepKind);
      prefix.nodeSize -= std::min(prefix.nodeSize, block.size);
      header.liveBytes -= std::min(header.liveBytes, block.size);
      header.freedBytes += block.size;
    }
    if (!WriteAt(NodeOffset(header, position), &prefix, sizeof(prefix))) return E_FAIL;
  }
  if (!removed) return S_FALSE;
  ++header.deletes;
  return WriteHeader(header) ? S_OK : E_FAIL;
}
