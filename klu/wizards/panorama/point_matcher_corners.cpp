// SPDX-License-Identifier: GPL-3.0-or-later
// The point matcher's corner detectors: a Harris-type response from integer gradients summed
// over a 5 x 5 window with shift weights, then either the strongest separated corners or
// corners spread over the region.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "klu/wizards/panorama/pair_overlap.h"
#include "klu/wizards/panorama/point_matcher.h"

namespace {

// Turns brightness changes in a clamped region of a photo into a corner strength per pixel, then
// picks corners from that plane in one of two ways. Both detectors check the image, clamp the
// region and build a fresh response plane for each call, so nothing carries over between calls.
// One keeps a list sorted by strength with a minimum spacing; the other takes the best pixel of
// each cell and repeatedly adds the one that best combines strength with distance from those
// already chosen.
struct Region {
  int x0, y0, w, h;
};

Region ClampRegion(HIMAGE image, int x0, int y0, int w, int h) {
  const int width = KIMWidth(image), height = KIMHeight(image);
  // A negative origin moves to 0 without shortening the size: x0 = -5 with w = 20 covers columns 0
  // to 19. An origin beyond the photo leaves a size of 0 or less, and the detectors' loops then do
  // nothing.
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  if (w == -1) w = width;
  if (h == -1) h = height;
  if (x0 + w >= width) w = width - x0;
  if (y0 + h >= height) h = height - y0;
  return {x0, y0, w, h};
}

// One float response per photo pixel, 0 outside x0 + 3 .. x0 + w - 4 (and so for y).
class CornerResponse {
 public:
  CornerResponse(HIMAGE image, const Region& r) : width_(KIMWidth(image)), height_(KIMHeight(image)) {
    const size_t pixels = static_cast<size_t>(width_) * height_;
    response_.assign(pixels, 0.0f);
    std::vector<uint16_t> xx(pixels, 0), yy(pixels, 0), xy(pixels, 0);
    const auto grey = [&](int x, int y) { return Luma(Pixel24(image, x, y)); };
    // The gradient reads one pixel to each side, so it starts one pixel inside the region; the 5 x
    // 5 sum needs two more, hence the margin of 3 below.
    for (int y = r.y0 + 1; y <= r.y0 + r.h - 2; ++y) {
      for (int x = r.x0 + 1; x <= r.x0 + r.w - 2; ++x) {
        const int gx = grey(x - 1, y) - grey(x + 1, y), gy = grey(x, y - 1) - grey(x, y + 1);
        // Grey differences reach at most 255, and 255 * 255 = 65025 still fits 16 bits.
        xx[Index(x, y)] = static_cast<uint16_t>(gx * gx);
        yy[Index(x, y)] = static_cast<uint16_t>(gy * gy);
        xy[Index(x, y)] = static_cast<uint16_t>(std::abs(gx) * std::abs(gy));
      }
    }
    for (int y = r.y0 + 3; y <= r.y0 + r.h - 4; ++y) {
      for (int x = r.x0 + 3; x <= r.x0 + r.w - 4; ++x) {
        uint32_t sums[3] = {0, 0, 0};
        for (int dy = -2; dy <= 2; ++dy) {
          for (int dx = -2; dx <= 2; ++dx) {
            const int shift = std::max(std::abs(dx), std::abs(dy));  // 0 centre, 1 inner ring, 2 outer
            const size_t i = Index(x + dx, y + dy);
            sums[0] += static_cast<uint16_t>(xx[i] >> shift);
            sums[1] += static_cast<uint16_t>(yy[i] >> shift);
            sums[2] += static_cast<uint16_t>(xy[i] >> shift);
          }
        }
        // The integer division drops weak texture: a uniform gx of 4 sums to 16 + 8 * 8 + 16 * 4 =
        // 144, which becomes 0.
        const int64_t a = sums[0] / 200, b = sums[1] / 200, c = sums[2] / 200;
        // Strength in both directions is needed: a = b = 100, c = 0 gives 10000 - 1600 = 8400,
        // while a straight edge with a = 100, b = c = 0 gives -400 and is stored as 0.
        const float value = static_cast<float>(a * b - c * c) - 0.04f * static_cast<float>((a + b) * (a + b));
        response_[Index(x, y)] = value > 0 ? value : 0.0f;
      }
    }
  }

  float At(int x, int y) const { return response_[Index(x, y)]; }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
  int width_, height_;
  std::vector<float> response_;
};

bool Usable(HIMAGE image) { return image && KIMbpp(image) == 24 && KIMGetBits(image); }

// The strongest response of the 5 x 5 window around (x, y), the first in row order on ties.
CornerPoint WindowMaximum(const CornerResponse& response, int x, int y) {
  CornerPoint best{static_cast<float>(x - 2), static_cast<float>(y - 2), response.At(x - 2, y - 2)};
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const float v = response.At(x + dx, y + dy);
      if (v > best.response) best = {static_cast<float>(x + dx), static_cast<float>(y + dy), v};
    }
  }
  return best;
}

