// SPDX-License-Identifier: GPL-3.0-or-later
// A test-side writer of Photo CD residual data: it extends a pack that holds the three stored
// base images (as ImageMagick writes them) with 4Base and 16Base residual sections, or writes
// an image pack extension folder, following the on-disc layout. Residuals are coded with a
// two-entry Huffman table, so every sample gets one of two chosen values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace pcdtest {

constexpr size_t kSector = 2048;

class BitWriter {
 public:
  void Put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      current_ = static_cast<uint8_t>(current_ << 1 | (value >> i & 1));
      if (++used_ == 8) {
        bytes_.push_back(current_);
        current_ = 0;
        used_ = 0;
      }
    }
  }
  void Align() {
    while (used_ != 0) Put(0, 1);
  }
  std::string& Bytes() {
    Align();
    return bytes_;
  }

 private:
  std::string bytes_;
  uint8_t current_ = 0;
  int used_ = 0;
};

inline void PutBE16(std::string& bytes, size_t at, uint16_t value) {
  if (bytes.size() < at + 2) bytes.resize(at + 2, '\0');
  bytes[at] = static_cast<char>(value >> 8);
  bytes[at + 1] = static_cast<char>(value & 0xFF);
}
inline void PutBE32(std::string& bytes, size_t at, uint32_t value) {
  PutBE16(bytes, at, static_cast<uint16_t>(value >> 16));
  PutBE16(bytes, at + 2, static_cast<uint16_t>(value & 0xFFFF));
}

// A table of two one-bit codes: "0" gives `zero`, "1" gives `one`.
inline std::string TwoCodeTable(int8_t zero, int8_t one) {
  std::string table(9, '\0');
  table[0] = 1;                              // two entries
  table[1] = 0;                              // length 1
  PutBE16(table, 2, 0x0000);
  table[4] = static_cast<char>(zero);
  table[5] = 0;
  PutBE16(table, 6, 0x8000);
  table[8] = static_cast<char>(one);
  return table;
}

// Which of the two codes a residual sample gets: its column and row in its plane.
using Chooser = std::function<bool(int x, int y)>;

// One residual row: sync, header (plane type, row number), codes, byte alignment.
inline void PutRow(BitWriter& bits, int type, int number, int width, int y, const Chooser& one) {
  bits.Put(0xFFFFFE, 24);
  bits.Put(static_cast<uint32_t>(type) << 14 | static_cast<uint32_t>(number) << 1, 16);
  for (int x = 0; x < width; ++x) bits.Put(one && one(x, y) ? 1 : 0, 1);
  bits.Align();
}

inline void PlaceAt(std::string& pack, size_t offset, const std::string& bytes) {
  if (pack.size() < offset + bytes.size()) pack.resize(offset + bytes.size(), '\0');
  pack.replace(offset, bytes.size(), bytes);
}

inline void SetHighestLevel(std::string& pack, int resolution_bits) {
  char& attribute = pack[0x0E02];
  attribute = static_cast<char>((attribute & ~0x0C) | resolution_bits << 2);
}

// Adds the 4Base section: line pointers all at sector 389, one table, 1024 luma rows.
inline void AddFourBase(std::string& pack, int8_t zero, int8_t one, const Chooser& choose) {
  pack.resize(389 * kSector, '\0');
  std::string pointers;
  for (int k = 0; k < 256; ++k) PutBE16(pointers, 2 * static_cast<size_t>(k), 389 - 384);
  PlaceAt(pack, 0xC1800, pointers);
  PlaceAt(pack, 0xC2000, TwoCodeTable(zero, one));
  BitWriter bits;
  for (int y = 0; y < 1024; ++y) PutRow(bits, 0, y, 1536, y, choose);
  PlaceAt(pack, 389 * kSector, bits.Bytes());
  SetHighestLevel(pack, 1);
}

