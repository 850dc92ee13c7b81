// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/mersenne_twister.h"

namespace {

constexpr int kShift = 397;
constexpr uint32_t kMatrix = 0x9908B0DFu;
constexpr uint32_t kUpper = 0x80000000u;
constexpr uint32_t kLower = 0x7FFFFFFFu;

}  // namespace

CMersenneTwister::CMersenneTwister() : position_(kWords) {
  words_[0] = kSeed;
  for (int i = 1; i < kWords; ++i) words_[i] = words_[i - 1] * 69069u;
}

void CMersenneTwister::Regenerate() {
  for (int i = 0; i < kWords; ++i) {
    const uint32_t y = (words_[i] & kUpper) | (words_[(i + 1) % kWords] & kLower);
    words_[i] = words_[(i + kShift) % kWords] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
  }
  position_ = 0;
}

uint32_t CMersenneTwister::GetNext() {
  if (position_ >= kWords) Regenerate();
  uint32_t y = words_[position_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}
