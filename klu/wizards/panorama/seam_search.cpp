// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama/seam_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kba/kim_blur.h"
#include "kba/kim_image_ref.h"

namespace {

// The blurred difference seen as lines along the path (rows side by side, columns stacked), with
// positions across them.
class BlurredDiff {
 public:
  // Creating the blurred image may fail; that shows only when Blur is called. The difference image
  // is read again by each Blur, so it must outlive this object.
  BlurredDiff(HIMAGE diff, bool stacked)
      : diff_(diff), blurred_(KIMCreateImage(KIMWidth(diff), KIMHeight(diff), 24)), stacked_(stacked) {}

  // Blurs the original difference each time and overwrites the earlier result, so a second call
  // with a smaller radius gives a sharper picture, not a doubly blurred one. At may be used only
  // after this has succeeded.
  bool Blur(double radius) {
    return blurred_.Get() && KIMGetBits(blurred_.Get()) &&
           KimAIPxBlur(diff_, 0, blurred_.Get(), 0, radius, 0, 0, 0, 0, nullptr, nullptr) != 0;
  }

  int Length() const { return stacked_ ? KIMHeight(diff_) : KIMWidth(diff_); }
  int Lines() const { return stacked_ ? KIMWidth(diff_) : KIMHeight(diff_); }

  int At(int position, int line) const {
    const HIMAGE image = blurred_.Get();
    const int x = stacked_ ? line : position, y = stacked_ ? position : line;
    // Reads the first of the pixel's three bytes as the difference, with rows stored bottom up.
    return KIMGetBits(image)[static_cast<int64_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image) + 3 * x];
  }

 private:
  HIMAGE diff_;
  KimImageRef blurred_;
  bool stacked_;
};

struct Span {
  int position, line;
};

// The first pass: on each line, the position with the best score of darkness (the running value
// g) against the distance from the previous point, from the middle and, near the ends, from the
// end point the path is pulled to.
void FirstPass(const BlurredDiff& d, std::vector<Span>& path) {
  // e is the length of the stretch at each end, a sixth of the path, where the pull acts.
  const int n = static_cast<int>(path.size()), length = d.Length(), e = n / 6;
  for (int i = 1; i <= n - 2; ++i) {
    const int prev = path[i - 1].position;
    double pull = 0;
    int target = 0;
    // For 60 points e is 10: the pull is 2.7 at point 1, fades to 0 at point 10, stays 0 until
    // point 50 and rises to 2.4 at point 58.
    if (e > 0 && i <= e) pull = 3.0 * (e - i) / e, target = path.front().position;
    if (e > 0 && i >= 5 * e) pull = 3.0 * (i - 5 * e) / e, target = path.back().position;
    const int line = path[i].line;
    int g = 0, best = 0;
    double bestScore = 0;
    for (int x = 0; x < length; ++x) {
      // Averages the darkness 255 - difference with the value so far, so a dark run counts more
      // than a single dark pixel. A constant difference of 55 gives 100, 150, 175 and approaches
      // 200; g stays within 0 to 255.
      g = (g - d.At(x, line) + 255) / 2;
      const double score =
          g / (3.0 * std::abs(x - prev) + 2.0 * std::abs(x - length / 2) + pull * std::abs(x - target) + 25.0 * length);
      // Ties keep the lowest position, and a line where g stays 0 throughout gives position 0.
      if (score > bestScore) bestScore = score, best = x;
    }
    path[i].position = best;
  }
}

// One refinement step: within three positions of c, the least difference near the current point.
int Refine(const BlurredDiff& d, const Span& point, int c) {
  const int length = d.Length();
  int best = std::max(c - 3, 0);
  // Below any possible score, so that a fully bright window, scoring 0, still yields a choice.
  double bestScore = -1;
  for (int x = std::max(c - 3, 0); x <= std::min(c + 3, length - 1); ++x) {
    // The window is centred on the neighbour's result c, while the distance is taken from the
    // point's own position; each point thus stays within 3 of the neighbour just refined.
    const double score = (255.0 - d.At(x, point.line)) / (2.0 * std::abs(x - point.position) + 5.0 * length);
    if (score > bestScore) bestScore = score, best = x;
  }
  return best;
}

