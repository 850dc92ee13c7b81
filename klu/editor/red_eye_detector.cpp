// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/red_eye_detector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "kba/kim_blur.h"
#include "kba/kim_ipl_filters.h"

namespace {

// Used by FindLargestBlob in place of a threshold of 0. Such a call also lets the fill run over
// all connected non-zero values instead of only those close to the seed's.
constexpr int kBlobDefault = 200;
// Mask values counted as the mask's content when it is measured.
constexpr int kContent = 21, kCore = 129;

double Distance(double x, double y, double cx, double cy) {
  return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
}

// Both corners are inclusive, so columns 3 to 7 give a width of 5. The start values lie beyond
// real coordinates, so the first Add sets both corners, and a maxX still at -1 marks the box as
// empty.
struct Box {
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  bool Empty() const { return maxX < 0; }
  int Width() const { return Empty() ? 0 : maxX - minX + 1; }
  int Height() const { return Empty() ? 0 : maxY - minY + 1; }
  void Add(int x, int y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
};

// The bounding box of the mask values at or above the threshold, in mask coordinates.
Box BoundsAtLeast(const SKluEyeMask& mask, int threshold) {
  Box box;
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      if (mask.At(x, y) >= threshold) box.Add(x, y);
    }
  }
  return box;
}

// Only the size and the zeroed values are set. The corner and the visible part stay 0 until
// PlaceMask fills them in, and loops over the visible part do nothing before that.
SKluEyeMask BlackMask(int width, int height) {
  SKluEyeMask mask;
  mask.width = width;
  mask.height = height;
  mask.values.assign(static_cast<size_t>(width) * height, 0);
  return mask;
}

// Fills from the seed over the 4-connected pixels at or above the threshold; the filled pixels.
std::vector<uint8_t> FloodFillBlob(const SKluEyeMask& mask, POINT seed, int threshold) {
  std::vector<uint8_t> filled;
  std::vector<POINT> stack;
  try {
    filled.assign(mask.values.size(), 0);
    // A pixel is marked before it is pushed and so enters the stack once at most. This reserve
    // therefore covers the whole fill, and the push_back calls below cannot run out of memory
    // outside the try.
    stack.reserve(mask.values.size());
  } catch (const std::bad_alloc&) {
    // An empty result means the fill could not run. FindLargestBlob tests for it before indexing.
    return {};
  }
  const auto push = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) return;
    uint8_t& seen = filled[static_cast<size_t>(y) * mask.width + x];
    if (seen || mask.At(x, y) < threshold) return;
    seen = 1;
    stack.push_back(POINT{x, y});
  };
  push(seed.x, seed.y);
  while (!stack.empty()) {
    const POINT p = stack.back();
    stack.pop_back();
    push(p.x - 1, p.y);
    push(p.x + 1, p.y);
    push(p.x, p.y - 1);
    push(p.x, p.y + 1);
  }
  return filled;
}

