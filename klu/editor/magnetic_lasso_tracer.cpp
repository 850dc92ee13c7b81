// SPDX-License-Identifier: GPL-3.0-or-later
// The magnetic lasso's edge follower: a band along the segment resampled into a strip, its
// edge strength measured across the band by a horizontal gradient in both senses, the edge
// followed row by row and the path smoothed by a centred moving average.
#include "klu/editor/magnetic_lasso_tracer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kba/kim_convolutions.h"

namespace {

// Rows of a bitmap-core picture lie bottom-up in memory.
BYTE* PictureRow(HIMAGE image, int y) {
  // Row 0 is the top of the picture and so the last row in memory: with a height of 10, y = 0
  // gives memory row 9. The cast comes before the product so that a large picture does not
  // overflow an int.
  return KIMGetBits(image) + static_cast<ptrdiff_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
}

// How strong a row's edge must be for the path to take it, and how strong the edge across the
// middle of the segment must be to snap to.
constexpr double kFollowThreshold = 10.0;
// Compared with the centre-weighted score, not with the bare edge strength: a strength of 80
// halfway out to the side scores 40, which is not above the threshold.
constexpr double kSnapThreshold = 40.0;

}  // namespace

// The strip is the tracer's own; the source picture stays the caller's and is not deleted.
CMagneticLassoTracer::~CMagneticLassoTracer() { ReleaseStrip(); }

// Strip and edges go together. Empty edges are what HasEdges reports, so TracePath then returns 0
// and FindEdgeNearMiddle builds anew.
void CMagneticLassoTracer::ReleaseStrip() {
  if (strip_ != 0) KIMDeleteImage(strip_);
  strip_ = 0;
  edges_.clear();
}

// The strip and edges were measured on the former picture, so they are dropped with it. The handle
// is kept, not copied: the picture must live as long as strips are built from it.
void CMagneticLassoTracer::SetSource(HIMAGE image, int originX, int originY) {
  source_ = image;
  originX_ = originX;
  originY_ = originY;
  ReleaseStrip();
}

void CMagneticLassoTracer::SetEndpoints(POINT start, POINT end) {
  startX_ = start.x;
  startY_ = start.y;
  endX_ = end.x;
  endY_ = end.y;
}

void CMagneticLassoTracer::SetOptions(int bandWidth, int smoothing, int addEndPoint) {
  bandWidth_ = bandWidth;
  smoothing_ = smoothing;
  addEndPoint_ = addEndPoint;
}

