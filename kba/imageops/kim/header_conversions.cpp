// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/header_conversions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win/random.h"

namespace {

using Header = tagKimImageHeader;
using Plane = tagKimPlaneDescriptor;

// Palette kinds of a view.
constexpr int kPaletteEntries = 1;
constexpr int kPaletteGreyRamp = 2;
constexpr int kPaletteInvertedRamp = 3;

const Plane* Find(const Header& header, uint32_t channel) { return KimFindPlane(header, channel); }

// The single-channel plane of a destination: grey (code 4) first, else the index plane.
const Plane* Single(const Header& header) {
  const Plane* grey = Find(header, kKimChannelGrey16);
  return grey ? grey : Find(header, kKimChannelIndex);
}

struct Rgb {
  const Plane* red;
  const Plane* green;
  const Plane* blue;
  bool Complete() const { return red && green && blue; }
};

Rgb ColourPlanes(const Header& header) {
  return {Find(header, kKimChannelRed), Find(header, kKimChannelGreen), Find(header, kKimChannelBlue)};
}

BYTE* At(const Plane& plane, int x, int y) { return KimPlaneSample(plane, x, y); }

int Read(const Plane& plane, int x, int y, uint32_t bits) {
  const BYTE* p = At(plane, x, y);
  return bits == 16 ? p[0] | p[1] << 8 : p[0];
}

void Write(const Plane& plane, int x, int y, uint32_t bits, int value) {
  BYTE* p = At(plane, x, y);
  p[0] = static_cast<BYTE>(value);
  if (bits == 16) p[1] = static_cast<BYTE>(value >> 8);
}

bool Bit(const Plane& plane, int x, int y) {
  return (plane.first[static_cast<int64_t>(y) * plane.stride + x / 8] >> (7 - x % 8)) & 1;
}

struct Area {
  int width;
  int height;
};

Area Common(const Header& a, const Header& b) { return {std::min(a.width, b.width), std::min(a.height, b.height)}; }

// Calls f(x, y) for every pixel of the area, rows in memory order.
template <typename F>
void ForEach(Area area, F f) {
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) f(x, y);
  }
}

double GreyOf(double red, double green, double blue) { return 0.222 * red + 0.707 * green + 0.071 * blue; }

std::array<int, 3> Entry(const Header& header, int index) {
  const BYTE* e = header.palette + 3 * index;
  return {e[0], e[1], e[2]};
}

// Entry i of a bilevel source's two colours: its palette, else black and white.
std::array<int, 3> BilevelColour(const Header& header, int i) {
  if (header.palette && header.palette_entries > i) return Entry(header, i);
  return i ? std::array<int, 3>{255, 255, 255} : std::array<int, 3>{0, 0, 0};
}

// The palette (three bytes per source entry), entries in use, transparent index and kind.
void CopyPaletteFields(const Header& source, Header& destination) {
  if (source.palette && destination.palette) {
    const int entries = std::min(source.palette_entries, destination.palette_entries);
    std::memcpy(destination.palette, source.palette, 3 * static_cast<size_t>(std::max(0, entries)));
  }
  destination.palette_used = source.palette_used;
  destination.transparent_index = source.transparent_index;
  destination.indexed = source.indexed;
  destination.flags |= kKimHeaderPaletteCopy;
}

// The grey ramp in 256 entries, all in use, no transparency.
void SetGreyRamp(Header& header) {
  header.flags |= kKimHeaderPaletteCopy;
  header.indexed = kPaletteGreyRamp;
  header.palette_used = 256;
  header.transparent_index = -1;
  if (!header.palette) return;
  for (int i = 0; i < std::min(256, header.palette_entries); ++i) std::memset(header.palette + 3 * i, i, 3);
}

// The plane a single-channel result goes to; a relabelled index plane becomes grey.
Plane* SingleTarget(Header& destination, bool relabel) {
  auto* plane = const_cast<Plane*>(Single(destination));
  if (plane && relabel) plane->channel = kKimChannelGrey16;
  return plane;
}

