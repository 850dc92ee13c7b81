// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/src/compound_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/win/text.h"

namespace kp::com::cfb {
namespace {

// These four marks share the table with sector numbers. Chain walks turn them away by comparing
// each value with the table's size before using it as an index.
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
constexpr size_t kSector = 512;
constexpr size_t kMini = 64;
constexpr size_t kEntrySize = 128;
// 512 / 4 = 128 table slots in a sector.
constexpr size_t kPerSector = kSector / 4;
// The index slots that fit in the header from byte 76 on: (512 - 76) / 4 = 109.
constexpr size_t kHeaderDifat = 109;
// The 64-byte name field holds 32 units, one of them the terminator.
constexpr size_t kNameUnits = 31;
constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// The numbers are put together byte by byte, low byte first, so neither the host's byte order nor
// alignment matters: 34 12 reads as 0x1234.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | static_cast<uint32_t>(Get16(p + 2)) << 16; }
uint64_t Get64(const uint8_t* p) { return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32; }
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, static_cast<uint16_t>(v));
  Put16(p + 2, static_cast<uint16_t>(v >> 16));
}
void Put64(uint8_t* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Rounds up: 0 bytes need 0 sectors, 512 need 1, 513 need 2.
size_t Sectors(uint64_t bytes, size_t unit) { return static_cast<size_t>((bytes + unit - 1) / unit); }

// The size alone picks the kind of sector, so changing an entry's size can change how its
// `sectors` are to be read. The root is exempt because its chain is the space the mini sectors
// live in.
bool IsMini(uint32_t id, uint64_t size) { return id != kRootEntry && size < kMiniStreamCutoff; }

}  // namespace

// Marks sectors as taken by one chain, so that no two chains share a sector and no walk runs
// longer than the file has sectors.
class SectorOwners {
 public:
  explicit SectorOwners(size_t count) : taken_(count, false) {}
  // False for a number out of range as well as for one already taken; callers treat both as
  // damage. A chain that loops fails at the first sector it meets again.
  bool Take(uint32_t sector) {
    if (sector >= taken_.size() || taken_[sector]) return false;
    taken_[sector] = true;
    return true;
  }

 private:
  std::vector<bool> taken_;
};

// The platform's simple upper case of one UTF-16 unit (a surrogate stays as it is).
wchar_t UpperCase(char16_t c) {
  wchar_t upper = c;
  CharUpperBuffW(&upper, 1);
  return upper;
}

