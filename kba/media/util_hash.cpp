// SPDX-License-Identifier: GPL-3.0-or-later
// The 64-bit hash of the media layer: MurmurHash64A mixing with the state starting at the
// seed XOR the byte count.
#include <algorithm>
#include <cstdint>
#include <string>

#include "kba/media/util.h"
#include "platform/win/text.h"

namespace {

constexpr uint64_t kMultiplier = 0xC6A4A7935BD1E995ull;
constexpr int kShift = 47;
constexpr size_t kPathUnits = 1024;  // the longest text hashed without a conversion

uint64_t LoadLittleEndian64(const unsigned char* bytes) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

uint64_t KdaUtilHash64(const void* data, size_t bytes, uint64_t seed) {
  if (!data) bytes = 0;
  const auto* input = static_cast<const unsigned char*>(data);
  uint64_t hash = seed ^ static_cast<uint64_t>(bytes);
  const size_t blocks = bytes / 8;
  for (size_t i = 0; i < blocks; ++i) {
    uint64_t block = LoadLittleEndian64(input + 8 * i);
    block *= kMultiplier;
    block ^= block >> kShift;
    block *= kMultiplier;
    hash ^= block;
    hash *= kMultiplier;
  }
  const size_t tail = bytes % 8;
  if (tail != 0) {
    for (size_t i = tail; i-- > 0;) hash ^= static_cast<uint64_t>(input[8 * blocks + i]) << (8 * i);
    hash *= kMultiplier;
  }
  hash ^= hash >> kShift;
  hash *= kMultiplier;
  hash ^= hash >> kShift;
  return hash;
}

namespace kba::media {

uint64_t HashUtf16(std::wstring_view text, uint64_t seed) {
  // Text of the basic plane outside the surrogates, as a path nearly always is, is one UTF-16
  // unit a character: it is laid out here, without the allocations of a conversion.
  unsigned char units[2 * kPathUnits];
  const auto basic = [](wchar_t c) {
    const auto code = static_cast<char32_t>(c);
    return code < 0xD800 || (code >= 0xE000 && code <= 0xFFFF);
  };
  if (text.size() <= kPathUnits && std::all_of(text.begin(), text.end(), basic)) {
    for (size_t i = 0; i < text.size(); ++i) {
      const auto code = static_cast<char32_t>(text[i]);
      units[2 * i] = static_cast<unsigned char>(code & 0xFF);
      units[2 * i + 1] = static_cast<unsigned char>(code >> 8);
    }
    return KdaUtilHash64(units, 2 * text.size(), seed);
  }
  const std::string bytes = kp::WideToUtf16LEBytes(text, false);
  return KdaUtilHash64(bytes.data(), bytes.size(), seed);
}

}  // namespace kba::media