void WriteRgb(const Rgb& planes, uint32_t bits, int x, int y, const std::array<int, 3>& colour) {
  Write(*planes.red, x, y, bits, colour[0]);
  Write(*planes.green, x, y, bits, colour[1]);
  Write(*planes.blue, x, y, bits, colour[2]);
}

std::array<int, 3> Widen(std::array<int, 3> colour, uint32_t bits) {
  if (bits == 16) {
    for (int& c : colour) c *= 257;
  }
  return colour;
}

// ---- The mask of colour destinations ----

// Whether a packed mask plane marks the pixel transparent, in the plane's own sense.
bool MaskTransparent(const Plane& plane, int x, int y) {
  const bool set = Bit(plane, x, y);
  return plane.channel == kKimChannelMask ? set : !set;
}

// Writes the destination's linked one-bit mask: transparency from the source's linked mask, or
// from pixels whose value equals the source's transparent index.
template <typename ValueOf>
void WriteMask(const Header& source, Header& destination, Area area, ValueOf value_of) {
  if (!destination.mask || destination.mask->channels < 1 || destination.mask->bits_per_channel != 1) return;
  const Plane& out = destination.mask->planes[0];
  const Plane* in = source.mask && source.mask->channels > 0 && source.mask->bits_per_channel == 1
                        ? &source.mask->planes[0]
                        : nullptr;
  const int width = std::min(area.width, destination.mask->width);
  const int height = std::min(area.height, destination.mask->height);
  for (int y = 0; y < height; ++y) {
    BYTE* row = out.first + static_cast<int64_t>(y) * out.stride;
    std::memset(row, 0, static_cast<size_t>((width + 7) / 8));
    for (int x = 0; x < width; ++x) {
      const bool transparent = in ? (x < source.mask->width && y < source.mask->height && MaskTransparent(*in, x, y))
                                  : source.transparent_index >= 0 && value_of(x, y) == source.transparent_index;
      const bool set = out.channel == kKimChannelMask ? transparent : !transparent;
      if (set) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
}

// ---- Bilevel helpers ----

int ColourDistance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
  const int m = (a[0] + b[0]) >> 1;
  const int dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
  return (((m + 512) * dr * dr) >> 8) + (((767 - m) * db * db) >> 8) + 4 * dg * dg;
}

// The destination index for a colour: an equal entry, else appended while room is left, else
// the nearest; 255 with no entries and no room.
int PlaceColour(Header& destination, const std::array<int, 3>& colour, int limit) {
  const int used = std::clamp(destination.palette_used, 0, destination.palette_entries);
  int best = -1, best_distance = 0;
  for (int i = 0; i < used; ++i) {
    if (i == destination.transparent_index) continue;
    const int d = ColourDistance(Entry(destination, i), colour);
    if (best < 0 || d < best_distance) best = i, best_distance = d;
    if (d == 0) return i;
  }
  if (used < limit && used < destination.palette_entries) {
    for (int c = 0; c < 3; ++c) destination.palette[3 * used + c] = static_cast<BYTE>(colour[c]);
    destination.palette_used = used + 1;
    return used;
  }
  return best >= 0 ? best : 255;
}

// ---- One-bit conversion ----

// A 16 x 16 threshold matrix (0 to 255) from a 4 x 4 base, doubled twice.
std::array<int, 256> ThresholdMatrix(const std::array<int, 16>& base) {
  std::vector<int> m(base.begin(), base.end());
  int n = 4;
  for (int round = 0; round < 2; ++round) {
    std::vector<int> doubled(static_cast<size_t>(4 * n * n));
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const int v = 4 * m[static_cast<size_t>(y * n + x)];
        doubled[static_cast<size_t>(y * 2 * n + x)] = v;
        doubled[static_cast<size_t>(y * 2 * n + x + n)] = v + 3;
        doubled[static_cast<size_t>((y + n) * 2 * n + x)] = v + 2;
        doubled[static_cast<size_t>((y + n) * 2 * n + x + n)] = v + 1;
      }
    }
    m = std::move(doubled);
    n *= 2;
  }
  std::array<int, 256> matrix{};
  std::copy(m.begin(), m.end(), matrix.begin());
  return matrix;
}

