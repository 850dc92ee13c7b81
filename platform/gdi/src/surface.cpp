// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/surface.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gdi/src/dib_section.h"
#include "platform/gdi/src/rop3.h"

namespace kp::gdi {
namespace {

// Converts runs of pixels between a bitmap's own format and 0xRRGGBB, and fills or mixes runs in
// place. Surface::Of takes the bitmap's lock and records its geometry, masks and colour table, and
// the other functions work from that record. A pixel travels as a "native" value, one uint32_t
// holding its raw bits: ReadNative unpacks a run, RgbOf and NativeOf translate colours, and
// WriteNative packs the run again. MixOfConstant reduces a raster operation to two masks, which
// MixNative applies without an intermediate buffer. The run functions check only the count, so x
// and y must already lie inside the surface.
constexpr std::array<DWORD, 3> kRgb888Masks{0xFF0000, 0x00FF00, 0x0000FF};

// A channel mask as a shift and a width.
struct Channel {
  unsigned shift;
  unsigned bits;
};

// The width is the number of set bits, so the bits of a mask must be contiguous: 0x07E0 gives
// shift 5 and width 6. An empty mask returns early because countr_zero would give 32, and shifting
// a 32-bit value that far is undefined.
Channel ChannelOf(DWORD mask) {
  if (mask == 0) return {0, 0};
  return {static_cast<unsigned>(std::countr_zero(mask)), static_cast<unsigned>(std::popcount(mask))};
}

// A channel of `bits` bits widened to 8 by repeating its high bits (5 bits: v << 3 | v >> 2).
uint32_t Widen(uint32_t value, unsigned bits) {
  if (bits == 0) return 0;
  if (bits >= 8) return value >> (bits - 8);
  uint32_t wide = 0;
  // The shift falls by `bits` each round and turns negative for the last, partial copy. For 3
  // bits, value 5 (101) is placed at shifts 5, 2 and -1: 160 | 20 | 2 = 182 (10110110).
  for (int shift = 8 - static_cast<int>(bits); shift > -static_cast<int>(bits); shift -= static_cast<int>(bits)) {
    wide |= shift >= 0 ? value << shift : value >> -shift;
  }
  return wide & 0xFF;
}

// Keeps the high bits and truncates rather than rounds, so narrowing a widened channel of up to 8
// bits returns the value it came from.
uint32_t Narrow(uint32_t value8, unsigned bits) {
  if (bits == 0) return 0;
  return bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
}


// Masks are in the order red, green, blue, so channel i lands at bit 16 - 8 * i. With masks F800,
// 07E0 and 001F, native 0xF800 becomes 0xFF0000.
uint32_t MaskedToRgb(const std::array<DWORD, 3>& masks, uint32_t native) {
  uint32_t rgb = 0;
  for (size_t i = 0; i < 3; ++i) {
    const Channel channel = ChannelOf(masks[i]);
    rgb |= Widen((native & masks[i]) >> channel.shift, channel.bits) << (16 - 8 * i);
  }
  return rgb;
}

uint32_t RgbToMasked(const std::array<DWORD, 3>& masks, uint32_t rgb) {
  uint32_t native = 0;
  for (size_t i = 0; i < 3; ++i) {
    const Channel channel = ChannelOf(masks[i]);
    native |= (Narrow((rgb >> (16 - 8 * i)) & 0xFF, channel.bits) << channel.shift) & masks[i];
  }
  return native;
}

uint32_t QuadToRgb(const RGBQUAD& quad) {
  return (uint32_t{quad.rgbRed} << 16) | (uint32_t{quad.rgbGreen} << 8) | quad.rgbBlue;
}

// Smallest squared distance over the three channels. The strict comparison keeps the lowest index
// among equals, so duplicate colours resolve to the first one; an empty table gives 0.
uint32_t NearestIndex(const std::vector<RGBQUAD>& colors, uint32_t rgb) {
  uint32_t best = 0;
  int best_distance = -1;
  for (size_t i = 0; i < colors.size(); ++i) {
    const int dr = colors[i].rgbRed - static_cast<int>((rgb >> 16) & 0xFF);
    const int dg = colors[i].rgbGreen - static_cast<int>((rgb >> 8) & 0xFF);
    const int db = colors[i].rgbBlue - static_cast<int>(rgb & 0xFF);
    const int distance = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || distance < best_distance) {
      best = static_cast<uint32_t>(i);
      best_distance = distance;
    }
    if (distance == 0) break;
  }
  return best;
}

// Pixels of fewer than 8 bits, the leftmost in the high bits of a byte.
void ReadPacked(const BYTE* row, unsigned bits, LONG x, LONG count, uint32_t* out) {
  const unsigned per_byte = 8 / bits;
  const uint32_t mask = (1u << bits) - 1;
  for (LONG i = 0; i < count; ++i) {
    const auto at = static_cast<unsigned>(x + i);
    // At 4 bits, pixel 0 of a byte gets shift 4 (the high half) and pixel 1 gets shift 0.
    const unsigned shift = 8 - bits * (at % per_byte + 1);
    out[i] = (row[at / per_byte] >> shift) & mask;
  }
}

void WritePacked(BYTE* row, unsigned bits, LONG x, LONG count, const uint32_t* in) {
  const unsigned per_byte = 8 / bits;
  const uint32_t mask = (1u << bits) - 1;
  for (LONG i = 0; i < count; ++i) {
    const auto at = static_cast<unsigned>(x + i);
    const unsigned shift = 8 - bits * (at % per_byte + 1);
    BYTE& byte = row[at / per_byte];
    // Read, modify, write: the other pixels in the byte must survive, since a run may begin or end
    // inside it.
    byte = static_cast<BYTE>((byte & ~(mask << shift)) | ((in[i] & mask) << shift));
  }
}

}  // namespace

