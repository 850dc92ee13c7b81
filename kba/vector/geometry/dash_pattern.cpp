// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/dash_pattern.h"

#include <algorithm>

#include "kba/vector/objects/style_packs.h"

namespace {

// Word 0 gives up its top bit, so a pattern written here never equals the all-ones mark of a solid
// pen.
constexpr int kFirstWordPositions = 31;
constexpr int kLastPosition = 56;
constexpr int kCountShift = 26;
constexpr int kMostWritten = 50;
constexpr int32_t kDefaultUnit = 254;

bool PositionDrawn(uint32_t dash0, uint32_t dash1, int position) {
  if (position < kFirstWordPositions) return dash0 >> position & 1;
  if (position <= kLastPosition) return dash1 >> (position - kFirstWordPositions) & 1;
  return false;
}

// Positions above 56 are dropped, because their bits would fall into the count.
void SetPosition(uint32_t* dash0, uint32_t* dash1, int position) {
  if (position < kFirstWordPositions)
    *dash0 |= 1u << position;
  else if (position <= kLastPosition)
    *dash1 |= 1u << (position - kFirstWordPositions);
}

}  // namespace

int CreatePatternArray(uint32_t dash0, uint32_t dash1, int32_t* runs) {
  const int positions = static_cast<int>(dash1 >> kCountShift);
  // Position 0 opens the first run without its bit being read. Bits 0, 1 and 4 set with five
  // positions give the runs 2, 2, 1.
  int count = 1;
  int32_t length = 1;
  bool drawn = true;
  for (int position = 1; position < positions; ++position) {
    if (PositionDrawn(dash0, dash1, position) == drawn) {
      ++length;
      continue;
    }
    // With null runs the same walk only counts, so a caller can ask for the size first.
    if (runs) runs[count - 1] = length;
    ++count;
    length = 1;
    drawn = !drawn;
  }
  if (runs) runs[count - 1] = length;
  return count;
}

void SetPatternFromArray(uint32_t* dash0, uint32_t* dash1, const int32_t* runs, int count, int32_t unit) {
  if (unit == 0) unit = kDefaultUnit;
  uint32_t word0 = 0, word1 = 0;
  int written = 0;
  for (int run = 0; run < count; ++run) {
    // A run shorter than the unit still takes one position, so it does not vanish and swap dashes
    // with gaps. With unit 254, 600 gives 2 and 100 gives 1.
    const int32_t positions = std::max<int32_t>(1, runs[run] / unit);
    for (int32_t i = 0; i < positions; ++i, ++written) {
      // Tested before a further position is written, so a pattern of exactly 50 ends normally.
      if (written == kMostWritten) {
        if (run < 2) {
          *dash0 = *dash1 = 0xFFFFFFFF;
          return;
        }
        *dash0 = word0;
        *dash1 = word1 | static_cast<uint32_t>(kMostWritten) << kCountShift;
        return;
      }
      // Gaps only advance the position. Runs of 2, 1 and 1 positions set bits 0, 1 and 3 and store
      // a count of 4.
      if (run % 2 == 0) SetPosition(&word0, &word1, written);
    }
  }
  *dash0 = word0;
  *dash1 = word1 | static_cast<uint32_t>(written) << kCountShift;
}

int CreatePatternArray(const tagORVPENSTYLEDATA* pen, int32_t* runs) {
  return CreatePatternArray(pen->dwDash0, pen->dwDash1, runs);
}

void SetPatternFromArray(tagORVPENSTYLEDATA* pen, const int32_t* runs, int count, int32_t unit) {
  SetPatternFromArray(&pen->dwDash0, &pen->dwDash1, runs, count, unit);
}