const std::array<int, 16> kBases[4] = {{0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5},
                                      {0, 8, 2, 10, 4, 12, 6, 14, 3, 11, 1, 9, 7, 15, 5, 13},
                                      {0, 12, 3, 15, 8, 4, 11, 7, 2, 14, 1, 13, 10, 6, 9, 5},
                                      {1, 5, 9, 2, 8, 12, 13, 6, 4, 15, 14, 10, 0, 11, 7, 3}};

// Levels of a row with room for shares beyond its right end; shares clamp at once.
struct Levels {
  std::vector<int> values;
  void Add(int x, int share) {
    if (x < 0 || x >= static_cast<int>(values.size())) return;
    values[static_cast<size_t>(x)] = std::clamp(values[static_cast<size_t>(x)] + share, 0, 255);
  }
};

// Error diffusion of one pixel's error; `dir` is +1 on rows scanned left to right, -1 else.
void Diffuse(int method, int e, int x, int dir, Levels& row, Levels* next) {
  const auto add_next = [&](int at, int share) {
    if (next && at >= 0) next->Add(at, share);
  };
  if (method == kKimBilevelFloydSteinberg) {
    const int h = e >> 1;
    if (h == 0) return;
    const int s = h >> 3, q = h >> 1;
    if (dir > 0 || x > 0) row.Add(x + dir, h - s);
    add_next(x - dir, q - s);
    add_next(x, s + q);
    add_next(x + dir, e - (h - s) - (q - s) - (s + q));
    return;
  }
  const int c = e >> 2;
  if (c == 0) return;
  const int d = c >> 1;
  row.Add(x + dir, c);
  if (x + 2 * dir >= 0) row.Add(x + 2 * dir, d);
  add_next(x - 2, d >> 1);
  add_next(x - 1, d);
  add_next(x, c);
  add_next(x + 1, d);
  add_next(x + 2, d >> 1);
}

struct BilevelJob {
  const Plane& in;
  const Plane& out;
  Area area;
  int method;
  std::array<int, 256> table;
  std::array<int, 256> matrix;
};

bool White(const BilevelJob& job, int v, int x, int r) {
  if (job.method == kKimBilevelRandom) return v > Random15() % 255;
  if (job.method >= 5 && job.method <= 8) return v == 255 || v > job.matrix[static_cast<size_t>((x % 16) * 16 + r % 16)];
  return v > 128;
}

void LoadLevels(const BilevelJob& job, int y, Levels& levels) {
  std::fill(levels.values.begin(), levels.values.end(), 0);
  for (int x = 0; x < job.area.width; ++x) levels.values[static_cast<size_t>(x)] = job.table[*At(job.in, x, y)];
}

void ConvertRows(const BilevelJob& job) {
  Levels current{std::vector<int>(static_cast<size_t>(job.area.width) + 2)};
  Levels next = current;
  if (job.area.height > 0) LoadLevels(job, 0, current);
  const bool diffuse = job.method == kKimBilevelFloydSteinberg || job.method == kKimBilevelBurkes;
  for (int r = 0; r < job.area.height; ++r) {
    const bool has_next = r + 1 < job.area.height;
    if (has_next) LoadLevels(job, r + 1, next);
    BYTE* bits = job.out.first + static_cast<int64_t>(r) * job.out.stride;
    std::memset(bits, 0, static_cast<size_t>((job.area.width + 7) / 8));
    const int dir = r % 2 == 0 ? 1 : -1;
    for (int i = 0; i < job.area.width; ++i) {
      const int x = dir > 0 ? i : job.area.width - 1 - i;
      const int v = current.values[static_cast<size_t>(x)];
      const bool white = White(job, v, x, r);
      if (white) bits[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      if (diffuse) Diffuse(job.method, white ? v - 255 : v, x, dir, current, has_next ? &next : nullptr);
    }
    std::swap(current, next);
  }
}

}  // namespace