// Runs forward from just past the first tenth to the end, then backward from the last tenth to the
// start: for 50 points, 6 to 49 and then 45 to 0. Both end points are refined too, so the finished
// line need not begin and end exactly at the given points.
void RefinePasses(const BlurredDiff& d, std::vector<Span>& path) {
  const int n = static_cast<int>(path.size()), k = n / 10;
  if (k + 1 < n) {
    int c = path[k + 1].position;
    for (int j = k + 1; j < n; ++j) c = path[j].position = Refine(d, path[j], c);
  }
  // With fewer than 10 points k is 0 and n - k would lie past the end, so the last point is used.
  const int j0 = n - k <= n - 1 ? n - k : n - 1;
  int c = path[j0].position;
  for (int j = j0; j >= 0; --j) c = path[j].position = Refine(d, path[j], c);
}

void Smooth(std::vector<Span>& path, int radius) {
  std::vector<POINT> points(path.size());
  for (size_t i = 0; i < path.size(); ++i) points[i] = {path[i].position, path[i].line};
  SmoothPath(points.data(), static_cast<int>(points.size()), radius);
  for (size_t i = 0; i < path.size(); ++i) path[i] = {points[i].x, points[i].y};
}

int FindSeam(HIMAGE diff, const POINT* start, const POINT* end, POINT* out, bool stacked) {
  if (!diff || KIMbpp(diff) != 24 || !KIMGetBits(diff)) return 0;
  const Span from = stacked ? Span{start->y, start->x} : Span{start->x, start->y};
  const Span to = stacked ? Span{end->y, end->x} : Span{end->x, end->y};
  BlurredDiff d(diff, stacked);
  const int n = to.line - from.line + 1;
  // Blur comes last, so the costly step runs only once the line range is known to lie inside the
  // image.
  if (n <= 0 || from.line < 0 || to.line >= d.Lines() || !d.Blur(11)) return 0;
  std::vector<Span> path(n);
  // Position 0 is a placeholder that FirstPass replaces on each inner line; the two ends are set
  // next because it reads them as its starting point and pull targets.
  for (int i = 0; i < n; ++i) path[i] = {0, from.line + i};
  path.front() = from;
  path.back() = to;
  FirstPass(d, path);
  Smooth(path, 16);
  // The coarse path is found on the strong blur and refined on the weaker one. The caller's array
  // is written only after this last possible failure.
  if (!d.Blur(6)) return 0;
  RefinePasses(d, path);
  Smooth(path, 5);
  for (int i = 0; i < n; ++i)
    out[i] = stacked ? POINT{path[i].line, path[i].position} : POINT{path[i].position, path[i].line};
  return n;
}

}  // namespace

int FindSeamH(HIMAGE diff, const POINT* start, const POINT* end, POINT* path) {
  return FindSeam(diff, start, end, path, false);
}

int FindSeamV(HIMAGE diff, const POINT* start, const POINT* end, POINT* path) {
  return FindSeam(diff, start, end, path, true);
}

void SmoothPath(POINT* path, int count, int radius) {
  if (radius < 1 || count < 3) return;
  // Running sums of the unsmoothed points keep the cost independent of the radius.
  std::vector<int64_t> sumX(count + 1, 0), sumY(count + 1, 0);
  // Entry i holds the sum of the first i points, so points j - r to j + r sum to entry j + r + 1
  // minus entry j - r. With the sums complete, the loop below can overwrite path in place.
  for (int i = 0; i < count; ++i) sumX[i + 1] = sumX[i] + path[i].x, sumY[i + 1] = sumY[i] + path[i].y;
  for (int j = 1; j <= count - 2; ++j) {
    const int r = std::min({radius, j, count - 1 - j});
    const float points = static_cast<float>(2 * r + 1);
    path[j].x = std::lround(static_cast<float>(sumX[j + r + 1] - sumX[j - r]) / points);
    path[j].y = std::lround(static_cast<float>(sumY[j + r + 1] - sumY[j - r]) / points);
  }
}
