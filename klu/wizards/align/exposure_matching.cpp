// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/align/exposure_matching.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kba/kim_image_ref.h"
#include "klu/wizards/panorama/pair_overlap.h"
#include "klu/wizards/panorama/plane_geometry.h"

namespace {

constexpr int kBlock = 10, kNeighbourStep = 10, kBorder = 20, kCornersPerQuadrant = 10;
constexpr float kAgreement = 3;
constexpr size_t kCandidatesKept = 20;

class GreyPlane {
 public:
  explicit GreyPlane(HIMAGE image) : width_(KIMWidth(image)), height_(KIMHeight(image)) {
    grey_.resize(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) grey_[static_cast<size_t>(y) * width_ + x] = Luma(Pixel24(image, x, y));
  }
  int At(int x, int y) const { return grey_[static_cast<size_t>(y) * width_ + x]; }
  // The n x n block with its top-left at (x, y) lies inside.
  bool Holds(int x, int y, int n) const { return x >= 0 && y >= 0 && x + n <= width_ && y + n <= height_; }

 private:
  int width_, height_;
  std::vector<int> grey_;
};

// A block cut from one plane, compared with blocks of another.
struct Block {
  std::vector<int> values;
  int n = 0;
  bool valid = false;
  double mean = 0, spread = 0;

  Block(const GreyPlane& plane, int left, int top, int size) : n(size), valid(plane.Holds(left, top, size)) {
    if (!valid) return;
    values.reserve(static_cast<size_t>(n) * n);
    long long sum = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        const int v = plane.At(left + j, top + i);
        values.push_back(v);
        sum += v, squares += static_cast<long long>(v) * v;
      }
    }
    const long long count = static_cast<long long>(n) * n;
    mean = static_cast<double>(sum) / static_cast<double>(count);
    spread = std::sqrt(static_cast<double>(squares * count - sum * sum)) / static_cast<double>(count);
  }

  // Absolute differences to the plane's block at (x, y) once both are taken to a mean of 0 and
  // the plane's block to this block's spread, so that a darker or brighter exposure of the same
  // detail scores as the detail itself; INT_MAX where the block leaves the plane or the plane's
  // block is flat (clipped), which holds nothing to match.
  int Score(const GreyPlane& plane, int x, int y) const {
    if (!valid || !plane.Holds(x, y, n)) return INT_MAX;
    long long sum = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        const long long v = plane.At(x + j, y + i);
        sum += v, squares += v * v;
      }
    }
    const long long count = static_cast<long long>(n) * n, variance = squares * count - sum * sum;
    if (variance <= 0) return INT_MAX;
    const double otherMean = static_cast<double>(sum) / static_cast<double>(count);
    const double gain = spread * static_cast<double>(count) / std::sqrt(static_cast<double>(variance));
    double score = 0;
    for (int i = 0, k = 0; i < n; ++i)
      for (int j = 0; j < n; ++j, ++k)
        score += std::fabs(values[k] - mean - gain * (plane.At(x + j, y + i) - otherMean));
    return static_cast<int>(std::lround(score));
  }
};

// A 24-bit grey copy of the picture whose levels are spread evenly over 0 to 255 (histogram
// equalisation), in which corners are looked for: an exposure that holds the scene in a few
// dozen levels, or in the part that is not white, gives the detector the contrast of the normal
// one, and the corners stay where they were.
HIMAGE EqualisedGrey(HIMAGE image) {
  const int width = KIMWidth(image), height = KIMHeight(image);
  const HIMAGE grey = KIMCreateImage(width, height, 24);
  if (!grey) return 0;
  long long counts[256] = {};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ++counts[Luma(Pixel24(image, x, y))];
  long long lowest = 0;
  for (long long c : counts) {
    if (c == 0) continue;
    lowest = c;
    break;
  }
  long long below = 0;
  const long long spread = std::max(1LL, static_cast<long long>(width) * height - lowest);
  BYTE table[256];
  for (int v = 0; v < 256; ++v) {
    below += counts[v];
    table[v] = static_cast<BYTE>(std::clamp((below - lowest) * 255 / spread, 0LL, 255LL));
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      BYTE* pixel = Pixel24(grey, x, y);
      pixel[0] = pixel[1] = pixel[2] = table[Luma(Pixel24(image, x, y))];
    }
  }
  return grey;
}

struct Candidate {
  int x, y, score;
};