const tagKimPlaneDescriptor* KimFindPlane(const tagKimImageHeader& header, uint32_t channel) {
  for (int i = 0; i < header.channels; ++i) {
    if (header.planes[i].channel == channel) return &header.planes[i];
  }
  return nullptr;
}

BYTE* KimPlaneSample(const tagKimPlaneDescriptor& plane, int x, int y) {
  return plane.first + static_cast<int64_t>(y) * plane.stride + static_cast<int64_t>(x) * plane.step;
}

double KimRoundEven(double value) {
  const double floor = std::floor(value);
  const double fraction = value - floor;
  if (fraction > 0.5) return floor + 1;
  if (fraction < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

int KimClassifyHeader(const tagKimImageHeader* header) {
  if (!header || header->channels <= 0 || !header->planes) return kKimClassNone;
  const auto has = [header](uint32_t code) { return Find(*header, code) != nullptr; };
  if (has(kKimChannelRed) && has(kKimChannelGreen) && has(kKimChannelBlue)) return kKimClassColour;
  if (has(9) && has(10) && has(11) && has(12)) return kKimClassGrey;
  if (has(13)) return kKimClassOther;
  if (has(kKimChannelIndex) && header->bits_per_channel == 8) return kKimClassIndexed;
  if (has(kKimChannelGrey16)) return kKimClassGrey;
  if (has(kKimChannelIndex) && header->bits_per_channel == 1) return kKimClassBilevel;
  return kKimClassNone;
}

int KimBilevelCopy(const tagKimImageHeader* source, tagKimImageHeader* destination) {
  if (!source || !destination) return 0;
  const Plane* in = Find(*source, kKimChannelIndex);
  const Plane* out = Find(*destination, kKimChannelIndex);
  if (!in || !out || destination->bits_per_channel != 1) return 0;
  const Area area = Common(*source, *destination);
  for (int y = 0; y < area.height; ++y) {
    std::memcpy(At(*out, 0, y), At(*in, 0, y), static_cast<size_t>(((area.width - 1) >> 3) + 1));
  }
  if (source->palette && destination->palette) CopyPaletteFields(*source, *destination);
  return 1;
}

int KimBilevelToPalette(const tagKimImageHeader* source, tagKimImageHeader* destination, int limit) {
  if (!source || !destination) return 0;
  const Plane* in = Find(*source, kKimChannelIndex);
  const Plane* out = Find(*destination, kKimChannelIndex);
  if (!in || !out || !destination->palette || destination->bits_per_channel != 8) return 0;
  const int zero = PlaceColour(*destination, BilevelColour(*source, 0), limit);
  const int one = PlaceColour(*destination, BilevelColour(*source, 1), limit);
  ForEach(Common(*source, *destination), [&](int x, int y) { *At(*out, x, y) = static_cast<BYTE>(Bit(*in, x, y) ? one : zero); });
  return 1;
}

int KimBilevelToColour(const tagKimImageHeader* source, tagKimImageHeader* destination) {
  if (!source || !destination) return 0;
  const Plane* in = Find(*source, kKimChannelIndex);
  const Rgb out = ColourPlanes(*destination);
  if (!in || !out.Complete()) return 0;
  const uint32_t bits = destination->bits_per_channel;
  const std::array<int, 3> colours[2] = {Widen(BilevelColour(*source, 0), bits), Widen(BilevelColour(*source, 1), bits)};
  ForEach(Common(*source, *destination), [&](int x, int y) { WriteRgb(out, bits, x, y, colours[Bit(*in, x, y)]); });
  return 1;
}

int KimBilevelToGrey16(const tagKimImageHeader* source, tagKimImageHeader* destination) {
  if (!source || !destination || destination->bits_per_channel != 16) return 0;
  const Plane* in = Find(*source, kKimChannelIndex);
  const Plane* out = Single(*destination);
  if (!in || !out) return 0;
  int levels[2];
  for (int i = 0; i < 2; ++i) {
    const std::array<int, 3> c = BilevelColour(*source, i);
    levels[i] = static_cast<int>(KimRoundEven(GreyOf(c[0], c[1], c[2]) * 257));
  }
  ForEach(Common(*source, *destination), [&](int x, int y) { Write(*out, x, y, 16, levels[Bit(*in, x, y)]); });
  return 1;
}

int KimGrey16ToGrey8(const tagKimImageHeader* source, tagKimImageHeader* destination) {
  if (!source || !destination || source->bits_per_channel != 16 || destination->bits_per_channel != 8) return 0;
  const Plane* in = Single(*source);
  const Plane* out = Single(*destination);
  if (!in || !out) return 0;
  ForEach(Common(*source, *destination), [&](int x, int y) { *At(*out, x, y) = At(*in, x, y)[1]; });
  if (source->palette && destination->palette) {
    CopyPaletteFields(*source, *destination);
    destination->palette_used = 256;
    destination->indexed = kPaletteGreyRamp;
    if (destination->palette_entries == 256) SetGreyRamp(*destination);
    destination->transparent_index = source->transparent_index;
  }
  return 1;
}

int KimGreyOrIndexCopy(const tagKimImageHeader* source, tagKimImageHeader* destination) {
  if (!source || !destination) return 0;
  if (source->bits_per_channel != 8 || destination->bits_per_channel != 8) return KimGrey16ToGrey8(source, destination);
  const Plane* in = Single(*source);
  const Plane* out = Single(*destination);
  if (!in || !out) return 0;
  ForEach(Common(*source, *destination), [&](int x, int y) { *At(*out, x, y) = *At(*in, x, y); });
  CopyPaletteFields(*source, *destination);
  return 1;
}

int KimPaletteToGrey(const tagKimImageHeader* source, tagKimImageHeader* destination) {
  if (!source || !destination || !source->palette) return 0;
  const Plane* in = Single(*source);
  Plane* out = SingleTarget(*destination, true);
  if (!in || !out || source->bits_per_channel != 8) return 0;
  std::array<int, 256> table{};
  const int entries = std::min(256, source->palette_entries);
  const bool wide = destination->bits_per_channel == 16;
  for (int i = 0; i < entries; ++i) {
    const std::array<int, 3> c = Entry(*source, i);
    // The sums in this order: a grey entry (v, v, v) can come out a hair above v.
    const double level = wide ? (c[0] * 0.222) * 257 + (c[1] * 0.707) * 257 + (c[2] * 0.071) * 257
                              : c[1] * 0.707 + c[0] * 0.222 + c[2] * 0.071;
    table[static_cast<size_t>(i)] = std::clamp(static_cast<int>(std::ceil(level)), 0, wide ? 65535 : 255);
  }
  const uint32_t bits = destination->bits_per_channel;
  ForEach(Common(*source, *destination), [&](int x, int y) { Write(*out, x, y, bits, table[*At(*in, x, y)]); });
  if (!wide) SetGreyRamp(*destination);
  return 1;
}

int KimGreyToGrey16(const tagKimImageHeader* source, tagKimImageHeader* destination) {
  if (!source || !destination || destination->bits_per_channel != 16) return 0;
  const Plane* out = Single(*destination);
  if (source->bits_per_channel == 16) {
    const Plane* in = Single(*source);
    if (!in || !out) return 0;
    ForEach(Common(*source, *destination), [&](int x, int y) { Write(*out, x, y, 16, Read(*in, x, y, 16)); });
    CopyPaletteFields(*source, *destination);
    return 1;
  }
  const Plane* in = Find(*source, kKimChannelGrey16);
  out = Find(*destination, kKimChannelGrey16);
  if (source->bits_per_channel != 8 || !in || !out) return 0;
  ForEach(Common(*source, *destination), [&](int x, int y) { Write(*out, x, y, 16, *At(*in, x, y) * 257); });
  return 1;
}

int KimColourToGrey16(const tagKimImageHeader* source, tagKimImageHeader* destination) {
  if (!source || !destination || destination->bits_per_channel != 16) return 0;
  const Rgb in = ColourPlanes(*source);
  const Plane* out = Find(*destination, kKimChannelGrey16);
  if (!in.Complete() || !out) return 0;
  const uint32_t bits = source->bits_per_channel;
  const double scale = bits == 16 ? 1 : 257;
  ForEach(Common(*source, *destination), [&](int x, int y) {
    const double grey = GreyOf(Read(*in.red, x, y, bits), Read(*in.green, x, y, bits), Read(*in.blue, x, y, bits));
    Write(*out, x, y, 16, static_cast<int>(KimRoundEven(grey * scale)));
  });
  return 1;
}

int KimRgbToGrey8(const tagKimImageHeader* source, tagKimImageHeader* destination) {
  if (!source || !destination || destination->bits_per_channel != 8) return 0;
  const Rgb in = ColourPlanes(*source);
  Plane* out = SingleTarget(*destination, true);
  if (!in.Complete() || !out) return 0;
  const uint32_t bits = source->bits_per_channel;
  const Area area = Common(*source, *destination);
#pragma omp parallel for schedule(guided, 1)
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      const double grey = KimRoundEven(GreyOf(Read(*in.red, x, y, bits), Read(*in.green, x, y, bits), Read(*in.blue, x, y, bits)));
      *At(*out, x, y) = static_cast<BYTE>(bits == 16 ? static_cast<int>(grey) >> 8 : static_cast<int>(grey));
    }
  }
  SetGreyRamp(*destination);
  return 1;
}

