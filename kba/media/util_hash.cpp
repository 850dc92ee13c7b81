// SPDX-License-Identifier: GPL-3.0-or-later
// The 64-bit hash of the media layer: MurmurHash64A mixing with the state starting at the
// seed XOR the byte count.
#include <cstdint>
#include <string>

#include "kba/media/util.h"
#include "platform/win/text.h"

namespace {

constexpr uint64_t kMultiplier = 0xC6A4A7935BD1E995ull;
constexpr int kShift = 47;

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
  const std::string bytes = kp::WideToUtf16LEBytes(text, false);
  return KdaUtilHash64(bytes.data(), bytes.size(), seed);
}

}  // namespace kba::media
