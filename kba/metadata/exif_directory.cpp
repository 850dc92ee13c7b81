// SPDX-License-Identifier: GPL-3.0-or-later
// Directory entries and directory trees: copying, editing, reading and serialising.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>
#include <set>

#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"

namespace {

constexpr uint16_t kTypeIfd = 13;

// Nesting below IFD0 goes no deeper than interoperability inside EXIF; a little room is left
// for unusual but sound files.
constexpr int kMaxDepth = 4;

// Bytes of one number of the integer and rational types (a rational is two numbers); 0 for
// the floating-point types.
uint32_t NumberSize(uint16_t type) {
  if (type == 11 || type == 12) return 0;
  return type == 5 || type == 10 ? 4 : ExifGetTypeSize(type);
}

bool IsPointerTag(uint16_t tag) {
  return tag == kExifTagExifIFD || tag == kExifTagGPSIFD || tag == kExifTagInteropIFD;
}

bool IsOneOf(uint16_t tag, std::initializer_list<uint16_t> tags) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Tags that point at pixel data, which is not part of the EXIF block.
bool IsStripTag(uint16_t tag) { return IsOneOf(tag, {273, 279, 288, 289, 324, 325, 330}); }

// Tags of the first directory that are no part of the EXIF block: pixel data, and blocks
// that the image keeps as records of their own.
bool IsMainStructureTag(uint16_t tag) {
  return IsStripTag(tag) || IsOneOf(tag, {513, 514, 700, 33723, 34377, 34675, 50776});
}

// Reads directory trees for one structure: the set of directories already read refuses loops.
class DirectoryReader {
 public:
  explicit DirectoryReader(TiffStreamReader& reader) : reader_(reader) {}

  std::unique_ptr<CVirtualIFD> Read(uint32_t offset, int depth) {
    if (depth > kMaxDepth || !visited_.insert(offset).second) return nullptr;
    const std::optional<std::vector<BYTE>> count_bytes = reader_.Read(offset, 2);
    if (!count_bytes) return nullptr;
    const uint32_t count = ExifGet16(count_bytes->data(), reader_.big_endian());
    const std::optional<std::vector<BYTE>> table = reader_.Read(offset + 2, count * 12ull);
    if (count == 0 || !table) return nullptr;
    auto directory = std::make_unique<CVirtualIFD>();
    directory->big_endian = reader_.big_endian();
    for (uint32_t i = 0; i < count; ++i) {
      std::optional<ExifEntry> entry = ReadEntry(table->data() + i * 12, depth);
      if (entry) directory->entries.push_back(std::move(*entry));
    }
    return directory;
  }

  // The offset of the directory chained after the one at `offset`, or 0.
  uint32_t NextOffset(uint32_t offset) {
    const std::optional<std::vector<BYTE>> count_bytes = reader_.Read(offset, 2);
    if (!count_bytes) return 0;
    const uint32_t count = ExifGet16(count_bytes->data(), reader_.big_endian());
    const std::optional<std::vector<BYTE>> next = reader_.Read(offset + 2 + count * 12, 4);
    return next ? ExifGet32(next->data(), reader_.big_endian()) : 0;
  }

  // Reads the blob that an offset entry points at (its length in `length_tag`); the entries
  // are dropped when the blob lies outside the stream. An empty blob is kept as it was.
  void ReadBlob(CVirtualIFD& directory, uint16_t offset_tag, uint16_t length_tag) {
    ExifEntry* offset = directory.Find(offset_tag);
    const ExifEntry* length = directory.Find(length_tag);
    if (!offset || !length || length->Number() == 0) return;
    std::optional<std::vector<BYTE>> blob = reader_.Read(offset->Number(), length->Number());
    if (blob) {
      offset->blob = std::move(*blob);
      return;
    }
    directory.Remove(offset_tag);
    directory.Remove(length_tag);
  }

