// SPDX-License-Identifier: GPL-3.0-or-later
// Raster operations. A ROP3 code's bits 16-23 are a truth table over pattern P, source S
// and destination D: the result bit for (p, s, d) is bit (p << 2 | s << 1 | d) of that
// byte, applied to every bit of the native pixel values. A ROP2 mix mode (R2_*) minus one
// is the same kind of table over P and D: bit (p << 1 | d).
#pragma once

#include <cstdint>

#include "platform/win/types.h"

namespace kp::gdi {

// The truth-table byte of a 32-bit ROP3 code.
constexpr uint8_t Rop3Index(DWORD rop) { return static_cast<uint8_t>((rop >> 16) & 0xFF); }
// Whether the result depends on the source, the pattern or the destination.
constexpr bool Rop3UsesSource(uint8_t index) { return ((index >> 2) & 0x33) != (index & 0x33); }
constexpr bool Rop3UsesPattern(uint8_t index) { return (index >> 4) != (index & 0x0F); }
constexpr bool Rop3UsesDest(uint8_t index) { return ((index >> 1) & 0x55) != (index & 0x55); }

// One value: every bit of p, s and d combined by the table.
constexpr uint32_t Rop3(uint8_t index, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t result = 0;
  for (unsigned term = 0; term < 8; ++term) {
    if (!((index >> term) & 1)) continue;
    result |= ((term & 4) ? p : ~p) & ((term & 2) ? s : ~s) & ((term & 1) ? d : ~d);
  }
  return result;
}

// The ROP3 table that applies mix mode `rop2` with the pen as pattern.
constexpr uint8_t Rop2ToRop3(int rop2) {
  const unsigned table = static_cast<unsigned>(rop2 - 1) & 0xF;
  uint8_t index = 0;
  for (unsigned term = 0; term < 8; ++term) {
    const unsigned p = (term >> 2) & 1;
    const unsigned d = term & 1;
    if ((table >> (p << 1 | d)) & 1) index |= static_cast<uint8_t>(1u << term);
  }
  return index;
}

constexpr uint32_t Rop2(int rop2, uint32_t pen, uint32_t d) { return Rop3(Rop2ToRop3(rop2), pen, 0, d); }

// Combines rows of native values into `dst` (count values each): dst = rop(pat, src, dst).
// `src` or `pat` may be null when the code does not use them. The common codes have
// their own loops.
void Rop3Row(uint8_t index, const uint32_t* pat, const uint32_t* src, uint32_t* dst, LONG count);

}  // namespace kp::gdi
