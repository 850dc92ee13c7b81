// SPDX-License-Identifier: GPL-3.0-or-later
// The point matcher's set-up, pair list, patch cutting and patch search.
#include "klu/wizards/panorama/point_matcher.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "klu/wizards/panorama/pair_overlap.h"
#include "platform/win/mul_div.h"

namespace {

// A float coordinate to a pixel: half away from zero, then truncated.
int RoundCoordinate(float v) { return static_cast<int>(v > 0 ? v + 0.5f : v - 0.5f); }

bool Usable(HIMAGE image) { return image && KIMbpp(image) == 24 && KIMGetBits(image); }

// The grey values of an n x n window with top-left (left, top) into rows `stride` bytes apart;
// 255s unless the window and one more column and row lie inside the photo.
void Grab(HIMAGE image, int left, int top, int n, BYTE* out, int stride) {
  const bool valid = Usable(image) && left >= 0 && top >= 0 && left + n < KIMWidth(image) && top + n < KIMHeight(image);
  for (int i = 0; i < n; ++i) {
    BYTE* row = out + static_cast<ptrdiff_t>(i) * stride;
    if (!valid) {
      std::memset(row, 255, n);
      continue;
    }
    for (int j = 0; j < n; ++j) row[j] = static_cast<BYTE>(Luma(Pixel24(image, left + j, top + i)));
  }
}

// The grey plane of a photo, row-major from the top.
class GreyPlane {
 public:
  explicit GreyPlane(HIMAGE image) : width_(KIMWidth(image)), height_(KIMHeight(image)) {
    grey_.resize(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) grey_[Index(x, y)] = static_cast<BYTE>(Luma(Pixel24(image, x, y)));
  }
  int At(int x, int y) const { return grey_[Index(x, y)]; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
  int width_, height_;
  std::vector<BYTE> grey_;
};

struct Candidate {
  int x, y, score, offset;
};

struct SearchPlan {
  const BYTE* patch;  // the reference, n x n in rows `stride` bytes apart
  int n, stride;
  int low, highMargin;            // x0, y0 at least low; x1 at most width - highMargin, y1 likewise
  const BYTE (*neighbours)[100];  // left, above, right, below; null without neighbours
};

// |reference - (candidate + offset)| summed over an n x n window of the plane at (x, y).
int Difference(const GreyPlane& grey, int x, int y, const BYTE* patch, int n, int stride, int offset) {
  int sum = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) sum += std::abs(patch[i * stride + j] - (grey.At(x + j, y + i) + offset));
  return sum;
}

// The score and brightness offset of one position: when at least 30 % of the differences
// (reference - candidate) fall into one run of 25 values within -50..49, the offset is the run's
// start + 13 and the differences are taken after adding it.
Candidate Score(const GreyPlane& grey, int x, int y, const SearchPlan& plan) {
  int histogram[100] = {};
  int plain = 0;
  for (int i = 0; i < plan.n; ++i) {
    for (int j = 0; j < plan.n; ++j) {
      const int d = plan.patch[i * plan.stride + j] - grey.At(x + j, y + i);
      plain += std::abs(d);
      if (d >= -50 && d <= 49) ++histogram[d + 50];
    }
  }
  int run = 0;
  for (int k = 0; k < 25; ++k) run += histogram[k];
  int bestRun = run, bestStart = -50;
  for (int s = -49; s <= 24; ++s) {
    run += histogram[s + 50 + 24] - histogram[s + 50 - 1];
    if (run > bestRun) bestRun = run, bestStart = s;
  }
  if (bestRun < MulDiv(plan.n * plan.n, 30, 100)) return {x, y, plain, 0};
  const int offset = bestStart + 13;
  return {x, y, Difference(grey, x, y, plan.patch, plan.n, plan.stride, offset), offset};
}

// Keeps at most 20 candidates ordered from the highest score down; a candidate is taken only
// when it beats the highest.
void Keep(std::vector<Candidate>& kept, const Candidate& c) {
  if (!kept.empty() && c.score >= kept.front().score) return;
  auto place = kept.begin();
  while (place != kept.end() && place->score >= c.score) ++place;
  kept.insert(place, c);
  if (kept.size() > 20) kept.erase(kept.begin());
}

int Search(HIMAGE image, int x0, int x1, int y0, int y1, const SearchPlan& plan, MatchResult* result) {
  if (!Usable(image)) return 0;
  const int width = KIMWidth(image), height = KIMHeight(image);
  if (x0 == -1) x0 = width / 2;
  if (x1 == -1) x1 = width;
  if (y0 == -1) y0 = 0;
  if (y1 == -1) y1 = height;
  x0 = std::max(x0, plan.low), y0 = std::max(y0, plan.low);
  x1 = std::min(x1, width - plan.highMargin), y1 = std::min(y1, height - plan.highMargin);
  if (x0 > x1 || y0 > y1) return 0;
  const GreyPlane grey(image);
  std::vector<Candidate> kept;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) Keep(kept, Score(grey, x, y, plan));
  const Candidate* chosen = nullptr;
  int best = 32767;
  for (const Candidate& c : kept) {
    int term = 0;
    if (plan.neighbours) {
      const int steps[4][2] = {{-10, 0}, {0, -10}, {10, 0}, {0, 10}};
      for (int k = 0; k < 4; ++k)
        term += Difference(grey, c.x + steps[k][0], c.y + steps[k][1], plan.neighbours[k], 10, 10, c.offset);
      term /= 4;
    }
    if (c.score + term < best) best = c.score + term, chosen = &c;
  }
  if (!chosen) return 0;
  *result = {chosen->x + plan.n * 0.5f, chosen->y + plan.n * 0.5f, best, chosen->offset};
  return 1;
}

}  // namespace