 private:
  std::optional<ExifEntry> ReadEntry(const BYTE* raw, int depth) {
    const bool big = reader_.big_endian();
    ExifEntry entry;
    entry.tag = ExifGet16(raw, big);
    entry.type = ExifGet16(raw + 2, big);
    entry.count = ExifGet32(raw + 4, big);
    const uint64_t length = static_cast<uint64_t>(entry.count) * ExifGetTypeSize(entry.type);
    if (length <= 4) {
      entry.data.assign(raw + 8, raw + 8 + length);
    } else {
      const uint32_t offset = ExifGet32(raw + 8, big);
      std::optional<std::vector<BYTE>> data = reader_.Read(offset, length);
      if (!data) return std::nullopt;
      entry.data = std::move(*data);
      if (entry.tag == kExifTagMakerNote) entry.offset = offset;
    }
    ExifSwapValue(entry.data, entry.type, big);
    if (!IsPointerTag(entry.tag)) return entry;
    if (entry.count != 1 || (entry.type != kExifTypeLong && entry.type != kTypeIfd)) return std::nullopt;
    entry.sub = Read(entry.Number(), depth + 1);
    if (!entry.sub) return std::nullopt;
    return entry;
  }

  TiffStreamReader& reader_;
  std::set<uint32_t> visited_;
};

// A stretch of the block that a maker note keeps: nothing else is laid out over it.
struct KeptRange {
  size_t start;
  const std::vector<BYTE>* data;
  size_t end() const { return start + data->size(); }
};

// Appends a tree to a block whose first byte sits at offset `base`.
class TreeWriter {
 public:
  TreeWriter(std::vector<BYTE>& out, uint32_t base, const ExifLayout& layout)
      : out_(out), base_(base), layout_(layout) {}

  // Writes the tree, then the maker notes into the stretches they keep.
  bool WriteTree(const CVirtualIFD& root) {
    FindKeptRanges(root);
    size_t table = 0;
    if (!Write(root, table)) return false;
    for (const KeptRange& range : kept_) {
      if (out_.size() < range.end()) out_.resize(range.end());
      std::copy(range.data->begin(), range.data->end(), out_.begin() + static_cast<ptrdiff_t>(range.start));
    }
    return Fits();
  }

 private:
  // Writes the directory, then its long values, its sub-directories, its blobs and the
  // directory chained after it; false when the block would pass 4 GiB. `table` receives where
  // the directory stands.
  bool Write(const CVirtualIFD& directory, size_t& table) {
    const bool big = directory.big_endian;
    const size_t count = directory.entries.size();
    if (count > 0xFFFF || !Fits()) return false;
    table = Allocate(2 + count * 12 + 4);
    ExifPut16(&out_[table], static_cast<uint16_t>(count), big);
    for (size_t i = 0; i < count; ++i) WriteEntry(directory.entries[i], table + 2 + i * 12, big);
    for (size_t i = 0; i < count; ++i) {
      const ExifEntry& entry = directory.entries[i];
      const size_t field = table + 2 + i * 12 + 8;
      if (entry.data.size() > 4 && !entry.sub && !PlaceValue(field, entry, big)) return false;
      if (entry.sub && !Pointer(field, big, *entry.sub)) return false;
      if (!entry.blob.empty() && !Place(field, entry.blob, big)) return false;
    }
    if (!directory.next) return Fits();
    return Pointer(table + 2 + count * 12, big, *directory.next);
  }

  // The stretches of the block that maker notes keep; a maker note whose bytes already stand
  // before the block is pointed at there instead.
  void FindKeptRanges(const CVirtualIFD& directory) {
    for (const ExifEntry& entry : directory.entries) {
      if (entry.sub) FindKeptRanges(*entry.sub);
      if (entry.tag != kExifTagMakerNote || entry.offset == 0 || entry.data.size() <= 4) continue;
      const uint64_t end = static_cast<uint64_t>(entry.offset) + entry.data.size();
      if (end <= base_ && layout_.already_at && layout_.already_at(entry.offset, entry.data)) {
        in_place_.insert(&entry);
      } else if (layout_.keep_maker_notes && entry.offset >= base_ && end <= UINT32_MAX &&
                 !Overlaps(entry.offset - base_, entry.data.size())) {
        kept_.push_back({entry.offset - base_, &entry.data});
        in_place_.insert(&entry);
      }
    }
  }

  bool Overlaps(size_t at, size_t size) const {
    return std::any_of(kept_.begin(), kept_.end(),
                       [&](const KeptRange& range) { return at < range.end() && range.start < at + size; });
  }

  // The next word-aligned place where `size` bytes fit beside the kept stretches; the block
  // grows (zero-filled) to hold them.
  size_t Allocate(size_t size) {
    size_t at = out_.size() + out_.size() % 2;
    for (bool moved = true; moved;) {
      moved = false;
      for (const KeptRange& range : kept_) {
        if (at < range.end() && range.start < at + size) {
          at = range.end() + range.end() % 2;
          moved = true;
        }
      }
    }
    out_.resize(at + size);
    return at;
  }

