// SPDX-License-Identifier: GPL-3.0-or-later
// Dash patterns of pens: a bit string of up to 63 positions in two words and the run lengths it
// gives. Word 0 holds positions 0 to 30 in bits 0 to 30; word 1 positions 31 to 56 in bits 0 to
// 25 and the number of positions in bits 26 to 31. Positions 57 and above read as gaps. A set bit
// is drawn, a clear one a gap; position 0 is always drawn. Both words all ones: a solid pen.
#pragma once

#include <cstdint>

struct tagORVPENSTYLEDATA;

constexpr int kMaxDashRuns = 63;

inline bool IsSolidDash(uint32_t dash0, uint32_t dash1) { return dash0 == 0xFFFFFFFF && dash1 == 0xFFFFFFFF; }

// The run lengths in positions, alternately drawn and gap starting with drawn, into `runs` (room
// for kMaxDashRuns, or null); answers the run count, one run of 1 for fewer than two positions.
int CreatePatternArray(uint32_t dash0, uint32_t dash1, int32_t* runs);
int CreatePatternArray(const tagORVPENSTYLEDATA* pen, int32_t* runs);

// The inverse: run j covers max(1, runs[j] / unit) positions (unit 0 counts as 254), drawn for
// even j. At 50 positions the writing stops: the pattern keeps 50 positions when a third run had
// started, and otherwise becomes solid.
void SetPatternFromArray(uint32_t* dash0, uint32_t* dash1, const int32_t* runs, int count, int32_t unit);
void SetPatternFromArray(tagORVPENSTYLEDATA* pen, const int32_t* runs, int count, int32_t unit);