// Adds the 16Base section after what the pack holds: rows in the order Y 2j, Y 2j+1, C1 of
// 2j, C2 of 2j; luma gets `luma`, chroma `chroma` where the choosers say so.
inline void AddSixteenBase(std::string& pack, int8_t luma, const Chooser& luma_choice, int8_t chroma,
                           const Chooser& chroma_choice) {
  const size_t v = (pack.size() + kSector - 1) / kSector;
  pack.resize(v * kSector, '\0');
  std::string pointers;
  for (int k = 0; k < 2048; ++k) PutBE16(pointers, 2 * static_cast<size_t>(k), 14);
  PlaceAt(pack, (v + 10) * kSector, pointers);
  PlaceAt(pack, (v + 12) * kSector, TwoCodeTable(0, luma) + TwoCodeTable(0, chroma) + TwoCodeTable(0, chroma));
  BitWriter bits;
  for (int j = 0; j < 1024; ++j) {
    PutRow(bits, 0, 2 * j, 3072, 2 * j, luma_choice);
    PutRow(bits, 0, 2 * j + 1, 3072, 2 * j + 1, luma_choice);
    PutRow(bits, 2, 2 * j, 1536, j, chroma_choice);
    PutRow(bits, 3, 2 * j, 1536, j, chroma_choice);
  }
  PlaceAt(pack, (v + 14) * kSector, bits.Bytes());
  PutBE16(pack, 0x0E03, static_cast<uint16_t>(v));
  PutBE16(pack, 0x0E05, 1);
  SetHighestLevel(pack, 2);
}

// An extension folder holding one level with one luma component of `width` x `height` samples
// in tiles of `tile` samples, each residual `one` where the chooser says so, else 0.
struct ExtensionLevel {
  std::string folder = "4BASE";
  int level = 4;
  int width = 1536;
  int height = 1024;
  int tile = 512;
  int8_t one = 0;
  Chooser choose;
  std::string writer = "KELVO TEST ";
  uint16_t version = 0x0100;
};

inline void WriteExtension(const std::filesystem::path& folder, const ExtensionLevel& level) {
  std::filesystem::create_directories(folder / level.folder);
  std::string info(30, '\0');
  info[20] = static_cast<char>(1 << (level.level - 1));
  kelvo::test::WriteFileBytes(folder / "INFO.IPE", info);
  // INFO.IC: header, component list at 100, data-file table at 200, Huffman at 300, tiles at 400.
  std::string ic(400, '\0');
  ic.replace(0, level.writer.size(), level.writer);
  PutBE16(ic, 40, level.version);
  PutBE16(ic, 42, static_cast<uint16_t>(level.level - 1));
  PutBE32(ic, 44, 100);
  PutBE32(ic, 48, 200);
  PutBE16(ic, 100, 1);
  PutBE16(ic, 102, 2 + 20);
  ic[104] = 0;   // luma
  ic[105] = 1;   // Huffman-coded
  PutBE16(ic, 106, static_cast<uint16_t>(level.width));
  PutBE16(ic, 108, static_cast<uint16_t>(level.height));
  PutBE16(ic, 114, static_cast<uint16_t>(level.tile));
  PutBE32(ic, 116, 400);
  PutBE32(ic, 120, 300);
  PutBE16(ic, 200, 1);
  ic.replace(202, 8, "data.bin");
  ic.replace(300, 9, TwoCodeTable(0, level.one));
  std::string data;
  const int tiles = level.width / level.tile;
  for (int y = 0; y < level.height; ++y) {
    for (int t = 0; t < tiles; ++t) {
      const size_t entry = 400 + (static_cast<size_t>(y) * tiles + t) * 6;
      PutBE16(ic, entry, 0);
      PutBE32(ic, entry + 2, static_cast<uint32_t>(data.size()));
      BitWriter bits;
      bits.Put(0xFFFFF0, 24);
      bits.Put(0, 24);
      for (int x = 0; x < level.tile; ++x) bits.Put(level.choose && level.choose(t * level.tile + x, y) ? 1 : 0, 1);
      data += bits.Bytes();
    }
  }
  kelvo::test::WriteFileBytes(folder / level.folder / "INFO.IC", ic);
  kelvo::test::WriteFileBytes(folder / level.folder / "data.bin", data);
}

}  // namespace pcdtest