// The longest run of values at or above the threshold in a column.
int LongestColumnRun(const SKluEyeMask& mask, int x, int threshold) {
  int best = 0, run = 0;
  for (int y = 0; y < mask.height; ++y) {
    run = mask.At(x, y) >= threshold ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

// One axis of the magnification: `count` values read along a line, `out` values written.
void MagnifyLine(const double* in, int count, double x, int n, double* out) {
  // Each output value averages a stretch of s input values centred on the same middle, with zeros
  // read beyond the ends. With count 4, x 1 and n 1 there are 6 outputs and s is 0.667. Output 1
  // starts at u = 0.667, a third of an input before the next one, so a is 0.5 and it mixes in[0]
  // and in[1] equally.
  const int outCount = count + 2 * n;
  const double s = count / (count + 2 * x);
  const auto read = [&](double u) {
    // A plain cast would turn -0.3 into 0 and repeat the first value. The floor gives -1, which
    // reads as 0 and lets the edge fade out.
    const int i = static_cast<int>(std::floor(u));
    return i >= 0 && i < count ? in[i] : 0.0;
  };
  for (int j = 0; j < outCount; ++j) {
    const double u = count / 2.0 + (j - outCount / 2.0) * s;
    // As s is at most 1 for x of 0 or more, the stretch touches two inputs at most. a is the share
    // that falls in the first one, and the clamp covers a stretch lying wholly inside it.
    const double a = std::clamp((1 - (u - std::floor(u))) / s, 0.0, 1.0);
    out[j] = read(u) * a + read(u + s) * (1 - a);
  }
}

// The mask's content magnified by x: (W + 2n) × (H + 2n), n the whole part of x (one more when
// its fraction passes 0.1).
SKluEyeMask MagnifyMask(const SKluEyeMask& in, double x) {
  // The border has to hold the fractional growth too: x = 0.6 gives n = 1, x = 1.0 gives 1 and x =
  // 1.2 gives 2.
  const int n = static_cast<int>(x) + (x - static_cast<int>(x) > 0.1 ? 1 : 0);
  const int w = in.width + 2 * n, h = in.height + 2 * n;
  // The two axes are done one after the other: the rows are widened into `rows`, then the columns
  // of that result are lengthened. Doubles are kept in between so that rounding happens once, at
  // the end.
  std::vector<double> rows(static_cast<size_t>(w) * in.height), line(in.width), column(in.height), out(h);
  for (int y = 0; y < in.height; ++y) {
    for (int i = 0; i < in.width; ++i) line[i] = in.At(i, y);
    MagnifyLine(line.data(), in.width, x, n, &rows[static_cast<size_t>(y) * w]);
  }
  SKluEyeMask result = BlackMask(w, h);
  for (int i = 0; i < w; ++i) {
    for (int y = 0; y < in.height; ++y) column[y] = rows[static_cast<size_t>(y) * w + i];
    MagnifyLine(column.data(), in.height, x, n, out.data());
    for (int y = 0; y < h; ++y) result.At(i, y) = static_cast<uint8_t>(std::min(out[y] + 0.5, 255.0));
  }
  return result;
}

// The mask's values run through an image operation on a grey copy of it; false when the copy
// cannot be made or the operation fails (the values then stay).
bool FilterMaskValues(SKluEyeMask& m, bool (*filter)(HIMAGE grey, double amount), double amount) {
  // The image stores its bottom row first and may pad its rows, while the mask is top row first
  // and unpadded. Rows are therefore copied one by one, with mask row j going to scan line height
  // - 1 - j, and back the same way.
  const HIMAGE grey = KIMCreateGrayScaleImage(m.width, m.height);
  if (grey == 0) return false;
  const int stride = KIMGetScanBytes(grey);
  for (int j = 0; j < m.height; ++j) {
    std::memcpy(KIMGetBits(grey) + static_cast<size_t>(m.height - 1 - j) * stride,
                &m.values[static_cast<size_t>(j) * m.width], static_cast<size_t>(m.width));
  }
  // The filter works in place on the copy, so after a failure the mask still holds its old values.
  // The copy is deleted on both paths.
  const bool done = filter(grey, amount);
  if (done) {
    for (int j = 0; j < m.height; ++j) {
      std::memcpy(&m.values[static_cast<size_t>(j) * m.width],
                  KIMGetBits(grey) + static_cast<size_t>(m.height - 1 - j) * stride, static_cast<size_t>(m.width));
    }
  }
  KIMDeleteImage(grey);
  return done;
}

bool GaussianBlurGrey(HIMAGE grey, double sigma) { return KimGaussianBlur(grey, grey, sigma, nullptr, nullptr) != 0; }

bool BoxBlurGrey(HIMAGE grey, double size) { return IPLBlurCenter(grey, grey, static_cast<int>(size)) != 0; }

}  // namespace

// The blob is picked by its longest unbroken row run, not by its area. Within that run the column
// with the longest vertical run supplies the seed, which moves the seed off thin spurs and into
// the body. The flood fill from there decides what stays, and everything else in the mask is set
// to 0.
bool FindLargestBlob(SKluEyeMask& mask, int threshold, POINT* centre, int* size) {
  const int t = threshold != 0 ? threshold : kBlobDefault;
  int bestLength = 0, bestRow = -1, bestStart = 0, bestEnd = 0;
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width;) {
      if (mask.At(x, y) < t) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < mask.width && mask.At(x, y) >= t) ++x;
      const int end = x < mask.width ? x : mask.width - 1;
      // A single pixel in the last column measures 0, so the first run found is accepted whatever
      // its length. Later runs must be strictly longer, so among equals the topmost, then
      // leftmost, wins.
      if (end - start > bestLength || bestRow < 0) {
        bestLength = end - start;
        bestRow = y;
        bestStart = start;
        bestEnd = end;
      }
    }
  }
  if (bestRow < 0) return false;
  int seedX = (bestStart + bestEnd) / 2;
  int longest = LongestColumnRun(mask, seedX, t);
  for (int x = bestStart; x <= bestEnd; ++x) {
    const int run = LongestColumnRun(mask, x, t);
    if (run > longest) {
      longest = run;
      seedX = x;
    }
  }
  const int seedValue = mask.At(seedX, bestRow);
  // With a given threshold the fill stays near the seed's own strength: a seed of 255 fills down
  // to 229. With the default it takes in the soft edge down to 1. The lower bound of 1 in the call
  // below keeps the black background from being filled as well.
  const int fill = threshold != 0 ? static_cast<int>(std::floor(0.9 * seedValue)) : 1;
  const std::vector<uint8_t> filled = FloodFillBlob(mask, POINT{seedX, bestRow}, std::max(fill, 1));
  Box box;
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      const bool kept = !filled.empty() && filled[static_cast<size_t>(y) * mask.width + x];
      if (!kept) mask.At(x, y) = 0;
      if (kept) box.Add(x, y);
    }
  }
  // This is reached when the fill returned nothing. The mask is then all zero, but the seed pixel
  // still gives the caller a valid centre and a size of 1.
  if (box.Empty()) box.Add(seedX, bestRow);
  *centre = POINT{(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};
  *size = std::max(box.Width(), box.Height());
  return true;
}

// The extent counts fifths of a pixel added on each side, so 5 grows the content by one pixel all
// round. Only the content's box is magnified, and the mask keeps its own size and place in the
// source.
void GrowMask(SKluEyeMask& mask, int extent) {
  const double x = extent / 5.0;
  const Box box = BoundsAtLeast(mask, kContent);
  if (box.Empty()) return;
  SKluEyeMask crop = BlackMask(box.Width(), box.Height());
  for (int y = 0; y < crop.height; ++y) {
    for (int i = 0; i < crop.width; ++i) crop.At(i, y) = mask.At(box.minX + i, box.minY + y);
  }
  const SKluEyeMask grown = MagnifyMask(crop, x);
  // Pasted back with its centre where the crop's was.
  const int left = box.minX - (grown.width - crop.width) / 2, top = box.minY - (grown.height - crop.height) / 2;
  for (int y = 0; y < grown.height; ++y) {
    for (int i = 0; i < grown.width; ++i) {
      const int mx = left + i, my = top + y;
      // The grown rectangle overwrites what was there, zeros included. Whatever would fall beyond
      // the mask's edge is dropped.
      if (mx >= 0 && my >= 0 && mx < mask.width && my < mask.height) mask.At(mx, my) = grown.At(i, y);
    }
  }
}

