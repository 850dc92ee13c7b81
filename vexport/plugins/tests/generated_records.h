// SPDX-License-Identifier: GPL-3.0-or-later
// Generated transport records for the conversion's tests and benchmark.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace vexport::test {

// Generated run-time records of every type with a stored form: the fields the type has where
// its layout puts them, packed blocks built in place, and every offset and pointer aimed into
// a data area at the record's end (or 0).
inline uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
inline void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  std::memcpy(bytes.data() + at, &value, 4);
}
inline void Put64(std::vector<uint8_t>& bytes, size_t at, uint64_t value) {
  std::memcpy(bytes.data() + at, &value, 8);
}

class RecordGenerator {
 public:
  explicit RecordGenerator(uint32_t seed) : random_(seed) {}

  std::vector<uint8_t> Make(uint32_t type) {
    bytes_.assign(36, 0);
    targets_.clear();
    lengths_.clear();
    blocks_.clear();
    Put32(4, type);
    Put32(8, Below(2));
    Put32(32, Below(1000));
    lengths_.push_back(0);
    const uint32_t references = Below(4);
    Put32(12, references);
    Offset(16, 0, references > 0);
    Offset(24, 0, references > 0);
    Body(type);
    const size_t data = bytes_.size();
    Random(16 + Below(48));
    Resolve(data);
    return bytes_;
  }

 private:
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }
  size_t Random(size_t n) {
    const size_t at = bytes_.size();
    for (size_t i = 0; i < n; ++i) bytes_.push_back(static_cast<uint8_t>(random_()));
    return at;
  }
  void Put32(size_t at, uint32_t value) { std::memcpy(bytes_.data() + at, &value, 4); }
  void Put64(size_t at, uint64_t value) { std::memcpy(bytes_.data() + at, &value, 8); }
  // An 8-byte offset at `at` from `base`, aimed into the data area unless it is to be 0.
  void Offset(size_t at, size_t base, bool used = true) {
    if (at + 8 > bytes_.size()) bytes_.resize(at + 8);
    Put64(at, 0);
    if (used && Below(4) != 0) targets_.push_back({at, base, false});
  }
  void Pointer(size_t at, size_t block) {
    bytes_.resize(std::max(bytes_.size(), at + 8));
    Put64(at, 0);
    if (Below(5) != 0) targets_.push_back({at, block, true});
  }
  size_t Block() {
    const size_t at = Random(12);
    lengths_.push_back(at);
    blocks_.push_back(at);
    return at;
  }
  // A block pointer aimed at an array built here.
  size_t Array(size_t pointer_at, size_t count, size_t stride) {
    const size_t array = Random(count * stride);
    fixed_.push_back({pointer_at, array});
    return array;
  }
  void PolyPolyline() {
    const size_t block = Block();
    Random(12);  // the polyline pointer and the count
    const uint32_t count = Below(4);
    Put32(block + 20, count);
    const size_t polylines = Array(block + 12, count, 24);
    for (uint32_t i = 0; i < count; ++i) {
      Pointer(polylines + i * 24, block);
      Pointer(polylines + i * 24 + 8, block);
    }
  }
  void Text() {
    const size_t block = Block();
    Random(12);  // the paragraph count and the paragraph pointer
    const uint32_t paragraphs = Below(4);
    Put32(block + 12, paragraphs);
    const size_t array = Array(block + 16, paragraphs, 16);
    for (uint32_t p = 0; p < paragraphs; ++p) {
      const uint32_t runs = Below(4);
      Put32(array + p * 16, runs);
      const size_t run_array = Array(array + p * 16 + 8, runs, 16);
      for (uint32_t r = 0; r < runs; ++r) Pointer(run_array + r * 16 + 4, block);
    }
  }
  void Table() {
    const size_t block = Block();
    Random(24);
    Pointer(block + 20, block);
    Pointer(block + 28, block);
  }
  void Body(uint32_t type) {
    switch (type) {
      case 10:
      case 11: {
        Offset(36, 36);
        Random(4);
        lengths_.push_back(44);
        const uint32_t kind = Below(9);
        Put32(48, kind);
        Random(8);
        if (kind >= 2 && kind <= 7) Offset(60, 44); else Random(8);
        return;
      }
      case 12:
      case 13:
        Offset(36, 36);
        Random(4);
        lengths_.push_back(44);
        return;
      case 14:
        Offset(36, 36);
        Random(8);
        Put64(44, static_cast<uint32_t>(random_()));
        if (bytes_[8] != 0) Offset(52, 0); else Random(8);
        return;
      case 15:
        Offset(36, 36);
        Random(4);
        PolyPolyline();
        return;
      case 16:
      case 17:
        Offset(36, 36);
        return;
      case 18:
        Offset(36, 36);
        Text();
        return;
      case 30:
        Random(8);
        Put64(36, static_cast<uint32_t>(random_()));
        return;
      case 34:
      case 36:
      case 40:
        Random(4);
        if (type == 40) lengths_.push_back(36);
        Offset(40, 36);
        return;
      case 52:
        Random(48);
        Offset(84, 0);
        Offset(92, 0);
        return;
      case 54:
      case 61:
      case 58:
      case 60:
        Random(type == 58 || type == 60 ? 44 : 40);
        PolyPolyline();
        return;
      case 59:
        Random(40);
        Table();
        return;
      case 67: {
        const size_t block = Block();
        Random(8);
        Pointer(block + 16, block);
        return;
      }
      default:
        Random(Below(24));
    }
  }
  // With the record's size known: lengths reach its end, offsets and loose pointers aim into
  // its data area, array pointers at their arrays, and every pointer is an address relative to
  // its block's base, the block's own address.
  void Resolve(size_t data) {
    const size_t end = bytes_.size();
    for (size_t at : lengths_) Put32(at, static_cast<uint32_t>(end - at));
    const auto address = [this](size_t at) { return reinterpret_cast<uintptr_t>(bytes_.data() + at); };
    for (size_t block : blocks_) Put64(block + 4, address(block));
    for (const Target& target : targets_) {
      const size_t aim = data + Below(static_cast<uint32_t>(end - data + 1));
      Put64(target.at, target.pointer ? address(aim) : aim - target.base);
    }
    for (const Fixed& fixed : fixed_) Put64(fixed.at, address(fixed.array));
    fixed_.clear();
  }

  struct Target {
    size_t at, base;
    bool pointer;
  };
  struct Fixed {
    size_t at, array;
  };
  std::mt19937 random_;
  std::vector<uint8_t> bytes_;
  std::vector<Target> targets_;
  std::vector<Fixed> fixed_;
  std::vector<size_t> lengths_, blocks_;
};

constexpr uint32_t kStoredTypes[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 30, 33, 34, 35, 36, 37, 38, 39,
                                     40, 50, 51, 52, 53, 54, 55, 58, 59, 60, 61, 65, 66, 67};

}  // namespace vexport::test
