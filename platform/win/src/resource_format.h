// SPDX-License-Identifier: GPL-3.0-or-later
// The layout of resource module files, shared by the resource compiler (tools/rc) that
// writes them and by the platform library that reads them. Header-only and free of the
// platform library, so that the host compiler can include it.
//
// Every number is little-endian.
//   header, 16 bytes:   magic "KELVORES", u32 format version (1), u32 entry count N
//   entry table, N x 16 bytes, strictly ascending by (type, name, language):
//                       u16 type, u16 name, u16 language, u16 reserved (0), u32 offset, u32 size
//   payloads:           each entry's bytes lie at [offset, offset + size) of the file,
//                       at or after the end of the entry table
// A string table entry (type 6) is named (string id >> 4) + 1 and holds exactly 16 strings,
// slot (string id & 15) first to last, each a u16 count of UTF-16 units and then the
// units; an absent string has the count 0. This is the Windows string table layout.
// Every other type (menus 4, dialogs 5, accelerators 9, data 10, dialog init 240) holds the
// resource's Windows binary layout as it is, its DWORD alignment counted from the payload's
// start, which the writer puts on a multiple of 4.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace kp::resfile {

inline constexpr std::array<char, 8> kMagic = {'K', 'E', 'L', 'V', 'O', 'R', 'E', 'S'};
inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kEntrySize = 16;
inline constexpr uint16_t kTypeString = 6;
inline constexpr size_t kStringsPerBlock = 16;
inline constexpr size_t kMaxStringUnits = 0xFFFF;
// A menu template holds its menu and at most this many levels of submenus below it, all told;
// the compiler refuses a deeper script and the loader a deeper template.
inline constexpr int kMaxMenuLevels = 64;

using Bytes = std::span<const std::byte>;

struct Entry {
  uint16_t type = 0;
  uint16_t name = 0;
  uint16_t language = 0;
  uint16_t reserved = 0;
  uint32_t offset = 0;
  uint32_t size = 0;
};

inline auto EntryKey(const Entry& entry) { return std::tuple(entry.type, entry.name, entry.language); }

inline uint16_t ReadU16(Bytes bytes, size_t at) {
  return static_cast<uint16_t>(std::to_integer<uint16_t>(bytes[at]) | std::to_integer<uint16_t>(bytes[at + 1]) << 8);
}

inline uint32_t ReadU32(Bytes bytes, size_t at) {
  return static_cast<uint32_t>(ReadU16(bytes, at)) | static_cast<uint32_t>(ReadU16(bytes, at + 2)) << 16;
}

inline void AppendU16(std::vector<std::byte>& out, uint16_t value) {
  out.push_back(static_cast<std::byte>(value & 0xFF));
  out.push_back(static_cast<std::byte>(value >> 8));
}

inline void AppendU32(std::vector<std::byte>& out, uint32_t value) {
  AppendU16(out, static_cast<uint16_t>(value & 0xFFFF));
  AppendU16(out, static_cast<uint16_t>(value >> 16));
}

inline bool HasMagic(Bytes file) {
  if (file.size() < kMagic.size()) return false;
  return std::equal(kMagic.begin(), kMagic.end(), file.begin(),
                    [](char expected, std::byte actual) { return std::byte(expected) == actual; });
}

// The entry count of a file with the right magic and version, whose entry table fits in it.
inline std::optional<uint32_t> ReadEntryCount(Bytes file) {
  if (file.size() < kHeaderSize || !HasMagic(file) || ReadU32(file, 8) != kVersion) return std::nullopt;
  const uint32_t count = ReadU32(file, 12);
  if ((file.size() - kHeaderSize) / kEntrySize < count) return std::nullopt;
  return count;
}

// Entry `index` of a file whose entry count ReadEntryCount has confirmed.
inline Entry ReadEntry(Bytes file, size_t index) {
  const size_t at = kHeaderSize + index * kEntrySize;
  return Entry{ReadU16(file, at), ReadU16(file, at + 2), ReadU16(file, at + 4), ReadU16(file, at + 6),
               ReadU32(file, at + 8), ReadU32(file, at + 12)};
}

inline void AppendHeader(std::vector<std::byte>& out, uint32_t entry_count) {
  for (char c : kMagic) out.push_back(static_cast<std::byte>(c));
  AppendU32(out, kVersion);
  AppendU32(out, entry_count);
}

inline void AppendEntry(std::vector<std::byte>& out, const Entry& entry) {
  AppendU16(out, entry.type);
  AppendU16(out, entry.name);
  AppendU16(out, entry.language);
  AppendU16(out, entry.reserved);
  AppendU32(out, entry.offset);
  AppendU32(out, entry.size);
}

inline uint16_t StringBlockName(uint32_t string_id) { return static_cast<uint16_t>((string_id >> 4) + 1); }
inline size_t StringSlot(uint32_t string_id) { return string_id & 15; }

// Where one string of a block lies: the byte offset of its first unit within the block.
struct StringPlace {
  size_t offset = 0;
  size_t units = 0;
};
using StringBlockPlaces = std::array<StringPlace, kStringsPerBlock>;

// The places of the 16 strings of a block that holds exactly 16 strings and nothing more.
inline std::optional<StringBlockPlaces> SplitStringBlock(Bytes block) {
  StringBlockPlaces places;
  size_t at = 0;
  for (StringPlace& place : places) {
    if (block.size() - at < 2) return std::nullopt;
    place.units = ReadU16(block, at);
    place.offset = at + 2;
    if ((block.size() - place.offset) / 2 < place.units) return std::nullopt;
    at = place.offset + place.units * 2;
  }
  if (at != block.size()) return std::nullopt;
  return places;
}

// Appends a block of 16 strings (each at most kMaxStringUnits units long).
inline void AppendStringBlock(std::vector<std::byte>& out,
                              const std::array<std::u16string, kStringsPerBlock>& strings) {
  for (const std::u16string& text : strings) {
    AppendU16(out, static_cast<uint16_t>(text.size()));
    for (char16_t unit : text) AppendU16(out, static_cast<uint16_t>(unit));
  }
}

}  // namespace kp::resfile