  bool Fits() const { return static_cast<uint64_t>(base_) + out_.size() <= UINT32_MAX; }

  uint32_t OffsetOf(size_t at) const { return base_ + static_cast<uint32_t>(at); }

  static std::vector<BYTE> Swapped(const ExifEntry& entry, bool big) {
    std::vector<BYTE> data = entry.data;
    ExifSwapValue(data, entry.type, big);
    return data;
  }

  void WriteEntry(const ExifEntry& entry, size_t at, bool big) {
    ExifPut16(&out_[at], entry.tag, big);
    ExifPut16(&out_[at + 2], entry.type, big);
    ExifPut32(&out_[at + 4], entry.count, big);
    if (entry.data.size() > 4 || entry.sub) return;
    const std::vector<BYTE> value = Swapped(entry, big);
    std::copy(value.begin(), value.end(), out_.begin() + static_cast<ptrdiff_t>(at + 8));
  }

  // Points the field at a value kept in place, or appends the value.
  bool PlaceValue(size_t field, const ExifEntry& entry, bool big) {
    if (!in_place_.contains(&entry)) return Place(field, Swapped(entry, big), big);
    ExifPut32(&out_[field], entry.offset, big);
    return true;
  }

  // Appends bytes and points the field at them.
  bool Place(size_t field, const std::vector<BYTE>& bytes, bool big) {
    if (static_cast<uint64_t>(base_) + out_.size() + bytes.size() + 1 > UINT32_MAX) return false;
    const size_t at = Allocate(bytes.size());
    std::copy(bytes.begin(), bytes.end(), out_.begin() + static_cast<ptrdiff_t>(at));
    ExifPut32(&out_[field], OffsetOf(at), big);
    return true;
  }

  bool Pointer(size_t field, bool big, const CVirtualIFD& sub) {
    size_t table = 0;
    if (!Write(sub, table)) return false;
    ExifPut32(&out_[field], OffsetOf(table), big);
    return true;
  }

  std::vector<BYTE>& out_;
  uint32_t base_;
  const ExifLayout& layout_;
  std::vector<KeptRange> kept_;
  std::set<const ExifEntry*> in_place_;
};

}  // namespace