// Looks for the index around which the values rise slowly and evenly. Each centre e is tried with
// windows reaching j to both sides, scored by the rise across the window and by how far the values
// stray from a straight line; the lowest score wins. The value at index 0 is not considered when
// looking for the first non-zero one.
int FindStablePlateau(const std::vector<double>& v) {
  const int n = static_cast<int>(v.size());
  int s0 = n;
  for (int i = 1; i < n; ++i) {
    if (v[i] != 0) {
      s0 = i;
      break;
    }
  }
  // Pairs of the smallest half window and the limit on the rise per step, from strict to lenient.
  // The first pair that yields a result ends the search, so a short or steep stretch is taken only
  // when no longer or flatter one qualified. The last pair accepts only falling stretches.
  static constexpr int kSettings[8][2] = {{3, 3}, {2, 3}, {2, 4}, {1, 4}, {1, 6}, {1, 9}, {1, 15}, {1, 0}};
  double best = 64000;
  int bestCentre = 0, bestHalf = 0;
  for (const auto& setting : kSettings) {
    const int J = setting[0];
    const double L = setting[1];
    for (int e = s0 + J; e < n && v[e - 1] != 0; ++e) {
      double centreBest = 64000;
      int centreHalf = 0;
      // The bound n - 2 - e keeps the window clear of the last value, and the zero test below
      // stops it from reaching back into steps that had no mask.
      for (int j = J; j < n / 2 && j <= e && j <= n - 2 - e; ++j) {
        if (v[e - j] == 0) break;
        const double rise = v[e + j] - v[e - j];
        double deviation = 0;
        for (int k = e - j + 1; k < e + j; ++k) {
          // The straight line runs between the window's two ends, with its step cut to a whole
          // number. For 10, 13, 14 and j = 1 the line gives 12 in the middle, so the deviation is
          // 1.
          deviation += std::fabs(v[e - j] + static_cast<int>((k - (e - j)) * rise / (2 * j)) - v[k]);
        }
        // A perfect fit would make the score 0 for whatever rise. Longer windows with such a fit
        // are passed over, and the shortest one counts with a deviation of 1 so that its rise
        // still decides.
        if (deviation < 0.00001) {
          if (j > 1) continue;
          deviation = 1;
        }
        const double N = 2 * j - 1;
        // The fifth power strongly favours long windows. A rise of 4 with a deviation of 1 scores
        // 8000 for j = 1, where N is 1, but about 16.5 for j = 2, where N is 3.
        const double score = rise * rise / (std::pow(N, 5) * 2 * j) * 1000 * deviation;
        if (score < centreBest && L > rise / N) {
          centreBest = score;
          centreHalf = j;
        }
      }
      if (centreBest > 0.00000001 && centreBest < best) {
        best = centreBest;
        bestCentre = e;
        bestHalf = centreHalf;
      }
    }
    if (best < 63999) break;
  }
  // The answer lies a little past the centre, by half of the half window: centre 5 with a half
  // window of 3 gives 6.
  return best < 64000 ? bestCentre + bestHalf / 2 : 0;
}

// ---- CRedEyeDetector ----

CRedEyeDetector::~CRedEyeDetector() { ReleaseSource(); }

// The detector owns the image from here on and deletes the one it held before. The mask and the
// stored parameters are left as they were, and an image of 0 sets the width and height to 0.
void CRedEyeDetector::SetSource(HIMAGE image, int x, int y) {
  if (source_ != 0) KIMDeleteImage(source_);
  source_ = image;
  width_ = image != 0 ? KIMWidth(image) : 0;
  height_ = image != 0 ? KIMHeight(image) : 0;
  clickX_ = x;
  clickY_ = y;
}

int CRedEyeDetector::SetParameters(int size, int tolerance, int blur, int extent, int darken) {
  // The comparison must come before the stores below, which happen whether or not anything
  // changed.
  const int changed =
      size != pupilSize_ || tolerance != tolerance_ || blur != blur_ || extent != extent_ || darken != darken_;
  pupilSize_ = size;
  tolerance_ = tolerance;
  blur_ = blur;
  extent_ = extent;
  darken_ = darken;
  return changed;
}

void CRedEyeDetector::GetParameters(int* size, int* tolerance, int* blur, int* extent, int* darken) const {
  *size = pupilSize_;
  *tolerance = tolerance_;
  *blur = blur_;
  *extent = extent_;
  *darken = darken_;
}

void CRedEyeDetector::ReleaseSource() {
  if (source_ != 0) KIMDeleteImage(source_);
  // The zero lets the destructor run after an explicit release without deleting the image twice.
  // Clearing clickX_ alone is enough to make HasPoint false.
  source_ = 0;
  clickX_ = -1;
}

// Coordinates are top-down while the image keeps its bottom row first, hence the flipped row. A
// pixel is three bytes in the order blue, green, red. Nothing is range-checked here: callers stay
// within the mask's visible part.
uint8_t* CRedEyeDetector::Pixel(int x, int y) const {
  return KIMGetBits(source_) + static_cast<size_t>(height_ - 1 - y) * KIMGetScanBytes(source_) + x * 3;
}

// The weights add up to 32768, which the shift divides out again. A grey pixel thus keeps its
// level, and the result stays within 0 to 255, which the histograms rely on for their index.
int CRedEyeDetector::Luma(const uint8_t* p) { return (9798 * p[2] + 19234 * p[1] + 3736 * p[0]) >> 15; }