SurfacePairHold::SurfacePairHold(std::recursive_mutex* a, std::recursive_mutex* b) {
  // One hold is enough when both surfaces share a mutex; either pointer may also be null.
  if (a == b) b = nullptr;
  if (a && b) {
    // std::lock takes both without deadlock even if another thread names the same pair in the
    // opposite order. The unique_locks then adopt the mutexes already held, only to release them
    // later.
    std::lock(*a, *b);
    first_ = std::unique_lock(*a, std::adopt_lock);
    second_ = std::unique_lock(*b, std::adopt_lock);
  } else if (a || b) {
    first_ = std::unique_lock(a ? *a : *b);
  }
}

Surface Surface::Of(const DibSection& bitmap) {
  Surface surface;
  // Locked before anything else is read, and kept for as long as the surface holds it.
  surface.hold = SurfaceHold(bitmap.Lock());
  surface.width = bitmap.Width();
  surface.height = bitmap.Height();
  surface.bit_count = bitmap.BitCount();
  const auto stride = static_cast<ptrdiff_t>(bitmap.Stride());
  surface.stride = bitmap.TopDown() ? stride : -stride;
  // `bits` addresses the top row in either orientation. A bottom-up bitmap stores that row last,
  // so with height 3 and stride 8 it starts at byte 16 and the stride of -8 leads down to row 2 at
  // byte 0.
  surface.bits = bitmap.TopDown() ? bitmap.Bits() : bitmap.Bits() + stride * (surface.height - 1);
  surface.masks = bitmap.BitCount() == 24 ? kRgb888Masks : bitmap.Masks();
  surface.colors.resize(bitmap.ColorCount());
  bitmap.GetColors(0, bitmap.ColorCount(), surface.colors.data());
  surface.mono_device = bitmap.DeviceDependent() && bitmap.BitCount() == 1;
  return surface;
}

// True when the low 24 bits of a native value already are 0xRRGGBB, which lets the conversions
// mask instead of going channel by channel.
bool DefaultLayout(const Surface& s) { return s.bit_count == 24 || (s.bit_count == 32 && s.masks == kRgb888Masks); }

bool Surface::SameFormat(const Surface& other) const {
  if (bit_count != other.bit_count || mono_device != other.mono_device) return false;
  if (!Paletted()) return masks == other.masks;
  // Compared through QuadToRgb so that the reserved byte of an entry doesn't count; tables of
  // different lengths are unequal.
  return std::equal(colors.begin(), colors.end(), other.colors.begin(), other.colors.end(),
                    [](const RGBQUAD& a, const RGBQUAD& b) { return QuadToRgb(a) == QuadToRgb(b); });
}

