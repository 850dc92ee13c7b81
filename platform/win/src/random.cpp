// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/random.h"

#include <cstdint>

namespace {

thread_local uint32_t state = 1;

}  // namespace

void SeedRandom15(unsigned int seed) { state = seed; }

int Random15() {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}
