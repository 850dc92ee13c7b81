// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/quantizer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "kba/imageops/kim/header_conversions.h"
#include "kba/kim/colour_boxes.h"
#include "kba/kim/depth_conversion.h"
#include "kba/kim/image_object.h"

namespace {

using namespace kba_quantize;
using Header = tagKimImageHeader;
using Plane = tagKimPlaneDescriptor;

constexpr int kSteps = 20;
constexpr int kMargin = 2;
constexpr uint32_t kChannelOpaqueMask = 7;
constexpr int kOrdered = 5;

const Plane* Find(const Header& header, uint32_t channel) { return KimFindPlane(header, channel); }
const BYTE* At(const Plane& plane, int x, int y) { return KimPlaneSample(plane, x, y); }

// The progress of one run: a step counter out of 20.
struct Progress {
  KimConvertProgressCallback callback;
  uint64_t user_data;
  int step = 0;
  void Advance(int by) {
    step += by;
    Report(step);
  }
  void Report(int value, int total = kSteps) const {
    if (callback) callback(value, total, user_data);
  }
};

// The plane of a linked mask (code 7: clear bits transparent, code 8: set bits transparent).
const Plane* MaskPlane(const Header& header) {
  const Header* mask = header.mask;
  if (!mask || mask->channels < 1 || mask->bits_per_channel != 1) return nullptr;
  const Plane& plane = mask->planes[0];
  return plane.channel == kChannelOpaqueMask || plane.channel == kKimChannelMask ? &plane : nullptr;
}

bool MaskedOut(const Plane* plane, const Header& owner, int x, int y) {
  if (!plane || x >= owner.mask->width || y >= owner.mask->height) return false;
  const bool set = (plane->first[static_cast<int64_t>(y) * plane->stride + x / 8] >> (7 - x % 8)) & 1;
  return plane->channel == kKimChannelMask ? set : !set;
}

// Reads the source's rows as colours, marking the pixels that take no part.
struct SourceRows {
  const Header& source;
  const Header* destination;  // its mask too excludes pixels, when given
  int width;
  bool indexed;
  const Plane* index = nullptr;
  const Plane* red = nullptr;
  const Plane* green = nullptr;
  const Plane* blue = nullptr;

  bool Open() {
    if (!indexed) {
      red = Find(source, kKimChannelRed), green = Find(source, kKimChannelGreen), blue = Find(source, kKimChannelBlue);
      return red && green && blue;
    }
    index = Find(source, kKimChannelIndex);
    return index && source.palette;
  }

  // Row y as R, G, B (kMargin pixels of room either side) and its excluded pixels.
  void Read(int y, std::vector<int>& row, std::vector<bool>& excluded) const {
    const bool wide = source.bits_per_channel == 16;
    const Plane* masks[2] = {MaskPlane(source), destination ? MaskPlane(*destination) : nullptr};
    for (int x = 0; x < width; ++x) {
      int* out = &row[static_cast<size_t>(3 * (x + kMargin))];
      excluded[static_cast<size_t>(x)] =
          MaskedOut(masks[0], source, x, y) || (masks[1] && MaskedOut(masks[1], *destination, x, y));
      if (indexed) {
        const int i = *At(*index, x, y);
        const BYTE* e = i < source.palette_entries ? source.palette + 3 * i : nullptr;
        out[0] = e ? e[0] : 0, out[1] = e ? e[1] : 0, out[2] = e ? e[2] : 0;
        if (i == source.transparent_index) excluded[static_cast<size_t>(x)] = true;
        continue;
      }
      const int offset = wide ? 1 : 0;
      out[0] = At(*red, x, y)[offset], out[1] = At(*green, x, y)[offset], out[2] = At(*blue, x, y)[offset];
    }
  }
};

// The transparent colour, slot and box count of a run.
struct Reservation {
  int slot = -1;
  int boxes = 0;
  int fixed = 0;
  Color colour = {255, 0, 0};
};

struct Mapping {
  const SourceRows& rows;
  const Plane& out;
  int height;
  ColorTable& cells;
  const NearestSearch& search;
  const std::vector<Color>& palette;
  int method;