int CompareNames(std::u16string_view a, std::u16string_view b) {
  // Length decides before any letter does, so "b" sorts before "aa".
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    const wchar_t x = UpperCase(a[i]);
    const wchar_t y = UpperCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

CompoundFile::CompoundFile(std::unique_ptr<Medium> medium, bool writable)
    : medium_(std::move(medium)), writable_(writable) {}

// Writes pending tables; a failure here has nobody to go to, so callers who need the result must
// Flush themselves.
CompoundFile::~CompoundFile() { Flush(false); }

// Empties the medium, then flushes a directory holding just the root, so that the medium is a
// complete compound file before the first element is added.
HRESULT CompoundFile::Create(std::unique_ptr<Medium> medium, std::unique_ptr<CompoundFile>& file) {
  try {
    file.reset(new CompoundFile(std::move(medium), true));
    HRESULT result = file->medium_->Resize(0);
    if (FAILED(result)) return result;
    Entry root;
    root.name = u"Root Entry";
    root.type = EntryType::kRoot;
    file->entries_.push_back(std::move(root));
    file->dirty_ = true;
    return file->Flush(false);
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT CompoundFile::Open(std::unique_ptr<Medium> medium, bool writable, std::unique_ptr<CompoundFile>& file) {
  try {
    file.reset(new CompoundFile(std::move(medium), writable));
    const HRESULT result = file->Load();
    // A file that did not load is left as it was.
    if (FAILED(result)) file->dirty_ = false;
    return result;
  } catch (const std::bad_alloc&) {
    if (file) file->dirty_ = false;
    return STG_E_INSUFFICIENTMEMORY;
  }
}

// Marks the file dirty before handing out the reference, since a change made through it can't be
// noticed later. The reference lasts until Add grows `entries_`.
Entry& CompoundFile::mutable_entry(uint32_t id) {
  dirty_ = true;
  return entries_[id];
}

// Loading ------------------------------------------------------------------------------------

HRESULT CompoundFile::Load() {
  uint64_t size = 0;
  HRESULT result = medium_->Size(size);
  if (FAILED(result)) return result;
  uint8_t header[kSector] = {};
  size_t got = 0;
  result = medium_->ReadAt(0, header, kSector, got);
  if (FAILED(result)) return result;
  // Checked before the length, so a short file that is no compound file gets this answer and not
  // the one for a bad header.
  if (got < sizeof(kSignature) || std::memcmp(header, kSignature, sizeof(kSignature)) != 0) {
    return STG_E_FILEALREADYEXISTS;
  }
  // The shifts must match the fixed sizes used throughout: 1 << 9 = 512 and 1 << 6 = 64.
  if (got < kSector || Get16(header + 26) != 3 || Get16(header + 28) != 0xFFFE || Get16(header + 30) != 9 ||
      Get16(header + 32) != 6 || Get32(header + 56) != kMiniStreamCutoff) {
    return STG_E_INVALIDHEADER;
  }
  // Counts a cut-off last sector as a whole one: a 1300-byte file has 788 bytes after the header,
  // so 2 sectors.
  const uint64_t sector_count = (size - kSector) / kSector + ((size - kSector) % kSector ? 1 : 0);
  SectorOwners owners(static_cast<size_t>(sector_count));
  // The allocation table comes first because following any chain needs it.
  result = LoadFat(header, sector_count);
  if (FAILED(result)) return result;
  // The tables' own sectors are claimed before any chain, so a stream that points into them is
  // found to be damage.
  for (uint32_t s : fat_sectors_) {
    if (!owners.Take(s)) return STG_E_DOCFILECORRUPT;
  }
  for (uint32_t s : difat_sectors_) {
    if (!owners.Take(s)) return STG_E_DOCFILECORRUPT;
  }
  // The directory and the mini table run to their chains' ends.
  const auto whole_chain = [&](uint32_t start, std::vector<uint32_t>& chain) {
    // The bound is tested before Take and before `fat_[s]` is read. The end mark is the one valid
    // way out.
    for (uint32_t s = start; s != kEndOfChain; s = fat_[s]) {
      if (s >= fat_.size() || !owners.Take(s)) return false;
      chain.push_back(s);
    }
    return true;
  };
  if (!whole_chain(Get32(header + 48), directory_chain_) || directory_chain_.empty()) return STG_E_DOCFILECORRUPT;
  if (!whole_chain(Get32(header + 60), mini_fat_chain_)) return STG_E_DOCFILECORRUPT;
  result = LoadDirectory();
  if (FAILED(result)) return result;
  result = LoadTree();
  if (FAILED(result)) return result;
  // Stream chains: as many sectors as each size needs, none shared.
  Entry& root = entries_[kRootEntry];
  // The root's chain holds the mini stream, so it has to be there before small streams can be
  // read.
  if (!LoadChainOwned(kRootEntry, owners)) return STG_E_DOCFILECORRUPT;
  mini_fat_.clear();
  for (size_t i = 0; i < mini_fat_chain_.size(); ++i) {
    uint8_t table[kSector];
    result = ReadSectors(mini_fat_chain_, i * kSector, table, kSector);
    if (FAILED(result)) return result;
    for (size_t j = 0; j < kPerSector; ++j) mini_fat_.push_back(Get32(table + 4 * j));
  }
  // Mini sectors have numbers of their own and so a separate owner list. Rounding down admits just
  // those lying wholly inside the mini stream: 200 bytes give 3.
  SectorOwners mini_owners(static_cast<size_t>(std::min<uint64_t>(root.size / kMini, mini_fat_.size())));
  for (uint32_t id = 1; id < entries_.size(); ++id) {
    Entry& entry = entries_[id];
    if (entry.type != EntryType::kStream) continue;
    const bool loaded = IsMini(id, entry.size) ? LoadMiniChainOwned(id, mini_owners) : LoadChainOwned(id, owners);
    if (!loaded) return STG_E_DOCFILECORRUPT;
  }
  // The links are needed for loading only; from here on `children` holds the tree, and
  // WriteDirectory builds new links from it.
  links_ = {};
  return S_OK;
}

// Collects the table's sector numbers, 109 at most from the header and the rest from the index
// sectors, then reads those sectors into `fat_`.
HRESULT CompoundFile::LoadFat(const uint8_t* header, uint64_t sector_count) {
  const uint32_t fat_count = Get32(header + 44);
  const uint32_t difat_count = Get32(header + 72);
  // Neither table can have more sectors than the file; the check also bounds the memory taken for
  // damaged counts.
  if (fat_count > sector_count || difat_count > sector_count) return STG_E_DOCFILECORRUPT;
  for (size_t i = 0; i < kHeaderDifat && fat_sectors_.size() < fat_count; ++i) {
    fat_sectors_.push_back(Get32(header + 76 + 4 * i));
  }
  uint32_t next = Get32(header + 68);
  while (fat_sectors_.size() < fat_count) {
    // Stopping at the declared number of index sectors ends a loop among them.
    if (next >= sector_count || difat_sectors_.size() >= difat_count) return STG_E_DOCFILECORRUPT;
    difat_sectors_.push_back(next);
    uint8_t block[kSector];
    size_t got = 0;
    const HRESULT result = medium_->ReadAt((uint64_t{next} + 1) * kSector, block, kSector, got);
    if (FAILED(result)) return result;
    // A sector cut short by the file's end reads as zeros, not as what the buffer held.
    std::memset(block + got, 0, kSector - got);
    // The last of the 128 slots names the next index sector, which leaves 127 for table sectors.
    for (size_t j = 0; j < kPerSector - 1 && fat_sectors_.size() < fat_count; ++j) {
      fat_sectors_.push_back(Get32(block + 4 * j));
    }
    next = Get32(block + kSector - 4);
  }
  fat_.reserve(fat_sectors_.size() * kPerSector);
  for (uint32_t s : fat_sectors_) {
    if (s >= sector_count) return STG_E_DOCFILECORRUPT;
    uint8_t block[kSector];
    size_t got = 0;
    const HRESULT result = medium_->ReadAt((uint64_t{s} + 1) * kSector, block, kSector, got);
    if (FAILED(result)) return result;
    std::memset(block + got, 0, kSector - got);
    for (size_t j = 0; j < kPerSector; ++j) fat_.push_back(Get32(block + 4 * j));
  }
  // Table slots past the file's end name no sector.
  for (size_t s = static_cast<size_t>(sector_count); s < fat_.size(); ++s) fat_[s] = kFree;
  return S_OK;
}

HRESULT CompoundFile::LoadDirectory() {
  std::vector<uint8_t> bytes(directory_chain_.size() * kSector);
  const HRESULT result = ReadSectors(directory_chain_, 0, bytes.data(), bytes.size());
  if (FAILED(result)) return result;
  const size_t count = bytes.size() / kEntrySize;
  entries_.resize(count);
  links_.resize(count);
  for (size_t id = 0; id < count; ++id) {
    const uint8_t* p = bytes.data() + id * kEntrySize;
    Entry& entry = entries_[id];
    const uint8_t type = p[66];
    // The field counts bytes. Halving and capping it at 32 units keeps a damaged count from
    // reading past the 64-byte name.
    const size_t units = std::min<size_t>(Get16(p + 64) / 2, kNameUnits + 1);
    for (size_t i = 0; i < units && Get16(p + 2 * i) != 0; ++i) entry.name.push_back(static_cast<char16_t>(Get16(p + 2 * i)));
    // Unknown types become unused, which LoadTree rejects if a tree still links to them.
    entry.type = type == 1 || type == 2 || type == 5 ? static_cast<EntryType>(type) : EntryType::kUnused;
    std::memcpy(&entry.clsid, p + 80, sizeof(CLSID));
    entry.state_bits = Get32(p + 96);
    entry.created = Get64(p + 100);
    entry.modified = Get64(p + 108);
    // Version 3 keeps 32-bit sizes; the high half may hold anything.
    entry.size = Get32(p + 120);
    // In the order left, right, child, first sector.
    links_[id] = {Get32(p + 68), Get32(p + 72), Get32(p + 76), Get32(p + 116)};
  }
  if (entries_[kRootEntry].type != EntryType::kRoot) return STG_E_DOCFILECORRUPT;
  return S_OK;
}

// Walks every storage's tree in order; an entry met twice, a link outside the directory or a
// second root is damage. Entries no tree reaches become unused.
HRESULT CompoundFile::LoadTree() {
  // Shared by the walks of all storages, so an entry can belong to one storage only.
  std::vector<bool> reached(entries_.size(), false);
  reached[kRootEntry] = true;
  std::vector<uint32_t> storages{kRootEntry};
  while (!storages.empty()) {
    const uint32_t storage = storages.back();
    storages.pop_back();
    std::vector<uint32_t> path;
    uint32_t node = links_[storage].child;
    // An in-order walk with its own stack, since a damaged or lopsided tree may be deep enough to
    // exhaust the call stack. A node B with left A and right C yields A, B, C.
    while (node != kNoEntry || !path.empty()) {
      while (node != kNoEntry) {
        if (node >= entries_.size() || reached[node]) return STG_E_DOCFILECORRUPT;
        const EntryType type = entries_[node].type;
        if (type != EntryType::kStorage && type != EntryType::kStream) return STG_E_DOCFILECORRUPT;
        reached[node] = true;
        path.push_back(node);
        node = links_[node].left;
      }
      node = path.back();
      path.pop_back();
      entries_[storage].children.push_back(node);
      // Nested storages wait their turn in the list instead of being walked recursively.
      if (entries_[node].type == EntryType::kStorage) storages.push_back(node);
      node = links_[node].right;
    }
    auto& children = entries_[storage].children;
    // Find searches by halves and relies on CompareNames order, which the file's own links need
    // not follow.
    std::stable_sort(children.begin(), children.end(),
                     [&](uint32_t a, uint32_t b) { return CompareNames(entries_[a].name, entries_[b].name) < 0; });
  }
  for (uint32_t id = 0; id < entries_.size(); ++id) {
    // Clearing the entry lets Add use its slot again.
    if (!reached[id]) entries_[id] = Entry{};
    if (entries_[id].type == EntryType::kStorage) entries_[id].size = 0;
  }
  return S_OK;
}

// Takes exactly the sectors the size calls for: 1025 bytes need 3. A chain that ends sooner fails,
// because the end mark is no valid index; what follows the last needed sector is not looked at.
bool CompoundFile::LoadChainOwned(uint32_t id, SectorOwners& owners) {
  Entry& entry = entries_[id];
  const size_t length = Sectors(entry.size, kSector);
  uint32_t s = links_[id].start;
  // Capped by the table so that a damaged size can't ask for a huge reservation.
  entry.sectors.reserve(std::min<size_t>(length, fat_.size()));
  for (size_t i = 0; i < length; ++i) {
    if (s >= fat_.size() || !owners.Take(s)) return false;
    entry.sectors.push_back(s);
    s = fat_[s];
  }
  return true;
}

// Works as LoadChainOwned does, but over the mini table and with 64-byte units.
bool CompoundFile::LoadMiniChainOwned(uint32_t id, SectorOwners& owners) {
  Entry& entry = entries_[id];
  const size_t length = Sectors(entry.size, kMini);
  uint32_t s = links_[id].start;
  for (size_t i = 0; i < length; ++i) {
    if (s >= mini_fat_.size() || !owners.Take(s)) return false;
    entry.sectors.push_back(s);
    s = mini_fat_[s];
  }
  return true;
}

// Stream bytes -------------------------------------------------------------------------------

namespace {

// Splits `count` bytes at `offset` of a chain of `unit`-byte sectors into runs of
// neighbouring sectors and calls `move` (place in the sectors' space, bytes done, run length)
// for each, so that each run is one read or write.
template <typename Move>
HRESULT ForEachRun(const std::vector<uint32_t>& chain, size_t unit, uint64_t offset, size_t count, Move move) {
  // The chain must cover `offset + count`; it is indexed without a check. For chain {5, 6, 9},
  // unit 512, offset 100 and count 1400, the first run is 924 bytes at 5 * 512 + 100 = 2660, the
  // second 476 bytes at 9 * 512 = 4608.
  size_t done = 0;
  while (done < count) {
    const size_t first = static_cast<size_t>(offset / unit);
    const size_t within = static_cast<size_t>(offset % unit);
    size_t last = first;
    size_t run = unit - within;
    while (run < count - done && last + 1 < chain.size() && chain[last + 1] == chain[last] + 1) {
      ++last;
      run += unit;
    }
    // The run was grown by whole sectors and may reach past the bytes asked for.
    run = std::min(run, count - done);
    const HRESULT result = move(uint64_t{chain[first]} * unit + within, done, run);
    if (FAILED(result)) return result;
    done += run;
    offset += run;
  }
  return S_OK;
}

}  // namespace

HRESULT CompoundFile::ReadSectors(const std::vector<uint32_t>& chain, uint64_t offset, uint8_t* buffer,
                                  size_t count) {
  return ForEachRun(chain, kSector, offset, count, [&](uint64_t at, size_t done, size_t run) {
    // Sector 0 starts after the 512-byte header, hence the added kSector.
    size_t got = 0;
    const HRESULT result = medium_->ReadAt(at + kSector, buffer + done, run, got);
    // The file's last sector may be cut short.
    if (SUCCEEDED(result)) std::memset(buffer + done + got, 0, run - got);
    return result;
  });
}

HRESULT CompoundFile::WriteSectors(const std::vector<uint32_t>& chain, uint64_t offset, const uint8_t* buffer,
                                   size_t count) {
  return ForEachRun(chain, kSector, offset, count, [&](uint64_t at, size_t done, size_t run) {
    return medium_->WriteAt(at + kSector, buffer + done, run);
  });
}

HRESULT CompoundFile::ReadMini(const std::vector<uint32_t>& chain, uint64_t offset, uint8_t* buffer, size_t count) {
  // Mini sectors are mapped twice: the first pass gives a place in the mini stream, the second
  // turns that into places in the root's sectors. Mini sector 9 starts at byte 576, which is byte
  // 64 of the root's second sector.
  return ForEachRun(chain, kMini, offset, count, [&](uint64_t at, size_t done, size_t run) {
    return ReadSectors(entries_[kRootEntry].sectors, at, buffer + done, run);
  });
}

HRESULT CompoundFile::WriteMini(const std::vector<uint32_t>& chain, uint64_t offset, const uint8_t* buffer,
                                size_t count) {
  return ForEachRun(chain, kMini, offset, count, [&](uint64_t at, size_t done, size_t run) {
    return WriteSectors(entries_[kRootEntry].sectors, at, buffer + done, run);
  });
}

HRESULT CompoundFile::ReadSpan(uint32_t id, uint64_t offset, uint8_t* buffer, size_t count) {
  const Entry& entry = entries_[id];
  // The branch follows the entry's current size, so `size` and `sectors` must agree whenever this
  // or WriteSpan is called.
  return IsMini(id, entry.size) ? ReadMini(entry.sectors, offset, buffer, count)
                                : ReadSectors(entry.sectors, offset, buffer, count);
}

HRESULT CompoundFile::WriteSpan(uint32_t id, uint64_t offset, const uint8_t* buffer, size_t count) {
  const Entry& entry = entries_[id];
  return IsMini(id, entry.size) ? WriteMini(entry.sectors, offset, buffer, count)
                                : WriteSectors(entry.sectors, offset, buffer, count);
}

HRESULT CompoundFile::Read(uint32_t id, uint64_t offset, void* buffer, size_t count, size_t& got) {
  const uint64_t size = entries_[id].size;
  // Testing the offset first keeps `size - offset` from wrapping; at or past the end nothing is
  // read and the call still succeeds.
  got = offset >= size ? 0 : static_cast<size_t>(std::min<uint64_t>(count, size - offset));
  return ReadSpan(id, offset, static_cast<uint8_t*>(buffer), got);
}

HRESULT CompoundFile::Write(uint32_t id, uint64_t offset, const void* buffer, size_t count) {
  if (!writable_) return STG_E_ACCESSDENIED;
  // An empty write past the end must not grow the stream.
  if (count == 0) return S_OK;
  const uint64_t end = offset + count;
  // Growing first gives WriteSpan a chain that covers the range, and Resize zeroes any gap between
  // the old end and `offset`.
  if (end > entries_[id].size) {
    const HRESULT result = Resize(id, end);
    if (FAILED(result)) return result;
  }
  dirty_ = true;
  return WriteSpan(id, offset, static_cast<const uint8_t*>(buffer), count);
}

// Space --------------------------------------------------------------------------------------

uint32_t CompoundFile::AllocateSector() {
  // No slot below `free_hint_` is free, so the search can start there. Whoever frees a sector must
  // lower the hint, or the slot is missed.
  for (size_t s = free_hint_; s < fat_.size(); ++s) {
    if (fat_[s] == kFree) {
      // Marked at once, so the next call can't hand out the same sector; ResizeChain links it
      // afterwards.
      fat_[s] = kEndOfChain;
      free_hint_ = s + 1;
      return static_cast<uint32_t>(s);
    }
  }
  // With no free slot the table grows by one, and the new slot's index is the new sector's number.
  fat_.push_back(kEndOfChain);
  free_hint_ = fat_.size();
  return static_cast<uint32_t>(fat_.size() - 1);
}

// Sets the chain to `length` sectors by freeing the tail or by adding at the end. It changes just
// the tables: bytes in new sectors are whatever was there before.
void CompoundFile::ResizeChain(std::vector<uint32_t>& chain, size_t length) {
  dirty_ = true;
  for (size_t i = length; i < chain.size(); ++i) {
    fat_[chain[i]] = kFree;
    free_hint_ = std::min<size_t>(free_hint_, chain[i]);
  }
  if (length < chain.size()) {
    chain.resize(length);
    // The new last sector still points at a freed one until it is marked as the end.
    if (!chain.empty()) fat_[chain.back()] = kEndOfChain;
    return;
  }
  // Reserving up front means the push_back below can't fail after a sector has been linked to the
  // chain.
  chain.reserve(length);
  while (chain.size() < length) {
    const uint32_t s = AllocateSector();
    if (!chain.empty()) fat_[chain.back()] = s;
    chain.push_back(s);
  }
}

// The counterpart of ResizeChain for mini sectors; the mini stream may grow with them, but does
// not shrink when they are freed.
HRESULT CompoundFile::ResizeMiniChain(std::vector<uint32_t>& chain, size_t length) {
  dirty_ = true;
  for (size_t i = length; i < chain.size(); ++i) {
    mini_fat_[chain[i]] = kFree;
    mini_free_hint_ = std::min<size_t>(mini_free_hint_, chain[i]);
  }
  if (length < chain.size()) {
    chain.resize(length);
    if (!chain.empty()) mini_fat_[chain.back()] = kEndOfChain;
    return S_OK;
  }
  Entry& root = entries_[kRootEntry];
  while (chain.size() < length) {
    size_t s = mini_free_hint_;
    while (s < mini_fat_.size() && mini_fat_[s] != kFree) ++s;
    // Nothing free was found, so the table gets a slot, filled in by the next line.
    if (s == mini_fat_.size()) mini_fat_.push_back(kFree);
    mini_fat_[s] = kEndOfChain;
    mini_free_hint_ = s + 1;
    if (!chain.empty()) mini_fat_[chain.back()] = static_cast<uint32_t>(s);
    chain.push_back(static_cast<uint32_t>(s));
    // The mini stream grows to hold the new mini sector.
    if ((s + 1) * kMini > root.size) {
      root.size = (s + 1) * kMini;
      // Mini sector 8 needs (8 + 1) * 64 = 576 bytes and so a second ordinary sector for the root.
      // Later mini sectors up to number 15 fit without another.
      ResizeChain(root.sectors, Sectors(root.size, kSector));
    }
  }
  return S_OK;
}

// For a size on the same side of the cutoff as the old one; otherwise `entry.sectors` would mix
// numbers of both kinds.
HRESULT CompoundFile::ResizeInPlace(uint32_t id, uint64_t size) {
  Entry& entry = entries_[id];
  if (IsMini(id, size)) {
    const HRESULT result = ResizeMiniChain(entry.sectors, Sectors(size, kMini));
    if (FAILED(result)) return result;
  } else {
    ResizeChain(entry.sectors, Sectors(size, kSector));
  }
  entry.size = size;
  return S_OK;
}

HRESULT CompoundFile::ZeroSpan(uint32_t id, uint64_t from, uint64_t to) {
  // Large gaps are cleared 64 KiB at a time from one constant block, with no allocation.
  static constexpr uint8_t kZeros[65536] = {};
  while (from < to) {
    const size_t run = static_cast<size_t>(std::min<uint64_t>(sizeof(kZeros), to - from));
    const HRESULT result = WriteSpan(id, from, kZeros, run);
    if (FAILED(result)) return result;
    from += run;
  }
  return S_OK;
}

HRESULT CompoundFile::Resize(uint32_t id, uint64_t size) {
  if (!writable_) return STG_E_ACCESSDENIED;
  // The directory keeps sizes in 32 bits, so a larger stream could not be recorded.
  if (size > 0xFFFFFFFFu) return STG_E_MEDIUMFULL;
  try {
    Entry& entry = entries_[id];
    const uint64_t old = entry.size;
    if (size == old) return S_OK;
    // Both sizes use the same kind of sector: the chain is cut or extended where it is and the
    // bytes kept don't move.
    if (IsMini(id, old) == IsMini(id, size)) {
      const HRESULT result = ResizeInPlace(id, size);
      // Added space is zeroed because reused sectors still hold their former contents.
      return FAILED(result) || size < old ? result : ZeroSpan(id, old, size);
    }
    // Crossing the mini stream's threshold moves the bytes kept to the other kind of sectors.
    const size_t keep = static_cast<size_t>(std::min(old, size));
    // The bytes are read into memory before the old chain is freed, since the new chain may be
    // given those same sectors.
    std::vector<uint8_t> bytes(keep);
    HRESULT result = ReadSpan(id, 0, bytes.data(), keep);
    if (FAILED(result)) return result;
    if (IsMini(id, old)) {
      result = ResizeMiniChain(entry.sectors, 0);
      if (FAILED(result)) return result;
    } else {
      ResizeChain(entry.sectors, 0);
    }
    // Set before the new chain is filled: WriteSpan and ZeroSpan choose the kind of sector by this
    // size.
    entry.size = size;
    result = IsMini(id, size) ? ResizeMiniChain(entry.sectors, Sectors(size, kMini))
                              : (ResizeChain(entry.sectors, Sectors(size, kSector)), S_OK);
    if (FAILED(result)) return result;
    result = WriteSpan(id, 0, bytes.data(), keep);
    return FAILED(result) ? result : ZeroSpan(id, keep, size);
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

// The directory --------------------------------------------------------------------------------

uint32_t CompoundFile::Find(uint32_t storage, std::u16string_view name) const {
  // A storage's children stay in name order: the first one not before the name is the only
  // one that can carry it.
  const auto& children = entries_[storage].children;
  const auto at = std::lower_bound(children.begin(), children.end(), name,
                                   [&](uint32_t child, std::u16string_view key) {
                                     return CompareNames(entries_[child].name, key) < 0;
                                   });
  return at != children.end() && CompareNames(entries_[*at].name, name) == 0 ? *at : kNoEntry;
}

// Does not look for an equal name, so the caller has to do that with Find first. The reused or
// appended slot's number is returned in `id`.
HRESULT CompoundFile::Add(uint32_t storage, std::u16string name, EntryType type, uint32_t& id) {
  if (!writable_) return STG_E_ACCESSDENIED;
  try {
    // Slot 0 is the root and is never given out.
    id = 1;
    while (id < entries_.size() && entries_[id].type != EntryType::kUnused) ++id;
    if (id == entries_.size()) entries_.emplace_back();
    Entry& entry = entries_[id];
    // The slot's count survives the reset, so that a new entry there differs from the one removed
    // earlier.
    const uint32_t generation = entry.generation;
    entry = Entry{};
    entry.generation = generation;
    entry.name = std::move(name);
    entry.type = type;
    // Fetched after `entries_` may have grown, which would have left an earlier reference
    // dangling.
    auto& children = entries_[storage].children;
    // The new entry's name is already stored, so the search can compare ids; inserting here keeps
    // the order Find depends on.
    const auto at = std::lower_bound(children.begin(), children.end(), id, [&](uint32_t a, uint32_t b) {
      return CompareNames(entries_[a].name, entries_[b].name) < 0;
    });
    children.insert(at, id);
    dirty_ = true;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

// Frees the whole subtree, children first, because resetting the entry discards its list of
// children. The parent's list is left to the caller.
void CompoundFile::FreeEntry(uint32_t id) {
  Entry& entry = entries_[id];
  for (uint32_t child : entry.children) FreeEntry(child);
  // A storage has size 0 and no sectors, so it takes this branch and frees nothing.
  if (IsMini(id, entry.size)) {
    ResizeMiniChain(entry.sectors, 0);
  } else {
    ResizeChain(entry.sectors, 0);
  }
  // Raised on each release, which tells the slot's next user from the entry that was here.
  const uint32_t generation = entry.generation + 1;
  entry = Entry{};
  entry.generation = generation;
}

HRESULT CompoundFile::Remove(uint32_t storage, uint32_t id) {
  if (!writable_) return STG_E_ACCESSDENIED;
  auto& children = entries_[storage].children;
  // Unlinked before the slot is freed, so the storage is not left naming an unused entry.
  children.erase(std::remove(children.begin(), children.end(), id), children.end());
  FreeEntry(id);
  dirty_ = true;
  return S_OK;
}

HRESULT CompoundFile::Rename(uint32_t storage, uint32_t id, std::u16string name) {
  if (!writable_) return STG_E_ACCESSDENIED;
  auto& children = entries_[storage].children;
  entries_[id].name = std::move(name);
  // A new name can belong elsewhere in the order, and Find would miss it if the list were left
  // alone.
  std::stable_sort(children.begin(), children.end(),
                   [&](uint32_t a, uint32_t b) { return CompareNames(entries_[a].name, entries_[b].name) < 0; });
  dirty_ = true;
  return S_OK;
}

// Writing the tables ---------------------------------------------------------------------------

// Links a storage's sorted children as a balanced binary tree, every node marked black, and
// returns the subtree's top.
uint32_t CompoundFile::LinkTree(const std::vector<uint32_t>& sorted, size_t begin, size_t end,
                                std::vector<uint8_t>& bytes) {
  if (begin >= end) return kNoEntry;
  // The middle child becomes the top: of five, number 2 is on top, 0 and 1 go left, 3 and 4 go
  // right. The depth therefore grows with the logarithm of the count.
  const size_t middle = begin + (end - begin) / 2;
  const uint32_t id = sorted[middle];
  uint8_t* p = bytes.data() + size_t{id} * kEntrySize;
  Put32(p + 68, LinkTree(sorted, begin, middle, bytes));
  Put32(p + 72, LinkTree(sorted, middle + 1, end, bytes));
  return id;
}

HRESULT CompoundFile::WriteDirectory() {
  const size_t sectors = Sectors(entries_.size() * kEntrySize, kSector);
  // May take or free sectors, so it has to happen before WriteFat stores the table.
  ResizeChain(directory_chain_, sectors);
  std::vector<uint8_t> bytes(sectors * kSector, 0);
  // Covers the last sector's spare slots as well: 5 entries take 640 bytes, so 2 sectors with 8
  // slots. Unused slots get empty links too, since 0 would name the root.
  for (size_t id = 0; id < sectors * (kSector / kEntrySize); ++id) {
    uint8_t* p = bytes.data() + id * kEntrySize;
    Put32(p + 68, kNoEntry);
    Put32(p + 72, kNoEntry);
    Put32(p + 76, kNoEntry);
    if (id >= entries_.size() || entries_[id].type == EntryType::kUnused) continue;
    const Entry& entry = entries_[id];
    for (size_t i = 0; i < entry.name.size(); ++i) Put16(p + 2 * i, entry.name[i]);
    // The stored length is in bytes and includes the terminator: "Root Entry" has 10 units and
    // gives 22.
    Put16(p + 64, static_cast<uint16_t>((entry.name.size() + 1) * 2));
    p[66] = static_cast<uint8_t>(entry.type);
    p[67] = 1;
    std::memcpy(p + 80, &entry.clsid, sizeof(CLSID));
    Put32(p + 96, entry.state_bits);
    Put64(p + 100, entry.created);
    Put64(p + 108, entry.modified);
    const bool has_data = entry.type == EntryType::kStream || entry.type == EntryType::kRoot;
    // For a small stream this is a mini sector number. An empty stream or root gets the end mark,
    // a storage 0.
    Put32(p + 116, has_data && !entry.sectors.empty() ? entry.sectors.front() : (has_data ? kEndOfChain : 0));
    Put64(p + 120, has_data ? entry.size : 0);
  }
  // A second pass, because LinkTree fills in the links of the children's slots, which the first
  // pass resets.
  for (size_t id = 0; id < entries_.size(); ++id) {
    const auto& children = entries_[id].children;
    if (entries_[id].type == EntryType::kUnused || entries_[id].type == EntryType::kStream) continue;
    Put32(bytes.data() + id * kEntrySize + 76, LinkTree(children, 0, children.size(), bytes));
  }
  return WriteSectors(directory_chain_, 0, bytes.data(), bytes.size());
}

HRESULT CompoundFile::WriteTable(const std::vector<uint32_t>& table, const std::vector<uint32_t>& chain) {
  std::vector<uint8_t> bytes(chain.size() * kSector);
  // Slots past the table's end are written as free, which pads the last sector.
  for (size_t i = 0; i < bytes.size() / 4; ++i) Put32(bytes.data() + 4 * i, i < table.size() ? table[i] : kFree);
  return WriteSectors(chain, 0, bytes.data(), bytes.size());
}

HRESULT CompoundFile::WriteMiniFat() {
  // Free slots at the end are dropped, so that a file whose small streams went away keeps no table.
  while (!mini_fat_.empty() && mini_fat_.back() == kFree) mini_fat_.pop_back();
  // Trimming may have left the hint past the end. ResizeMiniChain would then start its search
  // there, add no slot and index outside the table.
  mini_free_hint_ = std::min(mini_free_hint_, mini_fat_.size());
  ResizeChain(mini_fat_chain_, Sectors(mini_fat_.size() * 4, kSector));
  return WriteTable(mini_fat_, mini_fat_chain_);
}

HRESULT CompoundFile::WriteFat() {
  // The table's own sectors and index sectors are in the table too: take sectors until they fit.
  for (;;) {
    // Computed anew in each round, since AllocateSector may lengthen the table. A full table of
    // 128 slots needs 1 sector; taking it makes 129 slots, which need 2; taking the second makes
    // 130, and 2 are enough.
    const size_t need_fat = Sectors(fat_.size(), kPerSector);
    // Index sectors are needed from the 110th table sector on, each naming 127: 236 table sectors
    // need 1, 237 need 2.
    const size_t need_difat = need_fat > kHeaderDifat ? Sectors(need_fat - kHeaderDifat, kPerSector - 1) : 0;
    if (fat_sectors_.size() >= need_fat && difat_sectors_.size() >= need_difat) break;
    const uint32_t s = AllocateSector();
    if (fat_sectors_.size() < need_fat) {
      fat_[s] = kFatSector;
      fat_sectors_.push_back(s);
    } else {
      fat_[s] = kDifatSector;
      difat_sectors_.push_back(s);
    }
  }
  // Fills the table up to whole sectors so that memory and file agree on its length.
  fat_.resize(fat_sectors_.size() * kPerSector, kFree);
  HRESULT result = WriteTable(fat_, fat_sectors_);
  if (FAILED(result)) return result;
  for (size_t d = 0; d < difat_sectors_.size(); ++d) {
    uint8_t block[kSector];
    for (size_t j = 0; j < kPerSector - 1; ++j) {
      // The header names the first 109 table sectors, so index sector 0 begins with number 109 and
      // index sector 1 with 236.
      const size_t index = kHeaderDifat + d * (kPerSector - 1) + j;
      Put32(block + 4 * j, index < fat_sectors_.size() ? fat_sectors_[index] : kFree);
    }
    Put32(block + kSector - 4, d + 1 < difat_sectors_.size() ? difat_sectors_[d + 1] : kEndOfChain);
    result = medium_->WriteAt((uint64_t{difat_sectors_[d]} + 1) * kSector, block, kSector);
    if (FAILED(result)) return result;
  }
  // The file ends after the last sector in use.
  size_t last = fat_.size();
  while (last > 0 && fat_[last - 1] == kFree) --last;
  // One more sector than are in use, for the header. Free sectors at the end are cut off; those in
  // the middle stay for reuse.
  return medium_->Resize((uint64_t{last} + 1) * kSector);
}

HRESULT CompoundFile::WriteHeader() {
  uint8_t header[kSector] = {};
  std::memcpy(header, kSignature, sizeof(kSignature));
  Put16(header + 24, 0x3E);
  Put16(header + 26, 3);
  Put16(header + 28, 0xFFFE);
  Put16(header + 30, 9);
  Put16(header + 32, 6);
  Put32(header + 44, static_cast<uint32_t>(fat_sectors_.size()));
  // WriteDirectory has to run first; the root entry guarantees at least one directory sector.
  Put32(header + 48, directory_chain_.front());
  Put32(header + 56, kMiniStreamCutoff);
  Put32(header + 60, mini_fat_chain_.empty() ? kEndOfChain : mini_fat_chain_.front());
  Put32(header + 64, static_cast<uint32_t>(mini_fat_chain_.size()));
  Put32(header + 68, difat_sectors_.empty() ? kEndOfChain : difat_sectors_.front());
  Put32(header + 72, static_cast<uint32_t>(difat_sectors_.size()));
  for (size_t i = 0; i < kHeaderDifat; ++i) {
    Put32(header + 76 + 4 * i, i < fat_sectors_.size() ? fat_sectors_[i] : kFree);
  }
  return medium_->WriteAt(0, header, kSector);
}

HRESULT CompoundFile::Flush(bool sync) {
  // With nothing to write, a sync is still passed on, because stream bytes may have reached the
  // medium since the last one.
  if (!writable_ || !dirty_) return sync && writable_ ? medium_->Sync() : S_OK;
  try {
    // The order matters: the mini table and the directory may take or free sectors, so the
    // allocation table follows them, and the header comes last because it names the first sectors
    // of all three.
    HRESULT result = WriteMiniFat();
    if (SUCCEEDED(result)) result = WriteDirectory();
    if (SUCCEEDED(result)) result = WriteFat();
    if (SUCCEEDED(result)) result = WriteHeader();
    if (SUCCEEDED(result) && sync) result = medium_->Sync();
    // After a failure the file stays dirty, so the next Flush writes everything again.
    if (SUCCEEDED(result)) dirty_ = false;
    return result;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

}  // namespace kp::com::cfb
