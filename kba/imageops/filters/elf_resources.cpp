// SPDX-License-Identifier: GPL-3.0-or-later
// The resource section of a native plug-in module, found through the ELF section headers and
// read from the file's bytes without loading it.
#include <cstring>
#include <string>

#include "kba/imageops/filters/file_bytes.h"
#include "kba/imageops/filters/pe_resources.h"

namespace {

// Finds the named section through a 64-bit ELF file's section headers and splits it into entries,
// each becoming one resource. ReadElfResources checks the file's identification first, lets
// FindSection locate the section, then walks its entries. Offsets and lengths from the file are
// checked against its size before the bytes they describe are touched.
constexpr char kSectionName[] = ".pipl";
constexpr size_t kLargestListing = 1 << 16;

struct SectionPlace {
  uint64_t offset, size;
};

// The file extent of the named section, when the headers and the section fit in the file.
std::optional<SectionPlace> FindSection(const Bytes& file, const char* wanted) {
  // ELF64 header fields: the section table's offset, the size and number of its entries, and the
  // index of the section that holds the names.
  const auto table = file.U64(0x28);
  const auto entrySize = file.U16(0x3A), count = file.U16(0x3C), namesIndex = file.U16(0x3E);
  if (!table || !entrySize || !count || !namesIndex || *entrySize < 64 || *namesIndex >= *count) return std::nullopt;
  const auto header = [&](uint64_t index) { return *table + index * *entrySize; };
  // Must precede any use of header(): once the whole table fits, the offsets computed for its
  // entries cannot wrap.
  if (!file.Has(*table, static_cast<uint64_t>(*count) * *entrySize)) return std::nullopt;
  const auto namesOffset = file.U64(header(*namesIndex) + 24), namesSize = file.U64(header(*namesIndex) + 32);
  if (!namesOffset || !namesSize || !file.Has(*namesOffset, *namesSize)) return std::nullopt;
  const std::span<const uint8_t> names = file.Span(*namesOffset, *namesSize);
  const size_t wantedLength = std::strlen(wanted);
  for (uint64_t i = 0; i < *count; ++i) {
    const auto name = file.U32(header(i));
    // The name and its zero byte must fit in the table. With 5 wanted characters and 20 bytes of
    // names, a name at 14 is compared and one at 15 is skipped.
    if (!name || *name >= names.size() || names.size() - *name <= wantedLength) continue;
    // Comparing the zero byte too keeps a longer name with the same beginning from matching.
    if (std::memcmp(names.data() + *name, wanted, wantedLength + 1) != 0) continue;
    const auto offset = file.U64(header(i) + 24), size = file.U64(header(i) + 32);
    if (!offset || !size || !file.Has(*offset, *size)) return std::nullopt;
    return SectionPlace{*offset, *size};
  }
  return std::nullopt;
}

}  // namespace

bool IsElfFile(std::span<const uint8_t> file) {
  return file.size() >= 4 && std::memcmp(file.data(), "\x7F" "ELF", 4) == 0;
}

std::optional<std::vector<PeResource>> ReadElfResources(std::span<const uint8_t> file) {
  // 64-bit (class 2), little-endian (data 1).
  if (!IsElfFile(file) || file.size() < 64 || file[4] != 2 || file[5] != 1) return std::nullopt;
  const Bytes bytes(file);
  const std::optional<SectionPlace> section = FindSection(bytes, kSectionName);
  if (!section) return std::nullopt;
  const Bytes entries(file.subspan(section->offset, section->size));
  std::vector<PeResource> resources;
  uint64_t at = 0;
  while (resources.size() < kLargestListing && entries.Has(at, 16)) {
    const auto id = entries.U32(at + 8), length = entries.U32(at + 12);
    // A malformed entry ends the listing, and the entries before it are still returned.
    if (!id || !length || *id >= 0x10000 || !entries.Has(at + 16, *length)) break;
    const char* type = reinterpret_cast<const char*>(file.data() + section->offset + at);
    PeResource resource;
    // A type that fills its 8 bytes has no zero byte, hence the bounded length.
    resource.type = {false, 0, std::string(type, strnlen(type, 8))};
    resource.name = {true, static_cast<uint16_t>(*id), {}};
    resource.fileOffset = static_cast<uint32_t>(section->offset + at + 16);
    resource.data = file.subspan(section->offset + at + 16, *length);
    resources.push_back(std::move(resource));
    // Data is padded to 4 bytes: a length of 5 takes 8, so the next entry starts 24 bytes on. The
    // 64-bit sum keeps a huge length from wrapping.
    at += 16 + ((static_cast<uint64_t>(*length) + 3) & ~uint64_t{3});
  }
  return resources;
}
