// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/rop3.h"

namespace kp::gdi {
namespace {

// `op` is a template parameter, so each operation gets its own loop and the choice of code is made
// once per row instead of once per pixel.
template <class Op>
void ForEach(uint32_t* dst, LONG count, Op op) {
  for (LONG i = 0; i < count; ++i) dst[i] = op(i, dst[i]);
}

}  // namespace

// The old `dst` value is read before it is overwritten, so a row is combined in place. A count of
// zero or less changes nothing.
void Rop3Row(uint8_t index, const uint32_t* pat, const uint32_t* src, uint32_t* dst, LONG count) {
  switch (index) {
    case 0xCC:  // SRCCOPY
      return ForEach(dst, count, [src](LONG i, uint32_t) { return src[i]; });
    case 0x88:  // SRCAND
      return ForEach(dst, count, [src](LONG i, uint32_t d) { return src[i] & d; });
    case 0xEE:  // SRCPAINT
      return ForEach(dst, count, [src](LONG i, uint32_t d) { return src[i] | d; });
    case 0x66:  // SRCINVERT
      return ForEach(dst, count, [src](LONG i, uint32_t d) { return src[i] ^ d; });
    case 0xF0:  // PATCOPY
      return ForEach(dst, count, [pat](LONG i, uint32_t) { return pat[i]; });
    case 0x5A:  // PATINVERT
      return ForEach(dst, count, [pat](LONG i, uint32_t d) { return pat[i] ^ d; });
    case 0x55:  // DSTINVERT
      return ForEach(dst, count, [](LONG, uint32_t d) { return ~d; });
    case 0x00:  // BLACKNESS
      return ForEach(dst, count, [](LONG, uint32_t) { return 0u; });
    case 0xFF:  // WHITENESS
      return ForEach(dst, count, [](LONG, uint32_t) { return ~0u; });
    default:
      // A null row reads as 0, which cannot matter when the table ignores it. For 0x22 terms 1 and
      // 5 are set: (~p & ~s & d) | (p & ~s & d) is ~s & d whatever p is.
      return ForEach(dst, count, [&](LONG i, uint32_t d) {
        return Rop3(index, pat ? pat[i] : 0, src ? src[i] : 0, d);
      });
  }
}

}  // namespace kp::gdi