void ReadNative(const Surface& surface, LONG x, LONG y, LONG count, uint32_t* out) {
  if (count <= 0) return;
  const BYTE* row = surface.Row(y);
  switch (surface.bit_count) {
    case 32:
      std::memcpy(out, row + 4 * x, 4 * static_cast<size_t>(count));
      return;
    case 24:
      for (LONG i = 0; i < count; ++i) {
        const BYTE* p = row + 3 * (x + i);
        out[i] = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
      }
      return;
    case 16:
      for (LONG i = 0; i < count; ++i) {
        const BYTE* p = row + 2 * (x + i);
        out[i] = p[0] | (uint32_t{p[1]} << 8);
      }
      return;
    case 8:
      std::copy_n(row + x, count, out);
      return;
    default:
      ReadPacked(row, surface.bit_count, x, count, out);
  }
}

// The depths FillNative handles; for others, such as 16 and 4 bits, it returns false and writes
// nothing.
bool FillsNatively(const Surface& surface) {
  return surface.bit_count == 32 || surface.bit_count == 24 || surface.bit_count == 8 || surface.bit_count == 1;
}

namespace {

// Bits x to x + count - 1 of a 1-bit row (the leftmost pixel in the high bit) set or cleared,
// whole bytes at once.
void FillBits(BYTE* row, LONG x, LONG count, bool set) {
  const auto put = [&](BYTE& byte, BYTE mask) { byte = static_cast<BYTE>(set ? byte | mask : byte & ~mask); };
  LONG at = x;
  const LONG end = x + count;
  const LONG last = end - 1;
  // The bits of one byte from bit `from` to bit `to` (0 the leftmost), as a mask.
  const auto bits = [](LONG from, LONG to) { return static_cast<BYTE>((0xFF >> from) & (0xFF << (7 - to))); };
  // A run within one byte needs both ends cut by the same mask; the head step below would paint on
  // to the end of the byte.
  if (at / 8 == last / 8) {
    put(row[at / 8], bits(at % 8, last % 8));
    return;
  }
  // For x = 3 and count = 20, the head is mask 0x1F in byte 0, one whole byte follows, and the
  // tail is mask 0xFE in byte 2.
  if (at % 8 != 0) {
    put(row[at / 8], bits(at % 8, 7));
    at += 8 - at % 8;
  }
  const LONG whole = (end - at) / 8;
  if (whole > 0) std::memset(row + at / 8, set ? 0xFF : 0x00, static_cast<size_t>(whole));
  at += whole * 8;
  if (at < end) put(row[at / 8], bits(0, last % 8));
}

}  // namespace

bool FillNative(const Surface& surface, LONG x, LONG y, LONG count, uint32_t native) {
  if (!FillsNatively(surface)) return false;
  if (count <= 0) return true;
  BYTE* row = surface.Row(y);
  if (surface.bit_count == 1) {
    FillBits(row, x, count, native & 1);
    return true;
  }
  if (surface.bit_count == 8) {
    std::memset(row + x, static_cast<BYTE>(native), static_cast<size_t>(count));
    return true;
  }
  if (surface.bit_count == 32) {
    std::fill_n(reinterpret_cast<uint32_t*>(row) + x, count, native);
    return true;
  }
  const BYTE blue = static_cast<BYTE>(native), green = static_cast<BYTE>(native >> 8);
  const BYTE red = static_cast<BYTE>(native >> 16);
  BYTE* p = row + 3 * x;
  // Greys, black and white have three equal bytes, so the run is one memset.
  if (blue == green && green == red) {
    std::memset(p, blue, 3 * static_cast<size_t>(count));
    return true;
  }
  // A few pixels one by one; more as the first pixels copied after themselves, doubling them
  // each time.
  constexpr LONG kFewPixels = 16;
  for (LONG i = 0; i < std::min(count, kFewPixels); ++i) {
    p[3 * i] = blue;
    p[3 * i + 1] = green;
    p[3 * i + 2] = red;
  }
  const size_t total = 3 * static_cast<size_t>(count);
  // Starts after the 48 bytes written above, so runs of up to 16 pixels skip it. For 100 pixels,
  // `done` goes 48, 96, 192, 300. A copy is never longer than what is done, so source and target
  // don't overlap, as memcpy requires.
  for (size_t done = 3 * static_cast<size_t>(kFewPixels); done < total;) {
    const size_t more = std::min(done, total - done);
    std::memcpy(p + done, p, more);
    done += more;
  }
  return true;
}

