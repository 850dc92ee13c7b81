// SPDX-License-Identifier: GPL-3.0-or-later
// Refinement of the pairs of two projected, placed neighbours: the projections predict where
// each corner of B lies in A, a small search confirms it, and the matches that agree with the
// majority are taken band by band along the overlap.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "klu/wizards/panorama/cylindrical_projection.h"
#include "klu/wizards/panorama/overlap_analysis.h"
#include "klu/wizards/panorama/point_matcher.h"

namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }

// Counts over a range of integer values.
class Histogram {
 public:
  Histogram(int lowest, int highest) : lowest_(lowest), counts_(static_cast<size_t>(highest - lowest + 1)) {}
  void Count(int value) { ++counts_[static_cast<size_t>(value - lowest_)]; }
  // The lowest value of the fullest window over the widths, from the lowest value up; a window
  // replaces the best only with a strictly greater count, carried from one width to the next.
  int FullestWindow(int narrowest, int widest) const {
    int best = -1, start = lowest_;
    for (int width = narrowest; width <= widest; ++width) {
      for (size_t lo = 0; lo + width <= counts_.size(); ++lo) {
        int count = 0;
        for (int k = 0; k < width; ++k) count += counts_[lo + k];
        if (count > best) best = count, start = lowest_ + static_cast<int>(lo);
      }
    }
    return start;
  }

 private:
  int lowest_;
  std::vector<int> counts_;
};

struct ProjectedMatch {
  MatchedPair pair;
  int dx, dy, offset;
  bool removed, taken;
};

// The overlap in B, written across the seam (a: x side by side, y stacked) and along it (b).
struct OverlapBands {
  int startA, extentA;  // the middle strip across the seam
  int startB, band;     // the first band's start along the seam and the bands' length
};

OverlapBands BandsOf(int sizeA_a, int sizeB_a, int sizeA_b, int sizeB_b, double offset_a, double offset_b) {
  const int overlap = sizeA_a - Round(offset_a);
  const int u = std::min(overlap, sizeB_a / 2);
  const int startB = offset_b > 0 ? 0 : -Round(offset_b);
  const int end = sizeB_b + offset_b > sizeA_b ? sizeA_b - Round(offset_b) : sizeB_b;
  return {overlap / 2 - u / 2, u, startB, (end - startB + 1 - 20) / 4};
}

// Takes matches band by band in rounds, at most 12, stopping when the bands grow unevenly.
int TakeEvenly(std::vector<ProjectedMatch>& matches, const OverlapBands& bands, bool stacked, MatchedPair* out) {
  int counts[4] = {}, taken = 0;
  for (;;) {
    const int before = taken;
    for (int k = 0; k < 4 && taken < 12; ++k) {
      if (std::none_of(matches.begin(), matches.end(),
                       [](const ProjectedMatch& m) { return !m.removed && !m.taken; }))
        return taken;
      const int lo = bands.startB + 10 + k * bands.band, hi = lo + bands.band;
      for (ProjectedMatch& m : matches) {
        const float b = stacked ? m.pair.xB : m.pair.yB;
        if (m.removed || m.taken || b < lo || b >= hi) continue;
        m.taken = true;
        out[taken++] = m.pair;
        ++counts[k];
        break;
      }
    }
    if (taken >= 12 || taken == before) return taken;
    const int lean = std::abs(counts[0] + counts[1] - counts[2] - counts[3]);
    const int spread = *std::max_element(counts, counts + 4) - *std::min_element(counts, counts + 4);
    if ((lean > 2 && taken >= 6) || (lean > 3 && taken >= 4) || (spread >= 2 && taken >= 6)) return taken;
  }
}

}  // namespace

int CPointMatcher::MatchProjectedOverlap(double offsetX, double offsetY, int placementX, int placementY,
                                         double shiftA, double angleB, double angleA, double shiftB, HIMAGE diff,
                                         int stacked) {
  pairCount = 0;
  const OverlapBands bands = stacked ? BandsOf(heightA, heightB, widthA, widthB, offsetY, offsetX)
                                     : BandsOf(widthA, widthB, heightA, heightB, offsetX, offsetY);
  int mean = 0, max = 0;
  GetDiffImageStats(diff, &mean, &max);  // with no covered pixel no corner is clear, so nothing matches
  std::vector<CornerPoint> corners;
  for (int k = 0; k < 4; ++k) {
    const int a0 = bands.startA + 10, aSize = bands.extentA - 20;
    const int b0 = bands.startB + 10 + k * bands.band, bSize = bands.band - 1;
    const int x0 = stacked ? b0 : a0, y0 = stacked ? a0 : b0, w = stacked ? bSize : aSize, h = stacked ? aSize : bSize;
    if (w <= 0 || h <= 0) continue;
    CornerPoint found[6];
    float threshold = 100;
    int count = 0;
    do {
      count = std::min(DetectCorners(imageB, x0, y0, w, h, threshold, found, 6), 6);
      threshold /= 10.0f;
    } while (count < 4 && static_cast<double>(threshold) > 0.01);
    corners.insert(corners.end(), found, found + count);
  }
  if (corners.empty()) return 0;
  Histogram horizontal(-500, 499), vertical(-500, 499), brightness(-255, 255);
  std::vector<ProjectedMatch> matches;
  const int reachX = stacked ? 4 : 6, reachY = stacked ? 6 : 4;
  for (const CornerPoint& c : corners) {
    const ProjectedPoint g = ProjectPoint(widthB, heightB, c.x, c.y, focal35, shiftB, angleB);
    if (!IsPatchClear(diff, Round(g.x), Round(g.y), 10, 2, mean, max)) continue;
    GrabPatch10(imageB, c.x, c.y, patches[0]);
    const ProjectedPoint p = UnprojectGridPoint(widthA, heightA, {g.x + placementX, g.y + placementY}, focal35,
                                                shiftA, angleA);
    MatchResult r{};
    if (!FindPatch10(imageA, Round(p.x) - reachX - 5, Round(p.x) + reachX - 5, Round(p.y) - reachY - 5,
                     Round(p.y) + reachY - 5, &r, 0))
      continue;
    const int dx = Round(r.x - p.x), dy = Round(r.y - p.y);
    if (std::abs(r.offset) > 255 || dx < -500 || dx > 499 || dy < -500 || dy > 499) continue;
    horizontal.Count(dx), vertical.Count(dy), brightness.Count(r.offset);
    matches.push_back({{r.x, r.y, c.x, c.y}, dx, dy, r.offset, false, false});
  }
  if (matches.empty()) return 0;
  const int sx = horizontal.FullestWindow(2, 5), sy = vertical.FullestWindow(1, 3);
  const int so = brightness.FullestWindow(5, 10);
  for (ProjectedMatch& m : matches)
    m.removed = m.dx < sx - 1 || m.dx > sx + 6 || m.dy < sy - 1 || m.dy > sy + 4 || m.offset < so - 5 ||
                m.offset > so + 15;
  pairCount = TakeEvenly(matches, bands, stacked != 0, pairs);
  return pairCount;
}