// Red must exceed both other channels, but only its lead over green is measured: red 200, green 80
// and blue 120 give 120, while blue 210 would give 0.
int CRedEyeDetector::Redness(const uint8_t* p) { return p[2] > p[1] && p[2] > p[0] ? p[2] - p[1] : 0; }

// Sets the part of the mask that other methods may use to address source pixels. A mask 40 wide
// centred at x = 10 in a wide source starts at left = -10, so firstColumn is 10 and visibleWidth
// 30. A mask wholly outside the source gets a visible size below 1, and loops over it do not run.
void CRedEyeDetector::PlaceMask(SKluEyeMask mask, int cx, int cy) {
  if (cx == -1) cx = clickX_;
  if (cy == -1) cy = clickY_;
  mask.left = cx - mask.width / 2;
  mask.top = cy - mask.height / 2;
  mask.firstColumn = mask.left < 0 ? -mask.left : 0;
  mask.firstRow = mask.top < 0 ? -mask.top : 0;
  mask.visibleWidth =
      mask.left < width_ - mask.width ? mask.width - mask.firstColumn : width_ - mask.firstColumn - mask.left - 1;
  mask.visibleHeight =
      mask.top < height_ - mask.height ? mask.height - mask.firstRow : height_ - mask.firstRow - mask.top - 1;
  mask_ = std::move(mask);
}

void CRedEyeDetector::CreateMask(int side, int cx, int cy) { PlaceMask(BlackMask(side, side), cx, cy); }

// Weighs the pixels around the click by their colour and their nearness to it, and lowers the cut
// until some pixel passes. FindLargestBlob then needs a value of 200 or more, so a search can fail
// although pixels passed. The mask is left in mask_ for the caller, and *pupil is written only on
// success.
bool CRedEyeDetector::FindPupil(int size, int tolerance, Pupil* pupil) {
  // A side of at least 2 keeps h at 1 or more, as h is divided by below.
  const int side = std::max(size, 2);
  CreateMask(side, -1, -1);
  const int h = side / 2;
  const int b = (100 - tolerance) / 2;
  int ramp = b * 5 / 3 - b;
  const int top = b * 5 / 3;
  long sums[3] = {0, 0, 0};
  long counted = 0;
  SKluEyeMask& m = mask_;
  // cut and ramp always add up to `top`, so lowering the cut lengthens the ramp without moving its
  // end. Tolerance 40 gives b = 30, a ramp of 20 and top = 50; a weight of 40 then becomes 10 / 20
  // * 128 + 128 = 192. From tolerance 99 upwards b is 0 or less, the loop does not run and nothing
  // is found.
  for (int cut = b; cut > 0; cut -= 3, ramp += 3) {
    bool exceeded = false;
    // Sums restart with each cut, so the means describe only the pixels that passed the last one
    // tried.
    sums[0] = sums[1] = sums[2] = counted = 0;
    for (int y = m.firstRow; y < m.firstRow + m.visibleHeight; ++y) {
      for (int x = m.firstColumn; x < m.firstColumn + m.visibleWidth; ++x) {
        const uint8_t* p = Pixel(m.left + x, m.top + y);
        // Pale pupils count by their brightness above the middle too.
        const int s = whiteEye_ ? std::max({Redness(p), Luma(p) - 128, 0}) : Redness(p);
        const int d = static_cast<int>(Distance(x, y, m.width / 2, m.height / 2));
        // The weight falls evenly from full at the centre to 0 at distance h, so a redness of 100
        // halfway out counts as 50. This keeps red skin or lids near the border from winning over
        // the pupil.
        const int w = d > h ? 0 : s * (h - d) / h;
        uint8_t value = 0;
        if (w > cut) {
          // At w = top the ramp reaches 256: the value is held at 255.
          value = w > top || ramp <= 0
                      ? 255
                      : static_cast<uint8_t>(std::min(static_cast<double>(w - cut) / ramp * 128 + 128, 255.0));
          sums[0] += p[2];
          sums[1] += p[1];
          sums[2] += p[0];
          ++counted;
          exceeded = true;
        }
        m.At(x, y) = value;
      }
    }
    if (exceeded) break;
  }
  POINT centre{};
  int found = 0;
  if (!FindLargestBlob(m, 0, &centre, &found)) {
    // The mask is dropped on failure, so Mask() is empty afterwards.
    mask_ = SKluEyeMask{};
    return false;
  }
  pupil->x = m.left + centre.x;
  pupil->y = m.top + centre.y;
  pupil->size = found;
  // The means cover all pixels over the cut, including those outside the blob that was kept.
  if (counted > 0) {
    pupil->meanR = static_cast<int>(sums[0] / counted);
    pupil->meanG = static_cast<int>(sums[1] / counted);
    pupil->meanB = static_cast<int>(sums[2] / counted);
  }
  return true;
}

// Builds the mask at one fixed tolerance, without lowering the cut as FindPupil does. The weight
// fades over the full side instead of half of it, so a pixel half a side from the centre still
// counts with half its redness.
bool CRedEyeDetector::BuildMask(int tolerance, int x, int y, int side, POINT* centre) {
  CreateMask(side, x, y);
  SKluEyeMask& m = mask_;
  const int b = (100 - tolerance) / 2, K = b * 5 / 3;
  int highest = 0;
  for (int j = m.firstRow; j < m.firstRow + m.visibleHeight; ++j) {
    for (int i = m.firstColumn; i < m.firstColumn + m.visibleWidth; ++i) {
      const uint8_t* p = Pixel(m.left + i, m.top + j);
      const int d = static_cast<int>(Distance(i, j, m.width / 2, m.height / 2));
      const int w = d > side ? 0 : Redness(p) * (side - d) / side;
      int value = 0;
      // For a b of 0 or 1, K equals b and there is no ramp, so a weight over b is full at once.
      // The branch below is reached only when K is larger than b, which keeps its divisor
      // positive. With tolerance 40, b is 30 and K is 50, and a weight of 40 gives 127.
      if (w > K || (w > b && K <= b)) {
        value = 255;
      } else if (w > b) {
        value = static_cast<int>(static_cast<double>(w - b) / (K - b) * 255);
      }
      m.At(i, j) = static_cast<uint8_t>(value);
      highest = std::max(highest, value);
    }
  }
  return KeepPupilBlob(highest, centre);
}