  int IndexOf(const Color& c) const {
    const int built = static_cast<int>(palette.size());
    if (const uint32_t cell = cells.Find(c)) return std::min(static_cast<int>(cell) - 1, built - 1);
    const uint32_t near = cells.FindNear(c, true);
    const int index = search.Walk(c, near ? std::min(static_cast<int>(near) - 1, built - 1) : 0);
    if (cells.HasCell(c)) cells.At(c) = static_cast<uint32_t>(index + 1);
    return index;
  }

  void OrderedRow(std::vector<int>& row, const std::vector<bool>& excluded, int r) const {
    for (int x = 0; x < rows.width; ++x) {
      if (excluded[static_cast<size_t>(x)]) continue;
      int* v = &row[static_cast<size_t>(3 * (x + kMargin))];
      const uint32_t cell = cells.Find({v[0], v[1], v[2]});
      if (!cell) continue;
      const Color& p = palette[static_cast<size_t>(std::min<int>(static_cast<int>(cell) - 1, static_cast<int>(palette.size()) - 1))];
      const int target[3] = {p.red, p.green, p.blue};
      const int t = kKimBayer8[x & 7][r & 7];
      for (int i = 0; i < 3; ++i) {
        if (t < std::abs(v[i] - target[i])) v[i] = std::clamp(2 * v[i] - target[i], 0, 255);
      }
    }
  }

  static void Add(std::vector<int>& row, int x, int channel, int share) {
    int& v = row[static_cast<size_t>(3 * (x + kMargin) + channel)];
    v = std::clamp(v + share, 0, 255);
  }

  void Spread(std::vector<int>& row, std::vector<int>* next, int x, bool forward, const int* e) const {
    const auto below = [&](int dx, int c, int share) {
      if (next && x + dx >= 0) Add(*next, x + dx, c, share);
    };
    if (method == kKimBilevelFloydSteinberg) {
      const int h[3] = {e[0] >> 1, e[1] >> 1, e[2] >> 1};
      if (!h[0] && !h[1] && !h[2]) return;
      for (int c = 0; c < 3; ++c) {
        const int s = h[c] >> 3;
        Add(row, x + 1, c, h[c] - s);
        below(-1, c, (h[c] >> 1) - s);
        below(0, c, (h[c] >> 1) + s);
        below(1, c, s);
      }
      return;
    }
    const int q[3] = {e[0] >> 2, e[1] >> 2, e[2] >> 2};
    if (!q[0] && !q[1] && !q[2]) return;
    for (int c = 0; c < 3; ++c) {
      const int o = q[c] >> 1;
      if (forward || x > 0) Add(row, x + (forward ? 1 : -1), c, q[c]);
      if (forward || x > 1) Add(row, x + (forward ? 2 : -2), c, o);
      below(-2, c, o >> 1);
      below(-1, c, o);
      below(0, c, q[c]);
      below(1, c, o);
      below(2, c, o >> 1);
    }
  }

