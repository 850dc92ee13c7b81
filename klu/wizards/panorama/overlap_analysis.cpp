// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama/overlap_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "klu/wizards/panorama/pair_overlap.h"
#include "klu/wizards/panorama/rounding.h"

namespace {

using panorama_rounding::RoundHalfAway;

// Measures how two overlapping pictures differ in brightness and colour, and where a seam between
// them could run. The pair functions get the shared rectangle from OverlapOf and count only pixels
// that IsCommonPair accepts; a stacked flag lets one implementation serve both the H and the V
// entry points. MakeDiffImage stores the luma difference in three equal channels, or the marker,
// and GetDiffImageStats, GetSeamPointCost and IsPatchClear work on such an image. Offsets and the
// stacked choice must therefore be the same for all calls about one pair.
int Clamp255(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

HIMAGE MakeDiffImage(HIMAGE a, HIMAGE b, int ox, int oy, HIMAGE target, int lumaShift, bool stacked) {
  const PairOverlap o = OverlapOf(a, b, ox, oy, stacked);
  if (o.Empty()) return 0;
  HIMAGE diff = target;
  if (!diff) diff = KIMCreateImage(o.width, o.height, 24);
  // A target from the caller must already have exactly the overlap's size and 24 bits. On failure
  // only an image created here is deleted; the caller's stays alive.
  if (!diff || KIMbpp(diff) != 24 || KIMWidth(diff) != o.width || KIMHeight(diff) != o.height || !KIMGetBits(diff)) {
    if (diff != target) KIMDeleteImage(diff);
    return 0;
  }
  ForEachPair(a, b, o, [&](int j, int i, const BYTE* pa, const BYTE* pb) {
    BYTE* out = Pixel24(diff, j, i);
    if (!IsCommonPair(pa, pb)) return SetEmptyMarker(out);
    // The shift is taken off b before comparing, matching the sign of LumaShift, which is b minus
    // a. Lumas 100 and 130 with a shift of 20 leave a difference of 10.
    const int difference = std::abs(Luma(pa) - Clamp255(Luma(pb) - lumaShift));
    out[0] = out[1] = out[2] = static_cast<BYTE>(difference);
  });
  return diff;
}

// Means are b minus a, so a positive value says b is brighter. Opposite differences cancel, and
// the divisions truncate toward zero. Without a common pixel all four results stay 0.
void MeanColorDiff(HIMAGE a, HIMAGE b, int ox, int oy, bool stacked, int* red, int* green, int* blue, int* luma) {
  *red = *green = *blue = *luma = 0;
  const PairOverlap o = OverlapOf(a, b, ox, oy, stacked);
  if (o.Empty()) return;
  int64_t sums[4] = {0, 0, 0, 0}, count = 0;
  ForEachPair(a, b, o, [&](int, int, const BYTE* pa, const BYTE* pb) {
    if (!IsCommonPair(pa, pb)) return;
    // Channels lie in the order blue, green, red, which is why sums[0] ends up in blue.
    for (int c = 0; c < 3; ++c) sums[c] += pb[c] - pa[c];
    sums[3] += Luma(pb) - Luma(pa);
    ++count;
  });
  if (!count) return;
  *blue = static_cast<int>(sums[0] / count);
  *green = static_cast<int>(sums[1] / count);
  *red = static_cast<int>(sums[2] / count);
  *luma = static_cast<int>(sums[3] / count);
}

int LumaShift(HIMAGE a, HIMAGE b, int ox, int oy, bool stacked) {
  const PairOverlap o = OverlapOf(a, b, ox, oy, stacked);
  if (o.Empty()) return 0;
  int64_t sumA = 0, sumB = 0, count = 0;
  ForEachPair(a, b, o, [&](int, int, const BYTE* pa, const BYTE* pb) {
    if (!IsCommonPair(pa, pb)) return;
    sumA += Luma(pa);
    sumB += Luma(pb);
    ++count;
  });
  // Each mean is truncated before subtracting, so the answer can differ from MeanColorDiff's luma:
  // sums 305 and 299 over 10 pixels give 30 - 29 = 1 here, but 6 / 10 = 0 there.
  return count ? static_cast<int>(sumB / count - sumA / count) : 0;
}

// Compares the pictures in a one-pixel-thick window around (x, y), given in overlap coordinates.
// Returns 0 with zero shifts when the line lies outside the overlap or the window holds no common
// pixel, so a caller can tell that from a true shift of 0.
int LocalColorShift(HIMAGE a, HIMAGE b, int ox, int oy, int x, int y, int size, int shiftA, int shiftB, bool stacked,
                    int* red, int* green, int* blue) {
  *red = *green = *blue = 0;
  const PairOverlap o = OverlapOf(a, b, ox, oy, stacked);
  if (o.Empty()) return 0;
  // The window runs along a row (side by side) or a column (stacked) of the overlap.
  const int centre = stacked ? y : x, line = stacked ? x : y;
  const int length = stacked ? o.height : o.width, lines = stacked ? o.width : o.height;
  if (line < 0 || line >= lines) return 0;
  int64_t sumA[3] = {0, 0, 0}, sumB[3] = {0, 0, 0}, count = 0;
  // The window is cut at the ends of the overlap. Both ends are included, so size 7 and size 6
  // alike span 7 positions.
  for (int p = std::max(centre - size / 2, 0); p <= std::min(centre + size / 2, length - 1); ++p) {
    const int j = stacked ? line : p, i = stacked ? p : line;
    const BYTE* pa = Pixel24(a, o.aX + j, o.aY + i);
    const BYTE* pb = Pixel24(b, o.bX + j, o.bY + i);
    if (!IsCommonPair(pa, pb)) continue;
    for (int c = 0; c < 3; ++c) {
      // Shifts are applied and limited per pixel, before averaging, so saturation counts: 250 + 20
      // enters the sum as 255.
      sumA[c] += Clamp255(pa[c] + shiftA);
      sumB[c] += Clamp255(pb[c] + shiftB);
    }
    ++count;
  }
  if (!count) return 0;
  const auto mean = [&](int c) { return RoundHalfAway(static_cast<float>(sumB[c] - sumA[c]) / count); };
  *blue = mean(0), *green = mean(1), *red = mean(2);
  return 1;
}

// The covered band of the overlap seen as lines across the seam direction: rows of the overlap
// for photos side by side, columns for stacked ones; positions run along each line.
class CoverMask {
 public:
  // Index needs length_, so it must be set before the body fills the mask. Bits start as false.
  CoverMask(HIMAGE a, HIMAGE b, const PairOverlap& o, bool stacked)
      : lines_(stacked ? o.width : o.height),
        length_(stacked ? o.height : o.width),
        stacked_(stacked),
        covered_(static_cast<size_t>(o.width) * o.height) {
    ForEachPair(a, b, o, [&](int j, int i, const BYTE* pa, const BYTE* pb) {
      const bool common = IsCommonPair(pa, pb);
      // For stacked photos row and column swap roles here, and At swaps them back; the code
      // between can ignore the orientation.
      covered_[Index(stacked ? i : j, stacked ? j : i)] = common;
      any_ = any_ || common;
    });
  }

  bool Any() const { return any_; }
  int Lines() const { return lines_; }
  int Length() const { return length_; }
  bool Covered(int position, int line) const { return covered_[Index(position, line)]; }
  POINT At(int position, int line) const { return stacked_ ? POINT{line, position} : POINT{position, line}; }

  // The middle of the first covered run of a line and its span; no span (0) and the middle of the
  // line when the line has no covered pixel or its run reaches the far end.
  int Middle(int line, int* span) const {
    *span = 0;
    int first = 0;
    while (first < length_ && !Covered(first, line)) ++first;
    int after = first;
    while (after < length_ && Covered(after, line)) ++after;
    // A run that touches the far end has no measured end, so it must not influence the span.
    if (first >= length_ || after >= length_) return length_ / 2;
    *span = after - first;
    // With pixels 3 to 6 of 10 covered, the span is 4 and the middle is 5.
    return first + *span / 2;
  }

 private:
  size_t Index(int position, int line) const { return static_cast<size_t>(line) * length_ + position; }

  int lines_, length_;
  bool stacked_;
  bool any_ = false;
  std::vector<bool> covered_;
};

// Lays a straight seam through the middles of the covered band on two lines near the centre and
// extends it to both ends of the overlap. The overlap size and the first lines in a and b are
// written even when it returns 0; the points and meanSpan are not.
int FindSeamEnds(HIMAGE a, HIMAGE b, int ox, int oy, bool stacked, POINT* start, POINT* end, POINT* firstCovered,
                 POINT* lastCovered, int* overlapWidth, int* overlapHeight, int* meanSpan, int* aFirst, int* bFirst) {
  const PairOverlap o = OverlapOf(a, b, ox, oy, stacked);
  *overlapWidth = o.width;
  *overlapHeight = o.height;
  *aFirst = stacked ? o.aX : o.aY;
  *bFirst = stacked ? o.bX : o.bY;
  if (o.Empty()) return 0;
  const CoverMask mask(a, b, o, stacked);
  if (!mask.Any()) return 0;
  const int n = mask.Lines(), length = mask.Length();
  // The two lines lie about a tenth of the line count apart: 45 and 55 of 100. Below 20 lines they
  // coincide, and the slope test further down then gives 0 instead of dividing by zero.
  const int lineA = n / 2 - n / 20, lineB = n / 2 + n / 20;
  int spanA = 0, spanB = 0;
  const int middleA = mask.Middle(lineA, &spanA), middleB = mask.Middle(lineB, &spanB);
  *meanSpan = spanA && spanB ? (spanA + spanB) / 2 : (spanA ? spanA : spanB);
  const double slope = lineB > lineA ? static_cast<double>(middleB - middleA) / (lineB - lineA) : 0.0;
  const double x0 = middleA - slope * lineA;
  // A steep slope can carry the seam out of the overlap, so its ends are pulled back to valid
  // positions.
  const auto clampPosition = [&](double p) { return std::clamp(RoundHalfAway(p), 0, length - 1); };
  *start = mask.At(clampPosition(x0), 0);
  *end = mask.At(clampPosition(middleB + slope * (n - lineB)), n - 1);
  // Uses the unclamped position and checks its range first, so the points taken from it below lie
  // inside the overlap.
  const auto coveredOnLine = [&](int line) {
    const int p = RoundHalfAway(x0 + slope * line);
    return p >= 0 && p < length && mask.Covered(p, line);
  };
  *firstCovered = *start;
  // If the seam meets no covered pixel, both searches leave the clamped ends in place.
  for (int line = 0; line < n; ++line) {
    if (!coveredOnLine(line)) continue;
    *firstCovered = mask.At(RoundHalfAway(x0 + slope * line), line);
    break;
  }
  *lastCovered = *end;
  for (int line = n - 1; line >= 0; --line) {
    if (!coveredOnLine(line)) continue;
    *lastCovered = mask.At(RoundHalfAway(x0 + slope * line), line);
    break;
  }
  return 1;
}

bool Is24(HIMAGE image) { return image && KIMbpp(image) == 24 && KIMGetBits(image); }

// One channel at 254 is enough here, whereas IsEmptyMarker wants all three.
bool HasMarkerChannel(const BYTE* p) { return p[0] == 254 || p[1] == 254 || p[2] == 254; }

}  // namespace

HIMAGE MakeDiffImageH(HIMAGE a, HIMAGE b, int ox, int oy, HIMAGE target, int lumaShift) {
  return MakeDiffImage(a, b, ox, oy, target, lumaShift, false);
}

HIMAGE MakeDiffImageV(HIMAGE a, HIMAGE b, int ox, int oy, HIMAGE target, int lumaShift) {
  return MakeDiffImage(a, b, ox, oy, target, lumaShift, true);
}

void GetDiffImageStats(HIMAGE diff, int* mean, int* max) {
  *mean = *max = 0;
  if (!Is24(diff)) return;
  int64_t sum = 0, count = 0;
  for (int y = 0; y < KIMHeight(diff); ++y) {
    for (int x = 0; x < KIMWidth(diff); ++x) {
      const BYTE* p = Pixel24(diff, x, y);
      // Marker pixels would otherwise raise both mean and maximum with their 254.
      if (HasMarkerChannel(p)) continue;
      *max = std::max<int>(*max, p[0]);
      sum += p[0];
      ++count;
    }
  }
  if (count) *mean = static_cast<int>(sum / count);
}

void GetMeanColorDiffH(HIMAGE a, HIMAGE b, int ox, int oy, HIMAGE, int, int, int* red, int* green, int* blue,
                       int* luma) {
  MeanColorDiff(a, b, ox, oy, false, red, green, blue, luma);
}

void GetMeanColorDiffV(HIMAGE a, HIMAGE b, int ox, int oy, HIMAGE, int, int, int* red, int* green, int* blue,
                       int* luma) {
  MeanColorDiff(a, b, ox, oy, true, red, green, blue, luma);
}

int GetLumaShiftH(HIMAGE a, HIMAGE b, int ox, int oy) { return LumaShift(a, b, ox, oy, false); }

// Unlike the H version, this answers 0 without measuring when oy is not positive.
int GetLumaShiftV(HIMAGE a, HIMAGE b, int ox, int oy) { return oy > 0 ? LumaShift(a, b, ox, oy, true) : 0; }

int GetLocalColorShiftH(HIMAGE a, HIMAGE b, int ox, int oy, int x, int y, int size, int shiftA, int shiftB, int* red,
                        int* green, int* blue) {
  return LocalColorShift(a, b, ox, oy, x, y, size, shiftA, shiftB, false, red, green, blue);
}

int GetLocalColorShiftV(HIMAGE a, HIMAGE b, int ox, int oy, int x, int y, int size, int shiftA, int shiftB, int* red,
                        int* green, int* blue) {
  return LocalColorShift(a, b, ox, oy, x, y, size, shiftA, shiftB, true, red, green, blue);
}

int FindSeamEndsH(HIMAGE a, HIMAGE b, int ox, int oy, POINT* start, POINT* end, POINT* firstCovered, POINT* lastCovered,
                  int* overlapWidth, int* overlapHeight, int* meanSpan, int* aFirstRow, int* bFirstRow) {
  return FindSeamEnds(a, b, ox, oy, false, start, end, firstCovered, lastCovered, overlapWidth, overlapHeight, meanSpan,
                      aFirstRow, bFirstRow);
}

int FindSeamEndsV(HIMAGE a, HIMAGE b, int ox, int oy, POINT* start, POINT* end, POINT* firstCovered, POINT* lastCovered,
                  int* overlapWidth, int* overlapHeight, int* meanSpan, int* aFirstColumn, int* bFirstColumn) {
  return FindSeamEnds(a, b, ox, oy, true, start, end, firstCovered, lastCovered, overlapWidth, overlapHeight, meanSpan,
                      aFirstColumn, bFirstColumn);
}

// Rates a seam point by the differences in up to seven pixels of its row. The result runs from 2,
// also given for an unusable image or row, to 2 + 7 * 3 = 23.
int GetSeamPointCost(HIMAGE diff, int x, int y, int) {
  int cost = 2;
  if (!Is24(diff) || y < 0 || y >= KIMHeight(diff)) return cost;
  for (int column = std::max(x - 3, 0); column <= std::min(x + 3, KIMWidth(diff) - 1); ++column) {
    const BYTE* p = Pixel24(diff, column, y);
    if (IsEmptyMarker(p)) continue;
    if (p[0] > 20) cost += 2;
    // The two thresholds add up: a difference of 30 costs 2, one of 60 costs 3.
    if (p[0] > 50) cost += 1;
  }
  return cost;
}

int IsPatchClear(HIMAGE diff, int x, int y, int size, int margin, int level1, int level2) {
  if (!Is24(diff) || size <= 0 || margin < 0) return 0;
  const int width = KIMWidth(diff), height = KIMHeight(diff), s = size / 2;
  // Keeps every later pixel access inside the image. With size 8 and margin 2, x must lie between
  // 6 and width - 7.
  if (x < margin + s || x + margin >= width - s || y < margin + s || y + margin >= height - s) return 0;
  // A marker on the row or column through the point rejects the patch at once, before the costlier
  // area count.
  for (int k = 0; k < size + margin; ++k) {
    if (HasMarkerChannel(Pixel24(diff, x - margin - s + k, y))) return 0;
    if (HasMarkerChannel(Pixel24(diff, x, y - margin - s + k))) return 0;
  }
  // Integer arithmetic: levels 40 and 80 give (40 + 40) / 2 = 40.
  const int level = (level1 + level2 / 2) / 2;
  int count = 0;
  for (int row = y - s; row < y + s; ++row) {
    for (int column = x - s; column < x - s + size; ++column) {
      const BYTE* p = Pixel24(diff, column, row);
      count += HasMarkerChannel(p) || p[0] >= level;
    }
  }
  // Fewer than a quarter of size * size may be bad: at size 8, 15 such pixels pass and 16 fail.
  return 4 * count < size * size ? 1 : 0;
}