bool CRedEyeDetector::KeepPupilBlob(int highest, POINT* centre) {
  SKluEyeMask& m = mask_;
  POINT blob{};
  int size = 0;
  if (!FindLargestBlob(m, 0, &blob, &size)) return false;
  // FindLargestBlob clears what it does not keep, so the search for the strongest spot runs on a
  // copy. It only supplies the centre for the trimming; if nothing reaches `highest`, the first
  // blob's centre serves instead.
  SKluEyeMask copy = m;
  POINT strongest = blob;
  if (highest > 0) FindLargestBlob(copy, highest, &strongest, &size);
  TrimMask(strongest.x, strongest.y);
  *centre = POINT{m.left + blob.x, m.top + blob.y};
  return true;
}

// Takes the bright level from a histogram of the disc in a first pass and turns weighted
// brightness into mask values in a second. Corners outside the disc keep the 0 from CreateMask.
bool CRedEyeDetector::BuildWhiteEyeMask(int tolerance, int x, int y, int side, POINT* centre) {
  CreateMask(side, x, y);
  SKluEyeMask& m = mask_;
  const int h = side / 2;
  const auto inDisc = [&](int i, int j, int* d) {
    *d = static_cast<int>(Distance(i, j, m.width / 2, m.height / 2));
    return *d <= h;
  };
  long histogram[256] = {};
  int brightest = 0;
  for (int j = m.firstRow; j < m.firstRow + m.visibleHeight; ++j) {
    for (int i = m.firstColumn; i < m.firstColumn + m.visibleWidth; ++i) {
      int d = 0;
      if (!inDisc(i, j, &d)) continue;
      const int Y = Luma(Pixel(m.left + i, m.top + j));
      ++histogram[Y];
      brightest = std::max(brightest, Y);
    }
  }
  // The bright level: where a window of three levels, moved down from the top, first holds more
  // than eleven pixels.
  long window = histogram[253] + histogram[254] + histogram[255];
  // Stays 0 when no tested window holds more than eleven pixels, as in a very small disc. The next
  // step then makes the level negative and the test correspondingly loose.
  int T = 0;
  for (int i = 252; i >= 1; --i) {
    // Level i enters the window as level i + 3 leaves it, so it covers i to i + 2.
    window += histogram[i] - histogram[i + 3];
    if (window > 11) {
      T = i;
      break;
    }
  }
  T -= 2 * tolerance + 10;
  // The lowest third between T and the brightest pixel is the ramp, and everything above C is
  // full. With a bright level of 220, tolerance 20 and a brightest pixel of 240, T is 170, a is 23
  // and C is 193; a weight of 180 becomes 110.
  const int a = (brightest - T) / 3, C = T + a;
  for (int j = m.firstRow; j < m.firstRow + m.visibleHeight; ++j) {
    for (int i = m.firstColumn; i < m.firstColumn + m.visibleWidth; ++i) {
      int d = 0;
      if (!inDisc(i, j, &d)) continue;
      const uint8_t* p = Pixel(m.left + i, m.top + j);
      const int weight = h > 0 ? (h - d) * (Luma(p) + (p[2] - p[1]) / 3) / h : 0;
      int value = 0;
      if (weight > C) {
        value = 255;
      } else if (weight >= T && a > 0) {
        value = std::min(static_cast<int>(static_cast<double>(weight - T) / a * 255), 255);
      }
      m.At(i, j) = static_cast<uint8_t>(value);
    }
  }
  return KeepPupilBlob(brightest, centre);
}

bool CRedEyeDetector::BuildModeMask(int tolerance, int x, int y, int side, POINT* centre) {
  return whiteEye_ ? BuildWhiteEyeMask(tolerance, x, y, side, centre) : BuildMask(tolerance, x, y, side, centre);
}

// Averages the non-zero values in rings one pixel wide around the given point and cuts where the
// average drops below half of the highest so far. Averages of 250, 240, 180 and 110 cut at ring 3,
// since 110 is below 125; that ring stays and everything outside it is cleared. An empty ring
// counts as 0 and so also ends the pupil.
void CRedEyeDetector::TrimMask(int cx, int cy) {
  SKluEyeMask& m = mask_;
  // Pixels farther out than this are left out of the averages, yet they are cleared as well once a
  // cut is found.
  const int limit = std::min(m.width / 2, 999);
  std::vector<long> sums(static_cast<size_t>(limit) + 1, 0), counts(static_cast<size_t>(limit) + 1, 0);
  int largest = -1;
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) {
      const int r = static_cast<int>(Distance(x, y, cx, cy));
      if (r > limit || m.At(x, y) == 0) continue;
      sums[r] += m.At(x, y);
      ++counts[r];
      largest = std::max(largest, r);
    }
  }
  int highest = 0, cut = -1;
  for (int r = 0; r <= largest; ++r) {
    const int average = counts[r] > 0 ? static_cast<int>(sums[r] / counts[r]) : 0;
    if (average <= highest && average < highest / 2) {
      cut = r;
      break;
    }
    highest = std::max(highest, average);
  }
  if (cut < 0) return;
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) {
      if (static_cast<int>(Distance(x, y, cx, cy)) > cut) m.At(x, y) = 0;
    }
  }
}