uint32_t ExifGetTypeSize(uint16_t type) {
  static constexpr uint32_t kSizes[] = {1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return type < std::size(kSizes) ? kSizes[type] : 1;
}

ExifEntry::ExifEntry(uint16_t entry_tag, uint16_t entry_type, uint32_t entry_count, const void* host_values)
    : tag(entry_tag), type(entry_type), count(entry_count) {
  const auto* bytes = static_cast<const BYTE*>(host_values);
  data.assign(bytes, bytes + static_cast<size_t>(count) * ExifGetTypeSize(type));
}

ExifEntry::ExifEntry(const ExifEntry& other)
    : tag(other.tag),
      type(other.type),
      count(other.count),
      data(other.data),
      sub(other.sub ? std::make_unique<CVirtualIFD>(*other.sub) : nullptr),
      blob(other.blob),
      offset(other.offset) {}

ExifEntry& ExifEntry::operator=(const ExifEntry& other) {
  if (this != &other) *this = ExifEntry(other);
  return *this;
}

uint32_t ExifEntry::Number(uint32_t index) const {
  const uint32_t size = NumberSize(type);
  if (size == 0 || static_cast<uint64_t>(index + 1ull) * size > data.size()) return 0;
  const BYTE* at = data.data() + static_cast<size_t>(index) * size;
  if (size == 1) return type == 6 ? static_cast<uint32_t>(static_cast<int8_t>(*at)) : *at;
  if (size == 2) {
    uint16_t value;
    std::memcpy(&value, at, 2);
    return type == 8 ? static_cast<uint32_t>(static_cast<int16_t>(value)) : value;
  }
  uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

void ExifEntry::SetNumber(uint16_t number_type, uint32_t value) {
  type = number_type;
  count = 1;
  if (number_type == kExifTypeShort) {
    const auto short_value = static_cast<uint16_t>(value);
    data.assign(reinterpret_cast<const BYTE*>(&short_value), reinterpret_cast<const BYTE*>(&short_value) + 2);
    return;
  }
  data.assign(reinterpret_cast<const BYTE*>(&value), reinterpret_cast<const BYTE*>(&value) + 4);
}

ExifEntry ExifCopyEntry(const ExifEntry& entry) { return entry; }

CVirtualIFD::CVirtualIFD(const CVirtualIFD& other)
    : entries(other.entries),
      next(other.next ? std::make_unique<CVirtualIFD>(*other.next) : nullptr),
      entry(other.entry),
      big_endian(other.big_endian) {}

CVirtualIFD& CVirtualIFD::operator=(const CVirtualIFD& other) {
  if (this != &other) {
    CVirtualIFD copy(other);
    entries = std::move(copy.entries);
    next = std::move(copy.next);
    entry = copy.entry;
    big_endian = copy.big_endian;
  }
  return *this;
}

ExifEntry* CVirtualIFD::Find(uint16_t tag) {
  auto found = std::find_if(entries.begin(), entries.end(), [tag](const ExifEntry& e) { return e.tag == tag; });
  return found == entries.end() ? nullptr : &*found;
}

const ExifEntry* CVirtualIFD::Find(uint16_t tag) const { return const_cast<CVirtualIFD*>(this)->Find(tag); }

void CVirtualIFD::Set(ExifEntry value) {
  if (ExifEntry* existing = Find(value.tag)) {
    *existing = std::move(value);
    return;
  }
  auto at = std::find_if(entries.begin(), entries.end(), [&](const ExifEntry& e) { return e.tag > value.tag; });
  entries.insert(at, std::move(value));
}

void CVirtualIFD::Remove(uint16_t tag) {
  std::erase_if(entries, [tag](const ExifEntry& e) { return e.tag == tag; });
}

CVirtualIFD* CVirtualIFD::Sub(uint16_t tag) const {
  const ExifEntry* pointer = Find(tag);
  return pointer ? pointer->sub.get() : nullptr;
}

void CVirtualIFD::SetByteOrder(bool big) {
  big_endian = big;
  for (ExifEntry& e : entries)
    if (e.sub) e.sub->SetByteOrder(big);
  if (next) next->SetByteOrder(big);
}

bool CVirtualIFD::Serialize(std::vector<BYTE>& bytes, uint32_t base, const ExifLayout& layout) const {
  try {
    std::vector<BYTE> out;
    if (!TreeWriter(out, base, layout).WriteTree(*this)) return false;
    bytes = std::move(out);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::unique_ptr<CVirtualIFD> CVirtualIFD::Clone() const {
  try {
    return std::make_unique<CVirtualIFD>(*this);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool ExifSameEntry(const ExifEntry& a, const ExifEntry& b) {
  return a.tag == b.tag && a.type == b.type && a.count == b.count && a.data == b.data && a.blob == b.blob &&
         ExifSameTree(a.sub.get(), b.sub.get());
}

bool ExifSameTree(const CVirtualIFD* a, const CVirtualIFD* b) {
  if (!a || !b) return a == b;
  return std::equal(a->entries.begin(), a->entries.end(), b->entries.begin(), b->entries.end(), ExifSameEntry) &&
         ExifSameTree(a->next.get(), b->next.get());
}

std::unique_ptr<CVirtualIFD> ExifReadIFD(tagSTREAMCB* stream, uint32_t offset, bool big_endian, uint32_t base) {
  if (!stream) return nullptr;
  try {
    TiffStreamReader reader(stream);
    reader.Configure(base, big_endian);
    return DirectoryReader(reader).Read(offset, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<CVirtualIFD> ExifReadMainDirectories(TiffStreamReader& reader, uint32_t offset) {
  DirectoryReader directories(reader);
  std::unique_ptr<CVirtualIFD> main = directories.Read(offset, 0);
  if (!main) return nullptr;
  std::erase_if(main->entries, [](const ExifEntry& e) { return IsMainStructureTag(e.tag); });
  const uint32_t next = directories.NextOffset(offset);
  std::unique_ptr<CVirtualIFD> thumbnail = next ? directories.Read(next, 0) : nullptr;
  if (thumbnail) {
    std::erase_if(thumbnail->entries, [](const ExifEntry& e) { return IsStripTag(e.tag); });
    directories.ReadBlob(*thumbnail, kExifTagThumbnailOffset, kExifTagThumbnailLength);
    // Only a JPEG thumbnail is carried: strips of an uncompressed one (or the second page of
    // a TIFF file) are not part of the block.
    if (thumbnail->Find(kExifTagThumbnailOffset)) main->next = std::move(thumbnail);
  }
  return main;
}
