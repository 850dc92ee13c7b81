// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/fast_memory.h"

#include <cstdint>
#include <cstring>

#include "kba/kim_settings.h"

namespace {

constexpr size_t kCopyThreshold = 128;
constexpr size_t kFillThreshold = 80;
constexpr size_t kBlock = 64;
constexpr unsigned kWideBits = (1u << 29) | (1u << 31);

// The head up to the next `alignment` boundary of dst (a whole alignment when aligned).
size_t Head(const void* dst, size_t alignment, size_t length) {
  const size_t misalignment = reinterpret_cast<uintptr_t>(dst) % alignment;
  const size_t head = misalignment ? alignment - misalignment : alignment;
  return head < length ? head : length;
}

// Whole 64-byte blocks, then the tail, after a head of the given alignment.
template <typename Copy>
void Blockwise(unsigned char* dst, size_t length, size_t alignment, Copy&& copy) {
  const size_t head = Head(dst, alignment, length);
  copy(0, head);
  size_t at = head;
  for (; at + kBlock <= length; at += kBlock) copy(at, kBlock);
  copy(at, length - at);
}

bool Accelerated() { return (static_cast<unsigned>(KimGetCpuAccel()) & kWideBits) != 0; }

}  // namespace

void* FastMemCpy(void* dst, const void* src, size_t length) {
  if (length < kCopyThreshold || !Accelerated()) return std::memcpy(dst, src, length);
  auto* to = static_cast<unsigned char*>(dst);
  const auto* from = static_cast<const unsigned char*>(src);
  Blockwise(to, length, 64, [&](size_t at, size_t count) { std::memcpy(to + at, from + at, count); });
  return dst;
}

void* FastMemSet(void* dst, int value, size_t length) {
  if (length < kFillThreshold || !Accelerated()) return std::memset(dst, value, length);
  auto* to = static_cast<unsigned char*>(dst);
  Blockwise(to, length, 16, [&](size_t at, size_t count) { std::memset(to + at, value, count); });
  return dst;
}
