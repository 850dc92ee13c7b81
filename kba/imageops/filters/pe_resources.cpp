// SPDX-License-Identifier: GPL-3.0-or-later
// The PE resource directory walk: headers, the section that maps the directory's addresses to
// file offsets, and the three levels (type, name, language) of the tree.
#include "kba/imageops/filters/pe_resources.h"

#include <algorithm>
#include <cstring>

#include "kba/imageops/filters/file_bytes.h"

namespace {

// Reaching this limit fails the whole walk, so ReadPeResources gives none instead of a shortened
// list.
constexpr size_t kLargestListing = 1 << 16;

struct Section {
  uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

// The file offset of a relative virtual address and the bytes that follow it in its section.
struct Mapped {
  uint64_t offset;
  uint64_t available;
};

// With a section at address 0x1000, virtual size 0x500, raw offset 0x600 and raw size 0x400,
// address 0x1200 maps to offset 0x800 with 0x200 bytes available. Address 0x1450 is inside the
// section but past its stored bytes, so it gives none.
std::optional<Mapped> MapAddress(const std::vector<Section>& sections, uint32_t address) {
  for (const Section& s : sections) {
    const uint32_t extent = std::max(s.virtualSize, s.rawSize);
    // The first test keeps the subtraction from wrapping; comparing the difference avoids a sum of
    // address and extent that could overflow 32 bits.
    if (address >= s.virtualAddress && address - s.virtualAddress < extent) {
      const uint32_t into = address - s.virtualAddress;
      if (into >= s.rawSize) return std::nullopt;
      return Mapped{static_cast<uint64_t>(s.rawOffset) + into, s.rawSize - into};
    }
  }
  return std::nullopt;
}

// Offsets in the tree count from `root_` and are held against `size_`. The walk keeps references
// to the file and the sections, which must outlive it.
class ResourceWalk {
 public:
  ResourceWalk(const Bytes& file, const std::vector<Section>& sections, uint64_t root, uint64_t size)
      : file_(file), sections_(sections), root_(root), size_(size) {}

  bool Walk(std::vector<PeResource>& out) {
    // One object serves the whole walk: each level overwrites its own field, and Data appends a
    // copy once the path is complete.
    PeResource resource;
    return Directory(0, 0, resource, out);
  }

 private:
  // The directory at `offset` within the resource section, at level 0 (types), 1 or 2; the
  // levels end the recursion, so a tree that points back at itself cannot loop.
  bool Directory(uint64_t offset, int level, PeResource& resource, std::vector<PeResource>& out) {
    const auto named = file_.U16(root_ + offset + 12), ids = file_.U16(root_ + offset + 14);
    if (!named || !ids || offset + 16 > size_) return false;
    const uint64_t count = static_cast<uint64_t>(*named) + *ids;
    for (uint64_t i = 0; i < count; ++i) {
      // Entries of 8 bytes follow the 16-byte directory header, so entry 2 of the root directory
      // is at 32.
      const uint64_t entry = offset + 16 + i * 8;
      const auto name = file_.U32(root_ + entry), target = file_.U32(root_ + entry + 4);
      if (!name || !target || entry + 8 > size_) return false;
      PeResourceKey key;
      if (!Key(*name, key)) return false;
      // The top bit tells a subdirectory from a data entry; the other 31 bits are the offset from
      // the root in both cases.
      const bool subdirectory = (*target & 0x80000000u) != 0;
      const uint64_t next = *target & 0x7FFFFFFFu;
      if (level == 0) resource.type = key;
      if (level == 1) resource.name = key;
      // A language given as a string is recorded as 0.
      if (level == 2) resource.language = key.isId ? key.id : 0;
      if (level < 2) {
        // The first two levels must lead to subdirectories and the third to data; another shape
        // fails the whole walk.
        if (!subdirectory || !Directory(next, level + 1, resource, out)) return false;
      } else if (subdirectory || !Data(next, resource, out)) {
        return false;
      }
    }
    return true;
  }