  void Run(Progress& progress) const {
    const size_t size = static_cast<size_t>(3 * (rows.width + 2 * kMargin));
    std::vector<int> row(size), next(size);
    std::vector<bool> excluded(static_cast<size_t>(rows.width)), next_excluded(excluded.size());
    if (height > 0) rows.Read(0, row, excluded);
    const int block = std::max(1, height / 10);
    for (int r = 0; r < height; ++r) {
      const bool has_next = r + 1 < height;
      if (has_next) rows.Read(r + 1, next, next_excluded);
      if (method == kOrdered) OrderedRow(row, excluded, r);
      const bool forward = r % 2 == 0;
      for (int i = 0; i < rows.width; ++i) {
        const int x = forward ? i : rows.width - 1 - i;
        BYTE* target = const_cast<BYTE*>(At(out, x, r));
        if (excluded[static_cast<size_t>(x)]) {
          *target = 255;
          continue;
        }
        int* v = &row[static_cast<size_t>(3 * (x + kMargin))];
        const int index = IndexOf({v[0], v[1], v[2]});
        *target = static_cast<BYTE>(index);
        if (method != kKimBilevelFloydSteinberg && method != kKimBilevelBurkes) continue;
        const Color& p = palette[static_cast<size_t>(index)];
        const int e[3] = {v[0] - p.red, v[1] - p.green, v[2] - p.blue};
        Spread(row, has_next ? &next : nullptr, x, forward, e);
      }
      std::swap(row, next);
      std::swap(excluded, next_excluded);
      if ((r + 1) % block == 0) progress.Advance(1);
    }
  }
};

bool CountColours(const SourceRows& rows, int height, ColorTable& cells) {
  std::vector<int> row(static_cast<size_t>(3 * (rows.width + 2 * kMargin)));
  std::vector<bool> excluded(static_cast<size_t>(rows.width));
  for (int y = 0; y < height; ++y) {
    rows.Read(y, row, excluded);
    for (int x = 0; x < rows.width; ++x) {
      if (excluded[static_cast<size_t>(x)]) continue;
      const int* p = &row[static_cast<size_t>(3 * (x + kMargin))];
      ++cells.At({p[0], p[1], p[2]});
    }
  }
  return true;
}

// Whether any pixel is left out by a mask or the source's transparent index.
bool Excludes(const Header& source, bool indexed) {
  if (MaskPlane(source)) return true;
  return indexed && source.transparent_index >= 0 && source.transparent_index < source.palette_used;
}

std::vector<Box> BuildBoxes(const std::vector<ColorRecord>& colours, const Reservation& reserve,
                            const std::vector<Color>& kept) {
  Quantizer quantizer(colours);
  std::vector<Box> boxes(1);
  for (size_t i = 0; i < colours.size(); ++i) boxes[0].colors.push_back(static_cast<int>(i));
  quantizer.Statistics(boxes[0]);
  if (reserve.fixed >= reserve.boxes) {
    // The whole palette is fixed: every box is an entry, the first holds every colour.
    boxes.resize(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) boxes[i].entry = static_cast<int>(i), boxes[i].kept = true, boxes[i].kept_color = kept[i];
    return boxes;
  }
  quantizer.Split(boxes, reserve.boxes);
  for (Box& box : boxes) quantizer.Statistics(box);
  if (!kept.empty()) AssignKeptEntries(boxes, kept, reserve.slot);
  return boxes;
}

int Quantize(Header& source, Header& destination, int size, int fixed, int method, int flags, Progress& progress) {
  if (source.bits_per_channel == 1) return 0;
  progress.step = 1;
  progress.Report(1);
  const bool indexed = source.indexed == 1 || (source.indexed == 2 && source.palette_entries == 256);
  if (source.indexed != 0 && !indexed) return -1;  // a palette kind the histogram cannot read
  const Plane* out = Find(destination, kKimChannelIndex);
  SourceRows rows{source, &destination, std::min(source.width, destination.width), indexed};
  const int height = std::min(source.height, destination.height);
  if (!out || !rows.Open()) return 0;
  Reservation reserve;
  const bool excludes = Excludes(source, indexed);
  const int t = destination.transparent_index;
  if (t >= 0 && t < destination.palette_entries) {
    const BYTE* e = destination.palette + 3 * t;
    reserve.colour = {e[0], e[1], e[2]};
  } else if (indexed && source.transparent_index >= 0 && source.transparent_index < source.palette_entries) {
    const BYTE* e = source.palette + 3 * source.transparent_index;
    reserve.colour = {e[0], e[1], e[2]};
  }
  ColorTable cells;
  CountColours(rows, height, cells);
  progress.Advance(1);
  const std::vector<ColorRecord> colours = cells.TakeColors();
  if (colours.empty()) return 0;

  progress.Advance(1);
  reserve.fixed = std::min(fixed, size);
  reserve.boxes = size;
  if (t >= 0) {
    reserve.slot = t, reserve.boxes = size - 1;
  } else if (excludes) {
    reserve.slot = reserve.fixed >= size ? size - 1 : reserve.fixed, reserve.boxes = size - 1;
    if (reserve.fixed == size) reserve.fixed = size - 1;
  }
  std::vector<Color> kept;
  for (int j = 0; j < reserve.fixed && j < destination.palette_entries; ++j) {
    const BYTE* e = destination.palette + 3 * j;
    kept.push_back({e[0], e[1], e[2]});
  }
  std::vector<Box> boxes = BuildBoxes(colours, reserve, kept);
  progress.Advance(2);
  progress.Advance(2);
  boxes.resize(std::min(boxes.size(), static_cast<size_t>(std::max(1, reserve.boxes))));
  std::vector<Color> palette = Quantizer(colours).Palette(boxes);
  const NearestSearch search(palette);
  CacheNearestEntries(boxes, colours, search, cells);
  progress.Advance(2);

  if (!(flags & 1)) Mapping{rows, *out, height, cells, search, palette, method}.Run(progress);
  progress.Advance(1);

  int built = static_cast<int>(palette.size());
  palette.resize(static_cast<size_t>(std::max(size, 256)), Color{0, 0, 0});
  if (reserve.slot >= 0) {
    for (int j = size - 1; j > reserve.slot; --j) palette[static_cast<size_t>(j)] = palette[static_cast<size_t>(j - 1)];
    palette[static_cast<size_t>(reserve.slot)] = reserve.colour;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < rows.width; ++x) {
        auto* v = const_cast<BYTE*>(At(*out, x, y));
        if (*v == 255) *v = static_cast<BYTE>(reserve.slot);
        else if (*v >= reserve.slot && *v <= size - 2) ++*v;
      }
    }
    ++built;
  }
  for (int j = 0; j < std::min(size, destination.palette_entries); ++j) {
    const Color& c = palette[static_cast<size_t>(j)];
    BYTE* e = destination.palette + 3 * j;
    e[0] = static_cast<BYTE>(c.red), e[1] = static_cast<BYTE>(c.green), e[2] = static_cast<BYTE>(c.blue);
  }
  destination.palette_used = std::min(size, built);
  destination.transparent_index = reserve.slot;
  destination.indexed = 1;
  destination.flags |= kKimHeaderPaletteCopy;
  return 1;
}