// Steps from both end points to both sides along the unit normal. With a band of 40 the reach is
// 21, so a segment from (0,0) to (100,0) gives 0..100 by -21..21. A segment of no length has a
// zero normal and yields just its point.
RECT CMagneticLassoTracer::GetBandBounds() const {
  const double dx = endX_ - startX_, dy = endY_ - startY_;
  const double e = std::hypot(dx, dy);
  const double nx = e > 0.0 ? -dy / e : 0.0, ny = e > 0.0 ? dx / e : 0.0;
  const double reach = bandWidth_ / 2 + 1;
  double minX = startX_, maxX = startX_, minY = startY_, maxY = startY_;
  const double ends[2][2] = {{static_cast<double>(startX_), static_cast<double>(startY_)},
                             {static_cast<double>(endX_), static_cast<double>(endY_)}};
  for (const auto& p : ends) {
    for (const int side : {-1, 1}) {
      const double x = p[0] + side * reach * nx, y = p[1] + side * reach * ny;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  // Rounded outwards, so that a slanting band's fractional corners stay inside the rectangle.
  return RECT{static_cast<LONG>(std::floor(minX)), static_cast<LONG>(std::floor(minY)),
              static_cast<LONG>(std::ceil(maxX)), static_cast<LONG>(std::ceil(maxY))};
}

// Bilinear mean of the four pixels around the point, in source coordinates. Neighbours outside the
// picture add nothing and the weights are not rescaled, so samples beyond the border fade to
// black.
void CMagneticLassoTracer::Sample(double x, double y, BYTE out[3]) const {
  const int width = KIMWidth(source_), height = KIMHeight(source_);
  // floor rather than a cast, which would round towards zero: x = -0.25 must give pixel -1 with a
  // fraction of 0.75.
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  double sum[3] = {0.0, 0.0, 0.0};
  for (int j = 0; j < 2; ++j) {
    const int sy = y0 + j;
    if (sy < 0 || sy >= height) continue;
    const BYTE* row = PictureRow(source_, sy);
    for (int i = 0; i < 2; ++i) {
      const int sx = x0 + i;
      if (sx < 0 || sx >= width) continue;
      const double weight = (i != 0 ? fx : 1.0 - fx) * (j != 0 ? fy : 1.0 - fy);
      for (int c = 0; c < 3; ++c) sum[c] += weight * row[sx * 3 + c];
    }
  }
  for (int c = 0; c < 3; ++c) out[c] = static_cast<BYTE>(std::min(255.0, sum[c] + 0.5));
}

// A raw build keeps the strip and leaves the edges empty; the other kind keeps the edges and gives
// the strip up. Whatever the last build left is released first, also when this one fails.
int CMagneticLassoTracer::BuildStrip(int raw) {
  ReleaseStrip();
  if (source_ == 0 || KIMbpp(source_) != 24 || bandWidth_ < 1) return 0;
  const double dx = endX_ - startX_, dy = endY_ - startY_;
  const double e = std::hypot(dx, dy);
  // Cut down to whole rows one pixel apart: a segment of 5.9 pixels gives 5 rows, the first on the
  // start point and the last short of the end point.
  length_ = static_cast<int>(e);
  if (length_ < 1) return 0;
  ux_ = dx / e;
  uy_ = dy / e;
  const double nx = -uy_, ny = ux_;
  // One column more on each side than the band, so that the 3x3 gradient has neighbours for the
  // band's outer columns. For a band of 40 there are 42 columns, and column 21 lies on the
  // segment.
  const int h0 = bandWidth_ / 2 + 1;
  const int columns = bandWidth_ + 2;
  strip_ = KIMCreateImage(columns, length_, 24);
  if (strip_ == 0) return 0;
  for (int k = 0; k < length_; ++k) {
    BYTE* row = PictureRow(strip_, k);
    // From document to source coordinates; without the origin the band would be read from the
    // wrong place.
    const double bx = startX_ - originX_ + k * ux_, by = startY_ - originY_ + k * uy_;
    for (int c = 0; c < columns; ++c) Sample(bx + (c - h0) * nx, by + (c - h0) * ny, row + c * 3);
  }
  if (raw) return 1;

  // Rising and falling edges across the band both come out positive in one of the two results.
  static const int kRising[3][3] = {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}};
  static const int kFalling[3][3] = {{1, 0, -1}, {2, 0, -2}, {1, 0, -1}};
  const HIMAGE rising = KIMCreateImage(columns, length_, 24), falling = KIMCreateImage(columns, length_, 24);
  const RECT whole{0, 0, columns - 1, length_ - 1};
  bool made = rising != 0 && falling != 0;
  if (made) {
    KimConvolve3x3(strip_, rising, whole, kRising, 0, 0, 0, 1.0f, 0, nullptr, nullptr);
    KimConvolve3x3(strip_, falling, whole, kFalling, 0, 0, 0, 1.0f, 0, nullptr, nullptr);
    edges_.assign(static_cast<size_t>(bandWidth_) * length_, 0);
    for (int k = 0; k < length_; ++k) {
      const BYTE* a = PictureRow(rising, k);
      const BYTE* b = PictureRow(falling, k);
      BYTE* out = &edges_[static_cast<size_t>(k) * bandWidth_];
      for (int i = 0; i < bandWidth_; ++i) {
        // Skips the margin column: edge column i is strip column i + 1, so the segment itself runs
        // through edge column bandWidth_ / 2.
        const int at = (i + 1) * 3;
        // The strongest of three channels and both senses, so an edge that shows in one colour
        // alone counts in full.
        out[i] = std::max({a[at], a[at + 1], a[at + 2], b[at], b[at + 1], b[at + 2]});
      }
    }
  }
  if (rising != 0) KIMDeleteImage(rising);
  if (falling != 0) KIMDeleteImage(falling);
  KIMDeleteImage(strip_);
  strip_ = 0;
  return made ? 1 : 0;
}

// The weight falls in a straight line from 1 at the middle to 0 at column 0: with a band of 40,
// column 20 counts fully and column 10 half. A range that misses the band gives a score of 0 and
// column -1.
double CMagneticLassoTracer::BestInRow(int row, int lo, int hi, int* column) const {
  const int h = bandWidth_ / 2;
  double best = 0.0;
  *column = -1;
  for (int k = std::max(lo, 0); k <= std::min(hi, bandWidth_ - 1); ++k) {
    // A band one pixel wide has no half width to divide by, so its column counts fully.
    const double weight = h > 0 ? static_cast<double>(h - std::abs(k - h)) / h : 1.0;
    const double score = weight * EdgeAt(k, row);
    if (score >= best) {
      best = score;
      *column = k;
    }
  }
  return best;
}

int CMagneticLassoTracer::TracePath() {
  points_.clear();
  if (!HasEdges()) return 0;
  points_.reserve(static_cast<size_t>(length_) + 2);
  points_.push_back(FloatPoint{static_cast<float>(startX_), static_cast<float>(startY_)});
  const int h = bandWidth_ / 2;
  const double nx = -uy_, ny = ux_;
  int accepted = 0, column = h;
  for (int j = 1; j < length_; ++j) {
    // The search widens by a column for each row since the last accepted one: after column 20 in
    // row 10, row 13 looks at columns 17 to 23. A weak row adds no point and leaves `accepted`
    // alone, so the path can bridge a gap.
    const int reach = j - accepted;
    int k = -1;
    if (BestInRow(j, column - reach, column + reach, &k) <= kFollowThreshold) continue;
    accepted = j;
    column = k;
    points_.push_back(FloatPoint{static_cast<float>(startX_ + j * ux_ + (k - h) * nx),
                                 static_cast<float>(startY_ + j * uy_ + (k - h) * ny)});
  }
  if (addEndPoint_) points_.push_back(FloatPoint{static_cast<float>(endX_), static_cast<float>(endY_)});
  return PointCount();
}

// Each inner point becomes the mean of the points up to s on each side of it, the window
// growing from the start and shrinking towards the end; the ends stay.
void CMagneticLassoTracer::SmoothPath() {
  const int count = PointCount();
  if (smoothing_ < 1 || count < 3) return;
  // The means are taken from the unsmoothed points; smoothing in place would feed finished means
  // into the next ones.
  const std::vector<FloatPoint> original = points_;
  for (int i = 1; i < count - 1; ++i) {
    // The window stays symmetric and inside the path: with a smoothing of 10, point 3 of 50
    // averages the 7 points 0 to 6.
    const int r = std::min({smoothing_, i, count - 1 - i});
    double x = 0.0, y = 0.0;
    for (int t = i - r; t <= i + r; ++t) {
      x += original[t].x;
      y += original[t].y;
    }
    points_[i] = FloatPoint{static_cast<float>(x / (2 * r + 1)), static_cast<float>(y / (2 * r + 1))};
  }
}

void CMagneticLassoTracer::GetPoints(std::vector<POINT>& out) const {
  out.clear();
  for (const FloatPoint& p : points_) {
    out.push_back(POINT{static_cast<LONG>(p.x + 0.5f), static_cast<LONG>(p.y + 0.5f)});
  }
}

// The caller's array is written only on success; when the result is 0 it keeps what it held.
int CMagneticLassoTracer::Trace(std::vector<POINT>* points) {
  if (!BuildStrip(0) || TracePath() == 0) return 0;
  SmoothPath();
  if (points != nullptr) GetPoints(*points);
  return PointCount();
}

int CMagneticLassoTracer::FindEdgeNearMiddle(POINT* out) {
  if (!HasEdges() && !BuildStrip(0)) return 0;
  double best = 0.0;
  int bestRow = -1, bestColumn = -1;
  // Up to five rows about the middle, cut to the strip: 48 to 52 for a length of 100, 0 to 2 for a
  // length of 3.
  for (int row = std::max(length_ / 2 - 2, 0); row <= std::min(length_ / 2 + 2, length_ - 1); ++row) {
    int column = -1;
    const double score = BestInRow(row, 0, bandWidth_ - 1, &column);
    if (column >= 0 && score >= best) {
      best = score;
      bestRow = row;
      bestColumn = column;
    }
  }
  if (best <= kSnapThreshold || out == nullptr) return 0;
  // The signed distance from the segment, carried back to the document along the normal (-uy_,
  // ux_) that BuildStrip used.
  const double offset = bestColumn - bandWidth_ / 2;
  out->x = static_cast<LONG>(startX_ + bestRow * ux_ - offset * uy_ + 0.5);
  out->y = static_cast<LONG>(startY_ + bestRow * uy_ + offset * ux_ + 0.5);
  return 1;
}