// Behind the last entry whose response is at most the corner's (the list runs weakest first).
void InsertByResponse(std::vector<CornerPoint>& list, const CornerPoint& corner) {
  auto place = list.end();
  while (place != list.begin() && (place - 1)->response > corner.response) --place;
  list.insert(place, corner);
}

}  // namespace

int CPointMatcher::DetectCorners(HIMAGE image, int x0, int y0, int w, int h, float threshold, CornerPoint* corners,
                                 int n) const {
  if (!Usable(image)) return 0;
  const Region r = ClampRegion(image, x0, y0, w, h);
  const CornerResponse response(image, r);
  std::vector<CornerPoint> kept;  // weakest first
  for (int y = r.y0 + 3; y <= r.y0 + r.h - 4; ++y) {
    for (int x = r.x0 + 3; x <= r.x0 + r.w - 4; ++x) {
      if (!(response.At(x, y) > threshold)) continue;
      // Neighbouring pixels often lead to the same peak; the proximity test below absorbs the
      // repeats.
      const CornerPoint peak = WindowMaximum(response, x, y);
      const auto near = std::find_if(kept.begin(), kept.end(), [&](const CornerPoint& c) {
        return std::abs(c.x - peak.x) <= 15 && std::abs(c.y - peak.y) <= 15;
      });
      if (near != kept.end()) {
        if (near->response >= peak.response) continue;
        // The entry takes the higher response but keeps its position, so its spacing to the other
        // entries still holds. It is copied before the erase invalidates the iterator and
        // reinserted to keep the list sorted.
        CornerPoint raised = *near;
        raised.response = peak.response;
        kept.erase(near);
        InsertByResponse(kept, raised);
        continue;
      }
      if (kept.size() == 200) {
        if (peak.response < kept.front().response) continue;
        kept.erase(kept.begin());
      }
      InsertByResponse(kept, peak);
    }
  }
  const int written = std::min(static_cast<int>(kept.size()), std::max(n, 0));
  for (int i = 0; i < written; ++i) corners[i] = kept[kept.size() - 1 - i];
  // This count can exceed n, so a caller must cap it before reading the array.
  return static_cast<int>(kept.size());
}

int CPointMatcher::DetectSpreadCorners(HIMAGE image, int x0, int y0, int w, int h, CornerPoint* corners, int n) const {
  if (!Usable(image) || n <= 0) return 0;
  const Region r = ClampRegion(image, x0, y0, w, h);
  const CornerResponse response(image, r);
  // A remainder of 1 or 2 pixels gets no cell of its own: a width of 18 gives 2 columns, 19 gives
  // 3.
  const int columns = r.w / 8 + (r.w % 8 > 2), rows = r.h / 8 + (r.h % 8 > 2);
  std::vector<CornerPoint> candidates;
  int strongest = -1;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // The small starting response keeps flat cells from yielding a candidate.
      CornerPoint best{0, 0, 0.001f};
      bool found = false;
      for (int y = r.y0 + 8 * row; y < std::min(r.y0 + 8 * row + 8, r.y0 + r.h); ++y) {
        for (int x = r.x0 + 8 * column; x < std::min(r.x0 + 8 * column + 8, r.x0 + r.w); ++x) {
          if (response.At(x, y) > best.response) {
            best = {static_cast<float>(x), static_cast<float>(y), response.At(x, y)}, found = true;
          }
        }
      }
      if (!found) continue;
      candidates.push_back(best);
      if (strongest < 0 || best.response > candidates[strongest].response)
        strongest = static_cast<int>(candidates.size()) - 1;
    }
  }
  if (strongest < 0) return 0;
  int written = 0;
  corners[written++] = candidates[strongest];
  while (written < n) {
    const CornerPoint* chosen = nullptr;
    float bestScore = 0;
    for (const CornerPoint& c : candidates) {
      int distance = 10000;
      for (int i = 0; i < written; ++i) {
        const int d = std::abs(static_cast<int>(c.x) - static_cast<int>(corners[i].x)) +
                      std::abs(static_cast<int>(c.y) - static_cast<int>(corners[i].y));
        distance = std::min(distance, d);
      }
      // This also rules out corners already chosen, whose distance is 0.
      if (distance <= 10) continue;
      // Distance to the nearest chosen corner weighs against strength: response 500 at distance 40
      // scores 20000 and beats response 1000 at distance 15.
      const float score = static_cast<float>(distance) * c.response;
      if (score > bestScore) bestScore = score, chosen = &c;
    }
    if (!chosen) break;
    corners[written++] = *chosen;
  }
  return written;
}