// An 8-bit grey image of the source's size as the step between a 16-bit or colour source and a
// one-bit or palette target.
struct GreyStep {
  KimImageRef image;
  tagKimImageHeader* header = nullptr;
  ~GreyStep() { KimDeleteImageHeader(header); }

  bool Make(const Header& source, bool plain) {
    image.Reset(KIMCreateImage(source.width, source.height, 8));
    if (!image) return false;
    if (!plain) KimInitAlphaPalette(image.Get());
    header = KimCreateImageHeader(image.Get());
    if (!header) return false;
    header->palette_used = 0;
    return true;
  }
};

bool OneSixteenBitPlane(const Header& header) { return header.channels == 1 && header.bits_per_channel == 16; }

int ThroughGrey(Header& source, Header& destination, unsigned depth, int colours, int method, int flags,
                Progress& progress) {
  const bool colour = KimClassifyHeader(&source) == kKimClassColour;
  const int total = depth == 1 && colour ? 4 : depth == 1 ? 3 : 4;
  const auto report = [&progress, total](int step) { progress.Report(step, total); };
  report(1);
  GreyStep grey;
  if (!grey.Make(source, colour)) return 0;
  if (!(colour ? KimRgbToGrey8(&source, grey.header) : KimGrey16ToGrey8(&source, grey.header))) return 0;
  report(2);
  const int result = depth == 1 ? KimConvertToBilevel(grey.header, &destination, method)
                                : KimQuantizeToPalette(grey.header, &destination, colours, destination.palette_used,
                                                       static_cast<unsigned char>(method), static_cast<unsigned char>(flags),
                                                       nullptr, 0);
  report(3);
  return result;
}