// The best top-left positions of the block within the inclusive ranges, best first.
std::vector<Candidate> BestPositions(const Block& block, const GreyPlane& plane, int x0, int x1, int y0, int y1,
                                     size_t kept) {
  std::vector<Candidate> best;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const int score = block.Score(plane, x, y);
      if (score == INT_MAX || (best.size() == kept && score >= best.back().score)) continue;
      const Candidate c{x, y, score};
      best.insert(std::upper_bound(best.begin(), best.end(), c,
                                   [](const Candidate& a, const Candidate& b) { return a.score < b.score; }),
                  c);
      if (best.size() > kept) best.pop_back();
    }
  }
  return best;
}

int Round(float v) { return static_cast<int>(std::lround(v)); }

// The reference position of the current photo's corner: its block and the four neighbour blocks
// searched together, the neighbours deciding among the best positions of the block alone.
bool MatchCorner(const GreyPlane& reference, const GreyPlane& current, float x, float y, int radius,
                 MatchedPair* match) {
  const int left = Round(x) - kBlock / 2, top = Round(y) - kBlock / 2;
  const Block centre(current, left, top, kBlock);
  if (!centre.valid) return false;
  const int steps[4][2] = {{-kNeighbourStep, 0}, {0, -kNeighbourStep}, {kNeighbourStep, 0}, {0, kNeighbourStep}};
  std::vector<Block> neighbours;
  for (const auto& s : steps) neighbours.emplace_back(current, left + s[0], top + s[1], kBlock);
  const std::vector<Candidate> best =
      BestPositions(centre, reference, left - radius, left + radius, top - radius, top + radius, kCandidatesKept);
  long long chosenScore = LLONG_MAX;
  const Candidate* chosen = nullptr;
  for (const Candidate& c : best) {
    long long total = c.score, counted = 0, around = 0;
    for (int k = 0; k < 4; ++k) {
      const int s = neighbours[k].Score(reference, c.x + steps[k][0], c.y + steps[k][1]);
      if (s != INT_MAX) around += s, ++counted;
    }
    if (counted) total += around / counted;
    if (total < chosenScore) chosenScore = total, chosen = &c;
  }
  if (!chosen) return false;
  *match = {static_cast<float>(chosen->x + kBlock / 2), static_cast<float>(chosen->y + kBlock / 2), x, y};
  return true;
}

// The turn (degrees, -180..180) that carries the direction between two matches in the current
// photo onto the direction between them in the reference.
double TurnBetween(const MatchedPair& p, const MatchedPair& q) {
  double turn = GetVectorAngle(p.xA - q.xA, p.yA - q.yA) - GetVectorAngle(p.xB - q.xB, p.yB - q.yB);
  if (turn > 180)
    turn -= 360;
  else if (turn <= -180)
    turn += 360;
  return turn;
}

double Length(float dx, float dy) { return std::hypot(static_cast<double>(dx), static_cast<double>(dy)); }

std::vector<MatchedPair> Agreeing(const CPointMatcher& m, const std::vector<MatchedPair>& matches, double shiftX,
                                  double shiftY, double degrees) {
  std::vector<MatchedPair> agreeing;
  for (const MatchedPair& p : matches) {
    double x = p.xB, y = p.yB;
    RotateIntoA(&x, &y, m.widthB * 0.5, m.heightB * 0.5, shiftX, shiftY, degrees);
    if (std::fabs(p.xA - x) <= kAgreement && std::fabs(p.yA - y) <= kAgreement) agreeing.push_back(p);
  }
  return agreeing;
}

// The matches that the proposal of two of them agrees with most. A rigid move keeps the
// distance of two points, so two matches whose distances differ by more than the agreement
// propose nothing.
std::vector<MatchedPair> BestProposal(const CPointMatcher& m, const std::vector<MatchedPair>& matches) {
  std::vector<MatchedPair> best;
  for (size_t i = 0; i < matches.size(); ++i) {
    for (size_t j = i + 1; j < matches.size(); ++j) {
      const MatchedPair &p = matches[i], &q = matches[j];
      const double lengthA = Length(p.xA - q.xA, p.yA - q.yA), lengthB = Length(p.xB - q.xB, p.yB - q.yB);
      if (lengthA < 30 || std::fabs(lengthA - lengthB) > kAgreement) continue;
      const double turn = TurnBetween(p, q);
      if (std::fabs(turn) >= m.angleLimit) continue;
      double x = (p.xB + q.xB) * 0.5, y = (p.yB + q.yB) * 0.5;
      RotateIntoA(&x, &y, m.widthB * 0.5, m.heightB * 0.5, 0, 0, turn);
      std::vector<MatchedPair> agreeing = Agreeing(m, matches, (p.xA + q.xA) * 0.5 - x, (p.yA + q.yA) * 0.5 - y, turn);
      if (agreeing.size() > best.size()) best = std::move(agreeing);
    }
  }
  return best;
}