int KimReducePrecision(const tagKimImageHeader* source, tagKimImageHeader* destination, int target) {
  if (!source || !destination) return 0;
  const Rgb in = ColourPlanes(*source), out = ColourPlanes(*destination);
  if (!in.Complete() || !out.Complete()) return 0;
  const int green_mask = target == 16 ? 0xFC : 0xF8;
  ForEach(Common(*source, *destination), [&](int x, int y) {
    *At(*out.red, x, y) = *At(*in.red, x, y) & 0xF8;
    *At(*out.green, x, y) = static_cast<BYTE>(*At(*in.green, x, y) & green_mask);
    *At(*out.blue, x, y) = *At(*in.blue, x, y) & 0xF8;
  });
  return 1;
}

int KimPaletteToColour(const tagKimImageHeader* source, tagKimImageHeader* destination) {
  if (!source || !destination) return 0;
  const Plane* grey = Find(*source, kKimChannelGrey16);
  const Plane* in = grey ? grey : Find(*source, kKimChannelIndex);
  const Rgb out = ColourPlanes(*destination);
  if (!in || !out.Complete()) return 0;
  const uint32_t bits = destination->bits_per_channel;
  const Area area = Common(*source, *destination);
  const bool ramp = source->indexed == kPaletteGreyRamp, inverted = source->indexed == kPaletteInvertedRamp;
  if (!source->palette && !ramp && !inverted) {
    // No palette: 16-bit grey into 24 bits by its high byte.
    if (bits != 8 || source->bits_per_channel != 16) return 0;
    ForEach(area, [&](int x, int y) { const int v = At(*in, x, y)[1]; WriteRgb(out, 8, x, y, {v, v, v}); });
    return 1;
  }
  if (source->bits_per_channel != 8) return 0;
  const int entries = source->palette ? std::min(256, source->palette_entries) : 256;
  ForEach(area, [&](int x, int y) {
    const int index = *At(*in, x, y);
    std::array<int, 3> colour{};
    if (source->palette) colour = index < entries ? Entry(*source, index) : colour;
    else colour.fill(inverted ? 255 - index : index);
    WriteRgb(out, bits, x, y, Widen(colour, bits));
  });
  WriteMask(*source, *destination, area, [&](int x, int y) { return static_cast<int>(*At(*in, x, y)); });
  return 1;
}