void CPointMatcher::Init() {
  overlapPercent = 50;
  tolerancePercent = 20;
  angleLimit = 90.0;
  imageA = imageB = workA = workB = 0;
}

void CPointMatcher::SetImages(HIMAGE a, HIMAGE b, int clearPairs) {
  imageA = a, imageB = b;
  widthA = KIMWidth(a), heightA = KIMHeight(a), widthB = KIMWidth(b), heightB = KIMHeight(b);
  if (clearPairs) pairCount = 0;
}

void CPointMatcher::SetWorkImages(HIMAGE a, HIMAGE b) { workA = a, workB = b; }

void CPointMatcher::SetProjectedImages(HIMAGE a, HIMAGE b) { projectedA = a, projectedB = b; }

void CPointMatcher::SetParameters(int overlap, int tolerance, int focal, double angle) {
  overlapPercent = overlap, tolerancePercent = tolerance, focal35 = focal, angleLimit = angle;
}

void CPointMatcher::SetPointPairs(const float* pointsA, const float* pointsB, int count) {
  pairCount = std::clamp(count, 0, 100);
  for (int i = 0; i < pairCount; ++i)
    pairs[i] = {pointsA[2 * i], pointsA[2 * i + 1], pointsB[2 * i], pointsB[2 * i + 1]};
}

int CPointMatcher::GetPointPairs(float* pointsA, float* pointsB, int n) const {
  const int count = std::max(std::min(n, pairCount), 0);
  for (int i = 0; i < count; ++i) {
    if (pointsA) pointsA[2 * i] = pairs[i].xA, pointsA[2 * i + 1] = pairs[i].yA;
    if (pointsB) pointsB[2 * i] = pairs[i].xB, pointsB[2 * i + 1] = pairs[i].yB;
  }
  return count;
}

void CPointMatcher::GrabPatch10(HIMAGE image, float x, float y, BYTE* patch) const {
  Grab(image, RoundCoordinate(x) - 5, RoundCoordinate(y) - 5, 10, patch, 10);
}

void CPointMatcher::GrabPatch8(HIMAGE image, float x, float y, BYTE* patch) const {
  Grab(image, RoundCoordinate(x) - 4, RoundCoordinate(y) - 4, 8, patch, 8);
}

void CPointMatcher::GrabPatchN(HIMAGE image, float x, float y, BYTE* buffer, int n) const {
  n = std::clamp(n, 0, 50);
  Grab(image, RoundCoordinate(x) - n / 2, RoundCoordinate(y) - n / 2, n, buffer, 50);
}

int CPointMatcher::FindPatch10(HIMAGE image, int x0, int x1, int y0, int y1, MatchResult* result,
                               int useNeighbours) const {
  const int m = useNeighbours ? 11 : 1;
  const SearchPlan plan{patches[0], 10, 10, m, m + 11, useNeighbours ? patches + 1 : nullptr};
  return Search(image, x0, x1, y0, y1, plan, result);
}

int CPointMatcher::FindPatchN(HIMAGE image, int x0, int x1, int y0, int y1, const BYTE* buffer, int n,
                              MatchResult* result) const {
  if (n <= 0 || n > 50) return 0;
  return Search(image, x0, x1, y0, y1, {buffer, n, 50, 1, n + 2, nullptr}, result);
}

int CPointMatcher::FindPatch8(HIMAGE image, int x0, int x1, int y0, int y1, MatchResult* result) const {
  return Search(image, x0, x1, y0, y1, {patch8, 8, 8, 1, 10, nullptr}, result);
}