void WriteNative(const Surface& surface, LONG x, LONG y, LONG count, const uint32_t* in) {
  if (count <= 0) return;
  BYTE* row = surface.Row(y);
  switch (surface.bit_count) {
    case 32:
      std::memcpy(row + 4 * x, in, 4 * static_cast<size_t>(count));
      return;
    case 24:
      for (LONG i = 0; i < count; ++i) {
        BYTE* p = row + 3 * (x + i);
        p[0] = static_cast<BYTE>(in[i]);
        p[1] = static_cast<BYTE>(in[i] >> 8);
        p[2] = static_cast<BYTE>(in[i] >> 16);
      }
      return;
    case 16:
      for (LONG i = 0; i < count; ++i) {
        BYTE* p = row + 2 * (x + i);
        p[0] = static_cast<BYTE>(in[i]);
        p[1] = static_cast<BYTE>(in[i] >> 8);
      }
      return;
    case 8:
      for (LONG i = 0; i < count; ++i) row[x + i] = static_cast<BYTE>(in[i]);
      return;
    default:
      WritePacked(row, surface.bit_count, x, count, in);
  }
}

uint32_t RgbOf(const Surface& surface, uint32_t native) {
  // An index past the end of the colour table reads as black.
  if (surface.Paletted()) return native < surface.colors.size() ? QuadToRgb(surface.colors[native]) : 0;
  if (DefaultLayout(surface)) return native & 0xFFFFFF;
  return MaskedToRgb(surface.masks, native);
}

uint32_t NativeOf(const Surface& surface, uint32_t rgb) {
  if (surface.Paletted()) return NearestIndex(surface.colors, rgb);
  if (DefaultLayout(surface)) return rgb & 0xFFFFFF;
  return RgbToMasked(surface.masks, rgb);
}

void NativeToRgb(const Surface& surface, const uint32_t* in, uint32_t* out, LONG count) {
  if (DefaultLayout(surface)) {
    for (LONG i = 0; i < count; ++i) out[i] = in[i] & 0xFFFFFF;
    return;
  }
  for (LONG i = 0; i < count; ++i) out[i] = RgbOf(surface, in[i]);
}

// Neighbouring pixels often share a colour, so the last match is kept.
void RgbToNative(const Surface& surface, const uint32_t* in, uint32_t* out, LONG count) {
  if (DefaultLayout(surface)) {
    for (LONG i = 0; i < count; ++i) out[i] = in[i] & 0xFFFFFF;
    return;
  }
  uint32_t last_rgb = 0;
  // Matches the initial `last_rgb` of 0, so the pair is valid before the first pixel. The saving
  // matters most for paletted surfaces, where a conversion searches the whole table.
  uint32_t last_native = NativeOf(surface, 0);
  for (LONG i = 0; i < count; ++i) {
    if (in[i] != last_rgb) {
      last_rgb = in[i];
      last_native = NativeOf(surface, last_rgb);
    }
    out[i] = last_native;
  }
}