int KimGrey16To48(const tagKimImageHeader* source, tagKimImageHeader* destination) {
  if (!source || !destination || source->bits_per_channel != 16 || destination->bits_per_channel != 16) return 0;
  const Plane* in = Single(*source);
  const Rgb out = ColourPlanes(*destination);
  if (!in || !out.Complete()) return 0;
  const Area area = Common(*source, *destination);
  ForEach(area, [&](int x, int y) { const int v = Read(*in, x, y, 16); WriteRgb(out, 16, x, y, {v, v, v}); });
  WriteMask(*source, *destination, area, [&](int x, int y) { return Read(*in, x, y, 16); });
  return 1;
}

int KimUnpack555(const tagKimImageHeader* source, tagKimImageHeader* destination) {
  if (!source || !destination || destination->bits_per_channel != 8) return 0;
  const Plane* in = Single(*source);
  const Rgb out = ColourPlanes(*destination);
  if (!in || in->step != 2 || !out.Complete()) return 0;
  const Area area = Common(*source, *destination);
  ForEach(area, [&](int x, int y) {
    const int w = Read(*in, x, y, 16);
    const auto unpack = [w](int shift) { return ((w >> shift) & 31) << 3 | ((w >> (shift + 2)) & 7); };
    WriteRgb(out, 8, x, y, {unpack(10), unpack(5), unpack(0)});
  });
  WriteMask(*source, *destination, area, [&](int x, int y) { return Read(*in, x, y, 16); });
  return 1;
}