void CRedEyeDetector::FeatherMask() {
  SKluEyeMask& m = mask_;
  const double h = m.width / 2;
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) {
      const double d = Distance(x, y, m.width / 2, m.height / 2);
      if (d >= h) {
        m.At(x, y) = 0;
      } else if (d >= h - 1) {
        const int value = m.At(x, y) != 0 ? m.At(x, y) : (x > 0 ? m.At(x - 1, y) : 0);
        m.At(x, y) = static_cast<uint8_t>((1 - (h - d)) * value);
      }
    }
  }
}

// The blur leaves the mask's size alone, and a failed one leaves its values too. mask_ is moved
// into a by-value parameter, so PlaceMask can safely assign mask_ again from it.
void CRedEyeDetector::BlurMask(double sigma, int x, int y) {
  FilterMaskValues(mask_, GaussianBlurGrey, sigma);
  PlaceMask(std::move(mask_), x, y);
}

// Compares the dark part of the pupil's surroundings with the greyed core and the wider area. With
// a core 20 by 20, pixels below the core threshold at distances 5 to 20 form the near ring, and
// those beyond 20 up to 60 the outer one.
int CRedEyeDetector::EstimateDarken() {
  SKluEyeMask& m = mask_;
  const Box core = BoundsAtLeast(m, kCore);
  const double u = core.Width(), t = core.Height();
  const double cx = core.Empty() ? 0 : (core.minX + core.maxX) / 2.0,
               cy = core.Empty() ? 0 : (core.minY + core.maxY) / 2.0;
  long histogram[256] = {};
  double outerSum = 0, coreSum = 0;
  long outerCount = 0, coreCount = 0;
  for (int y = m.firstRow; y < m.firstRow + m.visibleHeight; ++y) {
    for (int x = m.firstColumn; x < m.firstColumn + m.visibleWidth; ++x) {
      uint8_t* p = Pixel(m.left + x, m.top + y);
      const int v = m.At(x, y);
      const int Y = Luma(p);
      if (v < kCore) {
        const double D = Distance(x, y, cx, cy);
        if ((u + t) / 8 <= D && D <= (u + t) / 2) {
          const bool dim = Y < 150 && (p[2] < p[1] || p[2] < p[0]);
          ++histogram[std::clamp(static_cast<int>(dim ? Y / 1.3 : Y), 0, 255)];
        } else if ((u + t) / 2 < D && D <= 3 * (u + t) / 2) {
          outerSum += Y;
          ++outerCount;
        }
        continue;
      }
      // Greys the source itself by the mask value, at the strength ApplyCorrection uses for a
      // darkening of 50, where its k is also 137. The core's mean below is read after this change.
      const int g = Y * 137 / 255;
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((g * v + (255 - v) * p[k]) / 255);
      coreSum += Luma(p);
      ++coreCount;
    }
  }
  const double coreMean = coreCount > 0 ? coreSum / coreCount : coreSum;
  const double outer = outerCount > 0 ? outerSum / outerCount : outerSum;
  long levels = 0, total = 0;
  for (int i = 0; i < 256; ++i) {
    levels += histogram[i] * i;
    total += histogram[i];
  }
  // n is the mean level of the near ring. Averaging again over the levels up to n gives A, the
  // tone of its darker part, so bright highlights have little effect on it.
  const int n = total > 0 ? static_cast<int>(levels / total) : 0;
  long lowLevels = 0, lowTotal = 0;
  for (int i = 0; i <= n; ++i) {
    lowLevels += histogram[i] * i;
    lowTotal += histogram[i];
  }
  const double A = lowTotal > 0 ? static_cast<double>(lowLevels) / lowTotal : 0;
  // B is A squared over the product of the core's and the outer mean, held between 0.7 and 1.3,
  // which limits the result to 35 to 65. With A = 60, a core of 80 and an outer mean of 90 it
  // would be 0.5; it is raised to 0.7 and gives 65.
  const double B = A > 0 && coreMean > 0 && outer > 0 ? std::clamp(A / coreMean / (outer / A), 0.7, 1.3) : 1.0;
  return 100 - static_cast<int>(50 * B + 0.5);
}

// Scales both values with the mean side of the content: a side of 36 gives blur 6 and extent 3.
// GrowAndBlur turns those into a sigma of 2 and a growth of 0.6 pixel per side.
void CRedEyeDetector::EstimateBlurAndExtent() {
  const Box box = BoundsAtLeast(mask_, kContent);
  const int k = (box.Width() + box.Height()) / 2;
  if (k < 10) {
    blur_ = 2;
    extent_ = 0;
  } else if (k < 20) {
    blur_ = 3;
    extent_ = 1;
  } else {
    blur_ = k / 6;
    extent_ = k / 12;
  }
}

void CRedEyeDetector::GrowAndBlur(int x, int y) {
  if (extent_) GrowMask(mask_, extent_);
  if (blur_) BlurMask(blur_ == 1 ? 0.5 : blur_ / 3.0, x, y);
}

