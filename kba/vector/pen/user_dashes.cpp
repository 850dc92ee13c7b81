// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/pen/user_dashes.h"

#include <algorithm>

namespace {

// Builds the pattern in two local words and stores it only at the end, so an early return leaves
// the solid style that was written first.
constexpr uint32_t kMaxPositions = 50;
constexpr uint32_t kFirstWordPositions = 31;
constexpr uint32_t kCountShift = 26;
constexpr uint32_t kSolid = 0xFFFFFFFF;

}  // namespace

void penMakeUserDashes(uint32_t (&dashes)[2], const DWORD* entries, uint32_t count, uint32_t width) {
  dashes[0] = dashes[1] = kSolid;
  if (!entries || count == 0) return;
  const uint32_t unit = width ? width : 254;
  uint32_t words[2] = {0, 0};
  uint32_t positions = 0;
  for (uint32_t i = 0; i < count && positions < kMaxPositions; ++i) {
    // With width 10, entries 30 and 5 give 3 and 1 positions: the first word is 7 and the count 4.
    const uint32_t length = std::max<uint32_t>(1, entries[i] / unit);
    for (uint32_t k = 0; k < length; ++k, ++positions) {
      if (positions == kMaxPositions) {
        if (i < 2) return;  // the pattern does not fit: solid
        break;
      }
      if (i % 2 == 0) {
        if (positions < kFirstWordPositions) {
          words[0] |= 1u << positions;
        } else {
          words[1] |= 1u << (positions - kFirstWordPositions);
        }
      }
    }
  }
  dashes[0] = words[0];
  // Pattern bits reach bit 18 at most (position 49), so they cannot touch the count.
  dashes[1] = words[1] | positions << kCountShift;
}