int Dispatch(Header& source, Header& destination, unsigned depth, unsigned colours, int method, int flags,
             Progress& progress) {
  const int kind = KimClassifyHeader(&source);
  const int limit = static_cast<int>(std::min<unsigned>(colours, static_cast<unsigned>(std::max(0, destination.palette_entries))));
  const bool wide = source.bits_per_channel == 16;
  const int size = limit ? limit : 1 << (depth == 4 ? 4 : 8);
  const auto quantize = [&] {
    return KimQuantizeToPalette(&source, &destination, size, destination.palette_used, static_cast<unsigned char>(method),
                                static_cast<unsigned char>(flags), progress.callback, progress.user_data);
  };
  switch (depth) {
    case 1:
      if (kind == kKimClassBilevel) return KimBilevelCopy(&source, &destination);
      if (kind == kKimClassIndexed || (kind == kKimClassGrey && !wide)) {
        progress.Report(1, 2);
        const int result = KimConvertToBilevel(&source, &destination, method);
        progress.Report(2, 2);
        return result;
      }
      return kind == kKimClassGrey || kind == kKimClassColour ? ThroughGrey(source, destination, 1, size, method, flags, progress) : 0;
    case 4:
    case 8:
      if (kind == kKimClassBilevel) return KimBilevelToPalette(&source, &destination, limit);
      if (kind == kKimClassGrey && wide) return ThroughGrey(source, destination, depth, size, method, flags, progress);
      return kind == kKimClassIndexed || kind == kKimClassGrey || kind == kKimClassColour ? quantize() : 0;
    case 15:
      return kind == kKimClassColour ? KimReducePrecision(&source, &destination, 15) : 0;
    case 16:
      if (!OneSixteenBitPlane(destination)) return kind == kKimClassColour ? KimReducePrecision(&source, &destination, 16) : 0;
      if (kind == kKimClassBilevel) return KimBilevelToGrey16(&source, &destination);
      if (kind == kKimClassIndexed) return KimPaletteToGrey(&source, &destination);
      if (kind == kKimClassGrey) return KimGreyToGrey16(&source, &destination);
      return kind == kKimClassColour ? KimColourToGrey16(&source, &destination) : 0;
    case 24:
    case 48:
      if (kind == kKimClassBilevel) return KimBilevelToColour(&source, &destination);
      if (kind == kKimClassIndexed) return KimPaletteToColour(&source, &destination);
      if (kind == kKimClassGrey) {
        if (depth == 24 && (flags & 2) && wide) return KimUnpack555(&source, &destination);
        if (depth == 48 && wide) return KimGrey16To48(&source, &destination);
        return KimPaletteToColour(&source, &destination);
      }
      return kind == kKimClassColour ? KimColourToColour(&source, &destination) : 0;
    case 35:
      if (kind == kKimClassBilevel) return KimBilevelToPalette(&source, &destination, limit);
      if (kind == kKimClassIndexed) return KimPaletteToGrey(&source, &destination);
      if (kind == kKimClassGrey) return KimGreyOrIndexCopy(&source, &destination);
      return kind == kKimClassColour ? KimRgbToGrey8(&source, &destination) : 0;
    default:
      return 0;
  }
}

}  // namespace

int KimQuantizeToPalette(tagKimImageHeader* source, tagKimImageHeader* destination, int size, int fixed,
                         unsigned char method, unsigned char flags, KimConvertProgressCallback progress,
                         uint64_t user_data) {
  if (!source || !destination || size < 1 || !destination->palette) return 0;
  Progress counter{progress, user_data};
  int result = 0;
  try {
    result = Quantize(*source, *destination, std::min(size, 256), std::max(0, fixed), method, flags, counter);
  } catch (...) {
    result = 0;
  }
  if (result < 0) return 0;  // refused before anything was counted
  counter.Report(kSteps);
  return result;
}

int KimQuantize(tagKimImageHeader* source, tagKimImageHeader* destination, unsigned depth, unsigned colours,
                unsigned char method, unsigned char flags, KimConvertProgressCallback progress, uint64_t user_data) {
  if (!source || !destination || source->width != destination->width || source->height != destination->height) return 0;
  if (KimClassifyHeader(source) == kKimClassNone) return 0;
  Progress counter{progress, user_data};
  try {
    return Dispatch(*source, *destination, depth, colours, method, flags, counter);
  } catch (...) {
    return 0;
  }
}