void StorePairs(CPointMatcher* m, const std::vector<MatchedPair>& pairs) {
  m->pairCount = static_cast<int>(std::min<size_t>(pairs.size(), 100));
  std::copy(pairs.begin(), pairs.begin() + m->pairCount, m->pairs);
}

}  // namespace

int FindMatches(CPointMatcher* m, int radius) {
  m->pairCount = 0;
  if (!m->imageA || !m->imageB) return 0;
  const GreyPlane reference(m->imageA), current(m->imageB);
  const int w = (m->widthB - 2 * kBorder) / 2, h = (m->heightB - 2 * kBorder) / 2;
  if (w <= 0 || h <= 0) return 0;
  const KimImageRef equalised(EqualisedGrey(m->imageB));
  if (!equalised) return 0;
  std::vector<MatchedPair> matches;
  for (int k = 0; k < 4; ++k) {
    CornerPoint corners[kCornersPerQuadrant];
    float threshold = 100;
    int found = 0;
    do {
      found = std::min(m->DetectCorners(equalised.Get(), kBorder + (k % 2) * w, kBorder + (k / 2) * h, w, h, threshold,
                                        corners, kCornersPerQuadrant),
                       kCornersPerQuadrant);
      threshold /= 10.0f;
    } while (found < 3 && static_cast<double>(threshold) > 0.001);
    for (int i = 0; i < found; ++i) {
      MatchedPair match;
      if (MatchCorner(reference, current, corners[i].x, corners[i].y, radius, &match)) matches.push_back(match);
    }
  }
  std::vector<MatchedPair> best = BestProposal(*m, matches);
  if (best.size() < 4) return 0;
  // The proposal rests on two matches: fitted to all that agree, it may gather more.
  for (int pass = 0; pass < 2; ++pass) {
    StorePairs(m, best);
    double sx = 0, sy = 0, degrees = 0;
    m->EstimateAlignment(&sx, &sy, &degrees, 0);
    std::vector<MatchedPair> agreeing = Agreeing(*m, matches, sx, sy, degrees);
    if (agreeing.size() < best.size()) break;
    best = std::move(agreeing);
  }
  StorePairs(m, best);
  return m->pairCount;
}

int RefineMatches(CPointMatcher* m, int radius, double shiftX, double shiftY, double degrees, int n,
                  const POINT* points, int count) {
  m->pairCount = 0;
  if (!m->imageA || !m->imageB || n <= 0) return 0;
  const GreyPlane reference(m->imageA), current(m->imageB);
  std::vector<MatchedPair> found;
  std::vector<std::pair<double, double>> displacements;
  for (int i = 0; i < count; ++i) {
    const Block block(current, points[i].x - n / 2, points[i].y - n / 2, n);
    double px = points[i].x, py = points[i].y;
    RotateIntoA(&px, &py, m->widthB * 0.5, m->heightB * 0.5, shiftX, shiftY, degrees);
    const int left = static_cast<int>(std::lround(px)) - n / 2, top = static_cast<int>(std::lround(py)) - n / 2;
    const std::vector<Candidate> best =
        BestPositions(block, reference, left - radius, left + radius, top - radius, top + radius, 1);
    if (best.empty()) continue;
    const float x = static_cast<float>(best[0].x + n / 2), y = static_cast<float>(best[0].y + n / 2);
    found.push_back({x, y, static_cast<float>(points[i].x), static_cast<float>(points[i].y)});
    displacements.emplace_back(x - px, y - py);
  }
  int mostAgreeing = 0;
  for (const auto& d : displacements) {
    const int agreeing = static_cast<int>(std::count_if(displacements.begin(), displacements.end(), [&](const auto& e) {
      return std::fabs(e.first - d.first) <= kAgreement && std::fabs(e.second - d.second) <= kAgreement;
    }));
    mostAgreeing = std::max(mostAgreeing, agreeing);
  }
  if (mostAgreeing < 4) return 0;
  StorePairs(m, found);
  return m->pairCount;
}
