// SPDX-License-Identifier: GPL-3.0-or-later
// The MT19937 generator with the classic fixed seed, so that everything drawing from a new
// generator (healing among it) repeats exactly from run to run.
#pragma once

#include <cstdint>

class CMersenneTwister {
 public:
  static constexpr int kWords = 624;
  static constexpr uint32_t kSeed = 4357;

  // Seeded with kSeed: word 0 the seed, each further word the previous one times 69069.
  CMersenneTwister();

  // The next tempered 32-bit word; the 624 words are regenerated when used up.
  uint32_t GetNext();

 private:
  void Regenerate();

  uint32_t words_[kWords];
  int position_;
};