  // With the top bit clear the low 16 bits are the id; otherwise the rest is the offset of a
  // string with a 16-bit length in front.
  bool Key(uint32_t name, PeResourceKey& key) const {
    if (!(name & 0x80000000u)) {
      key.isId = true, key.id = static_cast<uint16_t>(name);
      return true;
    }
    const uint64_t at = name & 0x7FFFFFFFu;
    const auto length = file_.U16(root_ + at);
    // The length counts 16-bit units, hence the doubling. Checking the whole string here lets the
    // loop dereference each unit untested.
    if (!length || at + 2 + 2ull * *length > size_ || !file_.Has(root_ + at + 2, 2ull * *length)) return false;
    key.isId = false;
    key.text.clear();
    for (uint16_t c = 0; c < *length; ++c) {
      const uint16_t unit = *file_.U16(root_ + at + 2 + 2ull * c);
      key.text += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return true;
  }

  bool Data(uint64_t entry, PeResource& resource, std::vector<PeResource>& out) const {
    const auto address = file_.U32(root_ + entry), size = file_.U32(root_ + entry + 4);
    if (!address || !size || entry + 16 > size_) return false;
    // Unlike the offsets in the tree, this is an address in the loaded image, so it has to go
    // through the section table.
    const auto mapped = MapAddress(sections_, *address);
    if (!mapped || *size > mapped->available || !file_.Has(mapped->offset, *size)) return false;
    resource.fileOffset = static_cast<uint32_t>(mapped->offset);
    // The data is a view, not a copy: the file's bytes must outlive the listing.
    resource.data = file_.Span(mapped->offset, *size);
    // Entries may share subdirectories: a bound on the listing keeps such a tree from growing it
    // without end.
    if (out.size() >= kLargestListing) return false;
    out.push_back(resource);
    return true;
  }

  const Bytes& file_;
  const std::vector<Section>& sections_;
  uint64_t root_, size_;
};

// The length byte is limited to what follows it: a 9 with four bytes after it gives four
// characters.
std::string LengthPrefixed(std::span<const uint8_t> data) {
  if (data.empty()) return {};
  const size_t length = std::min<size_t>(data[0], data.size() - 1);
  return std::string(reinterpret_cast<const char*>(data.data() + 1), length);
}

// Without a zero byte the whole value is taken.
std::string ZeroEnded(std::span<const uint8_t> data) {
  const auto end = std::find(data.begin(), data.end(), 0);
  return std::string(data.begin(), end);
}

}  // namespace

std::optional<std::vector<PeResource>> ReadPeResources(std::span<const uint8_t> bytes) {
  const Bytes file(bytes);
  // An empty result also compares unequal, so a file too short for the field is refused here too.
  if (file.U16(0) != 0x5A4D) return std::nullopt;  // "MZ"
  const auto pe = file.U32(0x3C);
  if (!pe || file.U32(*pe) != 0x00004550u) return std::nullopt;  // "PE\0\0"
  const uint64_t coff = *pe + 4ull;
  const auto sectionCount = file.U16(coff + 2), optionalSize = file.U16(coff + 16);
  const uint64_t optional = coff + 20;
  const auto magic = file.U16(optional);
  if (!sectionCount || !optionalSize || !magic || (*magic != 0x10B && *magic != 0x20B)) return std::nullopt;
  // The fields before the directories take 96 bytes in PE32 and 112 in PE32+; the directory count
  // is the last four of them.
  const uint64_t directories = optional + (*magic == 0x10B ? 96 : 112);
  const auto directoryCount = file.U32(directories - 4);
  // At most 16 directories of 8 bytes are counted: a PE32 header with all 16 needs 96 + 128 = 224
  // bytes.
  if (!directoryCount || directories + 8ull * std::min<uint32_t>(*directoryCount, 16) > optional + *optionalSize) {
    return std::nullopt;
  }
  std::vector<Section> sections;
  const uint64_t table = optional + *optionalSize;
  for (uint16_t i = 0; i < *sectionCount; ++i) {
    const uint64_t at = table + 40ull * i;
    const auto vsize = file.U32(at + 8), vaddr = file.U32(at + 12), rsize = file.U32(at + 16), roff = file.U32(at + 20);
    if (!vsize || !vaddr || !rsize || !roff) return std::nullopt;
    sections.push_back({*vaddr, *vsize, *roff, *rsize});
  }
  std::vector<PeResource> resources;
  // The resource directory is the third, at 2 * 8 = 16 bytes into the table; fewer directories
  // mean no resources, which is not an error.
  if (*directoryCount < 3) return resources;
  const auto address = file.U32(directories + 16), size = file.U32(directories + 20);
  if (!address || !size || *address == 0) return resources;
  const auto root = MapAddress(sections, *address);
  if (!root) return std::nullopt;
  ResourceWalk walk(file, sections, root->offset, std::min<uint64_t>(*size, root->available));
  if (!walk.Walk(resources)) return std::nullopt;
  return resources;
}

std::optional<PiPLFilter> ReadPiPLFilter(std::span<const uint8_t> resource) {
  const Bytes data(resource);
  const auto count = data.U32(2 + 4);
  if (!count) return std::nullopt;
  PiPLFilter filter;
  uint64_t at = 2 + 8;
  for (uint32_t i = 0; i < *count; ++i) {
    const auto length = data.U32(at + 12);
    // The count is only an upper limit: a property that does not fit ends the loop, and those
    // already read are kept.
    if (!length || !data.Has(at + 16, *length)) break;
    const std::span<const uint8_t> value = data.Span(at + 16, *length);
    char key[5] = {};
    std::memcpy(key, resource.data() + at + 4, 4);
    // Keys are stored as 32-bit numbers: their characters read backwards.
    std::reverse(key, key + 4);
    const std::string name(key);
    // If a key occurs twice, the later property replaces the earlier one.
    if (name == "catg") filter.category = LengthPrefixed(value), filter.categoryData = value;
    if (name == "name") filter.name = LengthPrefixed(value), filter.nameData = value;
    if (name == "wx86") filter.entryPoint = ZeroEnded(value);
    if (name == "enbl") {
      const std::string_view text(reinterpret_cast<const char*>(value.data()), value.size());
      filter.sixteenBit = text.find("RGB48Mode") != std::string_view::npos;
    }
    // The data is padded to 4 bytes: a length of 5 takes 8, so the step is 24. The sum is 64-bit,
    // so a length near the 32-bit limit cannot round up to 0.
    at += 16 + ((static_cast<uint64_t>(*length) + 3) & ~uint64_t{3});
  }
  return filter;
}