namespace {

// BLACKNESS and WHITENESS write the surface's own black and white.
bool BlackOrWhite(uint8_t index) { return index == 0x00 || index == 0xFF; }
// Goes through NativeOf because black needn't be native 0: in a two-colour table with white first,
// it is 1. Any non-zero index counts as white, so BlackOrWhite must have accepted it first.
uint32_t BlackOrWhiteOf(const Surface& surface, uint8_t index) { return NativeOf(surface, index == 0 ? 0 : 0xFFFFFF); }

// Pixels of `size` bytes (least significant first) from `p` on, each combined with the mix.
void MixBytes(BYTE* p, unsigned size, LONG count, ConstantMix mix) {
  std::array<BYTE, 4> keep{}, flip{};
  for (unsigned b = 0; b < size; ++b) {
    keep[b] = static_cast<BYTE>(mix.keep >> (8 * b));
    flip[b] = static_cast<BYTE>(mix.flip >> (8 * b));
  }
  for (LONG i = 0; i < count; ++i) {
    for (unsigned b = 0; b < size; ++b, ++p) *p = static_cast<BYTE>((*p & keep[b]) ^ flip[b]);
  }
}

// Pixels of fewer than 8 bits, the leftmost in the high bits of a byte: a byte at a time, the
// pixels of the run picked out of the ends.
void MixPacked(BYTE* row, unsigned bits, LONG x, LONG count, ConstantMix mix) {
  const uint32_t mask = (1u << bits) - 1;
  BYTE keep = 0, flip = 0;
  // Repeats the pixel's masks across the byte, so 4-bit keep 0xA becomes 0xAA and all pixels in a
  // byte are mixed at once.
  for (unsigned shift = 0; shift < 8; shift += bits) {
    keep = static_cast<BYTE>(keep | (mix.keep & mask) << shift);
    flip = static_cast<BYTE>(flip | (mix.flip & mask) << shift);
  }
  const auto per_byte = static_cast<LONG>(8 / bits);
  const LONG end = x + count;
  for (LONG at = x; at < end;) {
    const LONG first = at % per_byte;
    const LONG take = std::min(per_byte - first, end - at);
    // Selects pixels first to first + take - 1 of this byte. At 4 bits, one pixel at x = 1 gives
    // 0x0F, leaving the left pixel unchanged.
    const auto picked =
        static_cast<BYTE>((0xFFu >> (first * bits)) & (0xFFu << (8 - static_cast<unsigned>(first + take) * bits)));
    BYTE& byte = row[at / per_byte];
    byte = static_cast<BYTE>((byte & ~picked) | (((byte & keep) ^ flip) & picked));
    at += take;
  }
}

}  // namespace

ConstantMix MixOfConstant(const Surface& surface, uint8_t index, uint32_t pattern) {
  if (BlackOrWhite(index)) return {0, BlackOrWhiteOf(surface, index)};
  // With a constant pattern, each result bit depends only on the destination bit, so trying
  // all-clear and all-set destinations describes the operation fully: result = (dst & keep) ^
  // flip. PATCOPY gives keep 0 and flip P; PATINVERT gives keep all ones and flip P. The source is
  // passed as 0, so this suits only operations that don't use one.
  const uint32_t over_clear = Rop3(index, pattern, 0, 0);
  const uint32_t over_set = Rop3(index, pattern, 0, ~0u);
  return {over_clear ^ over_set, over_clear};
}

void MixNative(const Surface& surface, LONG x, LONG y, LONG count, ConstantMix mix) {
  if (count <= 0) return;
  // With nothing kept, the mix is a plain fill. If FillNative declines the depth, the general code
  // below gives the same result, as (p & 0) ^ flip is flip.
  if (mix.keep == 0 && FillNative(surface, x, y, count, mix.flip)) return;
  BYTE* row = surface.Row(y);
  switch (surface.bit_count) {
    case 32: {
      uint32_t* p = reinterpret_cast<uint32_t*>(row) + x;
      for (LONG i = 0; i < count; ++i) p[i] = (p[i] & mix.keep) ^ mix.flip;
      return;
    }
    case 24:
    case 16:
    case 8: {
      const unsigned size = surface.bit_count / 8u;
      MixBytes(row + size * static_cast<size_t>(x), size, count, mix);
      return;
    }
    default:
      MixPacked(row, surface.bit_count, x, count, mix);
  }
}

void SurfaceRop3Row(const Surface& surface, uint8_t index, const uint32_t* pat, const uint32_t* src, uint32_t* dst,
                    LONG count) {
  // The bitwise result would be all zeros or all ones, which on a paletted surface are indices and
  // not necessarily black and white.
  if (BlackOrWhite(index)) {
    std::fill_n(dst, count, BlackOrWhiteOf(surface, index));
    return;
  }
  Rop3Row(index, pat, src, dst, count);
}

}  // namespace kp::gdi
