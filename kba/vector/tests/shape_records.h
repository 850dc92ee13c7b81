// SPDX-License-Identifier: GPL-3.0-or-later
// Object records written byte by byte from their published layout, for the drawing objects'
// tests: the 36-byte header, the nominal size and the frame, the class's fields and the style
// arrays behind them.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "kba/orv_object.h"
#include "kba/styles.h"
#include "platform/win/types.h"

namespace kelvo::test {

class ObjectRecordBytes {
 public:
  // The header with the type, the nominal size and the frame; the rest follows with Put.
  ObjectRecordBytes(uint32_t type, int32_t width, int32_t height, const POINT (&frame)[4]) : bytes_(76) {
    Set<uint32_t>(4, type);
    Set<int32_t>(36, width);
    Set<int32_t>(40, height);
    std::memcpy(bytes_.data() + 44, frame, 32);
  }
  template <typename T>
  ObjectRecordBytes& Put(T value) {
    const size_t at = bytes_.size();
    bytes_.resize(at + sizeof value);
    std::memcpy(bytes_.data() + at, &value, sizeof value);
    return *this;
  }
  ObjectRecordBytes& PutBytes(const void* data, size_t size) {
    const size_t at = bytes_.size();
    bytes_.resize(at + size);
    std::memcpy(bytes_.data() + at, data, size);
    return *this;
  }
  // The header's word at byte 8: the version of the record's form.
  ObjectRecordBytes& Version(uint32_t version) {
    Set<uint32_t>(8, version);
    return *this;
  }
  // Closes the record with its style pairs: size, count, both offsets and the id -1.
  std::vector<uint8_t> Finish(const std::vector<std::pair<uint32_t, uint32_t>>& styles = {}) {
    const auto count = static_cast<uint32_t>(styles.size());
    const uint64_t ids = count ? bytes_.size() : 0;
    const uint64_t slots = count ? bytes_.size() + 4 * count : 0;
    for (const auto& style : styles) Put<uint32_t>(style.first);
    for (const auto& style : styles) Put<uint32_t>(style.second);
    Set<uint32_t>(0, static_cast<uint32_t>(bytes_.size()));
    Set<uint32_t>(12, count);
    Set<uint64_t>(16, ids);
    Set<uint64_t>(24, slots);
    Set<uint32_t>(32, 0xFFFFFFFF);
    return bytes_;
  }

 private:
  template <typename T>
  void Set(size_t at, T value) {
    std::memcpy(bytes_.data() + at, &value, sizeof value);
  }
  std::vector<uint8_t> bytes_;
};

// A packed poly-polyline block of the given lines (points, kinds, closed flag), its addresses
// left 0: the reader computes them.
struct BlockLine {
  std::vector<POINT> points;
  std::vector<int32_t> kinds;
  bool closed;
};
inline std::vector<uint8_t> PackedBlock(const std::vector<BlockLine>& lines) {
  size_t points = 0;
  for (const BlockLine& line : lines) points += line.points.size();
  std::vector<uint8_t> block(24 + 24 * lines.size() + 12 * points);
  const auto size = static_cast<uint32_t>(block.size());
  const auto count = static_cast<int32_t>(lines.size());
  std::memcpy(block.data(), &size, 4);
  std::memcpy(block.data() + 20, &count, 4);
  size_t point_at = 24 + 24 * lines.size();
  size_t kind_at = point_at + 8 * points;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto n = static_cast<int32_t>(lines[i].points.size());
    const uint32_t flags = lines[i].closed ? 1 : 0;
    std::memcpy(block.data() + 24 + 24 * i + 16, &n, 4);
    std::memcpy(block.data() + 24 + 24 * i + 20, &flags, 4);
    std::memcpy(block.data() + point_at, lines[i].points.data(), 8 * n);
    std::memcpy(block.data() + kind_at, lines[i].kinds.data(), 4 * n);
    point_at += 8 * n;
    kind_at += 4 * n;
  }
  return block;
}

// A star record (type 52) of `arms` arms whose arm runs (0, 1), (0.5, dip), (1, 1): the three
// float points at byte 100, their kinds behind them.
inline std::vector<uint8_t> StarRecordBytes(int32_t width, int32_t height, const POINT (&frame)[4], uint32_t arms,
                                            float dip, const std::vector<std::pair<uint32_t, uint32_t>>& styles) {
  const float arm[6] = {0, 1, 0.5f, dip, 1, 1};
  const int32_t kinds[3] = {1, 1, 100};
  return ObjectRecordBytes(52, width, height, frame)
      .Put<uint32_t>(arms)
      .Put<uint32_t>(3)
      .Put<uint64_t>(100)
      .Put<uint64_t>(124)
      .PutBytes(arm, sizeof arm)
      .PutBytes(kinds, sizeof kinds)
      .Finish(styles);
}

inline const tagORVTRANSPORTHEADER_RT* AsRecord(const std::vector<uint8_t>& bytes) {
  return reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(bytes.data());
}

}  // namespace kelvo::test
