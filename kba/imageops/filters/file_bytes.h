// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian reads within a file's bytes; reads out of range fail instead of reading past.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

// Wraps a view of a file's bytes, which the caller must keep alive, and builds its wider reads
// from bounds-checked narrower ones.
class Bytes {
 public:
  explicit Bytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool Has(uint64_t offset, uint64_t length) const {
    // Subtracting, after the offset is known to fit, avoids a sum of offset and length that could
    // wrap.
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  std::optional<uint64_t> U64(uint64_t offset) const {
    const auto low = U32(offset), high = U32(offset + 4);
    if (!low || !high) return std::nullopt;
    return *low | static_cast<uint64_t>(*high) << 32;
  }
  std::optional<uint32_t> U32(uint64_t offset) const {
    if (!Has(offset, 4)) return std::nullopt;
    const uint8_t* p = bytes_.data() + offset;
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  std::optional<uint16_t> U16(uint64_t offset) const {
    if (!Has(offset, 2)) return std::nullopt;
    return static_cast<uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
  }
  // Unlike the reads, this does no check: callers ask Has for the same range first.
  std::span<const uint8_t> Span(uint64_t offset, uint64_t length) const { return bytes_.subspan(offset, length); }

 private:
  std::span<const uint8_t> bytes_;
};