int KimColourToColour(const tagKimImageHeader* source, tagKimImageHeader* destination) {
  if (!source || !destination) return 0;
  const Rgb in = ColourPlanes(*source), out = ColourPlanes(*destination);
  if (!in.Complete() || !out.Complete()) return 0;
  const uint32_t from = source->bits_per_channel, to = destination->bits_per_channel;
  const auto convert = [from, to](int v) { return from == to ? v : from == 16 ? v >> 8 : v * 257; };
  ForEach(Common(*source, *destination), [&](int x, int y) {
    WriteRgb(out, to, x, y,
             {convert(Read(*in.red, x, y, from)), convert(Read(*in.green, x, y, from)), convert(Read(*in.blue, x, y, from))});
  });
  return 1;
}

int KimConvertToBilevel(const tagKimImageHeader* source, tagKimImageHeader* destination, int method) {
  if (!source || !destination || source->bits_per_channel != 8 || destination->bits_per_channel != 1) return 0;
  const Plane* in = Single(*source);
  const Plane* out = Single(*destination);
  if (!in || !out) return 0;
  BilevelJob job{*in, *out, Common(*source, *destination), method, {}, {}};
  for (int i = 0; i < 256; ++i) job.table[static_cast<size_t>(i)] = i;
  if (source->indexed == kPaletteEntries && source->palette) {
    for (int i = 0; i < std::min(256, source->palette_entries); ++i) {
      const std::array<int, 3> c = Entry(*source, i);
      job.table[static_cast<size_t>(i)] = static_cast<int>(KimRoundEven(0.707 * c[1] + 0.222 * c[0] + 0.071 * c[2]));
    }
  } else if (source->indexed == kPaletteInvertedRamp) {
    for (int i = 0; i < 256; ++i) job.table[static_cast<size_t>(i)] = 255 - i;
  }
  if (method == kKimBilevelRandom) SeedRandom15(23);
  if (method >= 5 && method <= 8) job.matrix = ThresholdMatrix(kBases[method - 5]);
  ConvertRows(job);
  return 1;
}