// The order matters: the blur and extent must be known before the mask is shaped, and the
// darkening is judged on the finished mask. The estimates are stored in the members, so
// GetParameters returns them afterwards.
void CRedEyeDetector::ApplyCorrection(int x, int y, int estimate) {
  if (estimate) EstimateBlurAndExtent();
  GrowAndBlur(x, y);
  if (estimate) darken_ = EstimateDarken();
  // Maps the darkening to a brightness factor out of 255: 0 keeps the full luma, 50 gives 137 and
  // 100 still leaves 20, so the pupil does not turn fully black.
  const int k = (100 - darken_) * 235 / 100 + 20;
  const SKluEyeMask& m = mask_;
  for (int j = m.firstRow; j < m.firstRow + m.visibleHeight; ++j) {
    for (int i = m.firstColumn; i < m.firstColumn + m.visibleWidth; ++i) {
      const int v = m.At(i, j);
      if (v == 0) continue;
      uint8_t* p = Pixel(m.left + i, m.top + j);
      const int g = v * (k * Luma(p) / 255);
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(((255 - v) * p[c] + g) / 255);
    }
  }
}

// Works in passes: smooth and stretch the mask, estimate the settings, grow and blur, weaken the
// centre, then recolour the source. The core's box is taken before the growing, and the centre is
// weakened after the blur so that the blur does not smooth it away.
void CRedEyeDetector::ApplyWhiteEyeCorrection(int x, int y, int estimate) {
  SKluEyeMask& m = mask_;
  FilterMaskValues(m, BoxBlurGrey, 3);
  const auto visible = [&](auto&& visit) {
    for (int j = m.firstRow; j < m.firstRow + m.visibleHeight; ++j) {
      for (int i = m.firstColumn; i < m.firstColumn + m.visibleWidth; ++i) visit(i, j);
    }
  };
  int lo = 255, hi = 0;
  double outsideSum = 0;
  long outsideCount = 0;
  visible([&](int i, int j) {
    const int v = m.At(i, j);
    if (v != 0) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    } else {
      outsideSum += Luma(Pixel(m.left + i, m.top + j));
      ++outsideCount;
    }
  });
  const int outsideMean = outsideCount > 0 ? static_cast<int>(outsideSum / outsideCount) : 0;
  // The values are stretched so that the upper third of their range is full.
  hi -= ((hi - lo) / 3) * 2;
  // A table from old to stretched values. With lo = 30 and hi = 105 after the reduction above, 60
  // becomes 16 + 95 = 111 and anything from 105 up is 255. When lo equals hi the earlier cases
  // catch every level, so the division is not reached.
  uint8_t table[256];
  for (int j = 0; j < 256; ++j) {
    table[j] = j < lo ? 0 : j >= hi ? 255 : static_cast<uint8_t>(16 + 239 * (j - lo) / (hi - lo));
  }
  int highest = 0;
  Box core;
  visible([&](int i, int j) {
    uint8_t& v = m.At(i, j);
    if (v == 0) return;
    // This must look at the value before the table replaces it, because hi is measured on the old
    // scale.
    if (v >= hi / 2) core.Add(i, j);
    v = table[v];
    highest = std::max<int>(highest, v);
  });
  const double bw = core.Empty() ? 0 : (core.maxX - core.minX + 1) / 2.0,
               bh = core.Empty() ? 0 : (core.maxY - core.minY + 1) / 2.0;
  // The half pixel puts the centre midway between inclusive bounds: columns 10 to 19 give bw = 5
  // and cx = 14.5.
  const double cx = core.Empty() ? 0 : core.minX + bw - 0.5, cy = core.Empty() ? 0 : core.minY + bh - 0.5;
  const int w = highest * 8 / 10;
  if (estimate) {
    EstimateBlurAndExtent();
    // Darker surroundings ask for a darker pupil: a mean of 20 gives 80, 110 gives 50 and 170
    // gives 30, with the ends held beyond that.
    darken_ = outsideMean < 20 ? 80 : outsideMean > 170 ? 30 : 80 - (outsideMean - 20) / 3;
  }
  GrowAndBlur(x, y);
  // The centre is shaped lighter; its pixels are marked to start from a light tone.
  const double r0 = (bw + bh) / 6 + 0.2;
  std::vector<uint8_t>& marked = marks_;
  marked.assign(m.values.size(), 0);
  for (int j = 0; j < m.height; ++j) {
    for (int i = 0; i < m.width; ++i) {
      uint8_t& v = m.At(i, j);
      const double dist = Distance(i, j, cx, cy);
      if (v == 0 || dist > r0) continue;
      // Pulls the mask down to w at the centre and leaves it unchanged at r0. With v = 255 and w =
      // 204, a pixel halfway out gets 229. The 0.2 in r0 keeps this division valid even when the
      // core is empty.
      v = static_cast<uint8_t>(std::clamp(static_cast<int>((v - w) * dist / r0 + w), 0, 255));
      marked[static_cast<size_t>(j) * m.width + i] = v != 0;
    }
  }
  SKluEyeMask blurred = m;
  FilterMaskValues(blurred, GaussianBlurGrey, 4);
  // Target tones for red and for the other two channels; at a darkening of 50 they are 62 and 40,
  // a slightly warm dark.
  const int tR = (1000 - 10 * darken_) / 8, tG = (100 - darken_) * 8 / 10;
  visible([&](int i, int j) {
    const int v = m.At(i, j), bv = blurred.At(i, j);
    uint8_t* p = Pixel(m.left + i, m.top + j);
    int B = p[0], G = p[1], R = p[2];
    if (marked[static_cast<size_t>(j) * m.width + i]) {
      // The light start tone shows through where the mask was weakened. With v = 204 and a green
      // target of 40, the centre's green ends at (204 * 40 + 51 * 200) / 255 = 72, against 40
      // under a full mask.
      B = G = R = 200;
    } else if (bv > 0 && R > G && R > B) {
      // Red pixels are first drawn towards their luma, more strongly the redder they are: a
      // blurred value of 60 and a red lead of 40 over green give W = 80 of 255. Red is aimed at
      // 11/8 of the luma, so a little warmth remains.
      const int Y = Luma(p), W = std::min(bv * (R - G) / 30, 255);
      B = (Y * W + B * (255 - W)) / 255;
      R = (W * std::min(Y * 11 / 8, 255) + R * (255 - W)) / 255;
      G = (Y * W + G * (255 - W)) / 255;
    }
    // The adjusted channels are written back only where the mask is non-zero; elsewhere the source
    // stays as it was.
    if (v == 0) return;
    p[0] = static_cast<uint8_t>((v * tG + B * (255 - v)) / 255);
    p[1] = static_cast<uint8_t>((v * tG + G * (255 - v)) / 255);
    p[2] = static_cast<uint8_t>((v * tR + R * (255 - v)) / 255);
  });
}

// The search leaves its own mask in mask_, which Correct replaces. On failure the four outputs are
// not written.
int CRedEyeDetector::Locate(int* x, int* y, int* workingSize, int* pupilSize) {
  Pupil pupil;
  if (source_ == 0 || !FindPupil(pupilSize_, tolerance_, &pupil)) return 0;
  *x = pupil.x;
  *y = pupil.y;
  *workingSize = pupil.size * (whiteEye_ ? 4 : 2);
  *pupilSize = pupil.size;
  return 1;
}

// `size` is the side of the mask to build, for which Locate's working size is meant. The same x
// and y go to the later steps because the blur places the mask anew and must hit the same spot.
int CRedEyeDetector::Correct(int x, int y, int size, int estimate) {
  POINT centre{};
  if (source_ == 0 || !BuildModeMask(tolerance_, x, y, size, &centre)) return 0;
  FeatherMask();
  if (whiteEye_) {
    ApplyWhiteEyeCorrection(x, y, estimate);
  } else {
    ApplyCorrection(x, y, estimate);
  }
  return 1;
}

// Runs in three stages: find the lowest tolerance that shows a pupil, measure that pupil to choose
// a search size, then build masks at rising tolerances and pick one where their size is stable.
// Every stage replaces mask_, so it ends up holding a trial result.
int CRedEyeDetector::EstimateParameters() {
  Pupil pupil;
  int failures = 0;
  for (int p = 0; p <= 100 && !FindPupil(50, p, &pupil); p += 10) ++failures;
  // Ten or more failures mean nothing was found up to tolerance 90. Only the pupil size is then
  // set, and the tolerance keeps its earlier value.
  if (failures > 9) {
    pupilSize_ = 50;
    return 1;
  }
  const int delta = pupil.meanR - pupil.meanG;
  // Starts somewhat above the first tolerance that worked, with more added the weaker the red is.
  // Two failures and a lead of 90 over green give 40. A start of 100 or more finds nothing below,
  // and a and q keep their defaults.
  const int start = (failures + (whiteEye_ ? 2 : delta < 80 ? 3 : delta < 100 ? 2 : 1)) * 10;
  // a becomes the side searched around the click, and q the factor from the pupil's size to the
  // side of the trial masks. A pupil mask 35 wide gives 100 and 2.5.
  int a = 50;
  double q = 2;
  POINT centre{};
  // A pale pupil is measured on the search's own mask.
  if (FindPupil(50, start, &pupil) && (whiteEye_ || BuildMask(start, pupil.x, pupil.y, 2 * pupil.size, &centre))) {
    const Box box = BoundsAtLeast(mask_, kContent);
    const int wb = box.Width(), hb = box.Height();
    if (box.Empty() || (wb < 8 && hb < 8)) {
      a = 25;
    } else if (wb < 15 && hb < 15) {
      a = 40;
    } else if (wb > 50 || hb > 50) {
      a = 200;
      q = 4;
    } else if (wb > 40 || hb > 40) {
      a = 150;
      q = 3;
    } else if (wb > 30 || hb > 30) {
      a = 100;
      q = 2.5;
    } else if (wb > 23 || hb > 23) {
      a = 75;
    }
  }
  std::vector<double> steps;
  bool found = false;
  Pupil current;
  for (int i = 0, t = 0; t <= 65; ++i, t += 5) {
    // One entry is added per tolerance step before anything can fail, so index i stands for
    // tolerance 5 * i. Steps without a usable mask keep the 0 that FindStablePlateau treats as a
    // gap.
    steps.push_back(0);
    if (!found) {
      if (!FindPupil(a, std::max(i, 2) * 5, &current)) continue;
      found = true;
    } else if (i % 4 == 0 && i < 20) {
      // The position is refreshed at steps 4, 8 and 12 with a looser test. If that search fails,
      // `current` keeps the last pupil found, as FindPupil writes it only on success.
      FindPupil(a, t + 10, &current);
    }
    const int side = static_cast<int>(current.size * (whiteEye_ ? 2 * q : q));
    if (!BuildModeMask(t, current.x, current.y, side, &centre)) continue;
    const SKluEyeMask& m = mask_;
    const Box box = BoundsAtLeast(m, kContent);
    long covered = 0;
    for (const uint8_t value : m.values) covered += value >= kContent ? 1 : 0;
    // Once the content fills more than three quarters of the mask, it has spread beyond a pupil.
    // The loop ends there and this step's entry stays 0.
    if (covered * 4 > static_cast<long>(m.values.size()) * 3) break;
    steps.back() = (box.Width() + box.Height()) / 2.0;
  }
  const int h = FindStablePlateau(steps);
  // Turns the index back into a tolerance: 8 gives 40, and anything past 10 is held at 50. Without
  // a plateau the index is 0 and so is the tolerance.
  tolerance_ = std::min(5 * h, 50);
  pupilSize_ = std::max(a, 2);
  return 1;
}
