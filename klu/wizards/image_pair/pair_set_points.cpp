// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/image_pair/pair_set_points.h"

#include <cmath>
#include <utility>

namespace {

float Rounded(float value) { return static_cast<float>(std::lround(value)); }

// What of a view changes place with the other view's: not its window, owner, drag or fit mode.
void ExchangeShown(CSetPointsImage& a, CSetPointsImage& b) {
  std::swap(a.preview, b.preview);
  std::swap(a.work, b.work);
  std::swap(a.imageWidth, b.imageWidth);
  std::swap(a.imageHeight, b.imageHeight);
  std::swap(a.zoom, b.zoom);
  std::swap(a.windowWidth, b.windowWidth);
  std::swap(a.windowHeight, b.windowHeight);
  std::swap(a.viewWidth, b.viewWidth);
  std::swap(a.viewHeight, b.viewHeight);
  std::swap(a.margin, b.margin);
  std::swap(a.scrollX, b.scrollX);
  std::swap(a.scrollY, b.scrollY);
  // The points travel with their picture, since they are positions on it; exchanging one without
  // the other would put marks on the wrong photo.
  std::swap(a.pointCount, b.pointCount);
  std::swap(a.points, b.points);
  std::swap(a.selected, b.selected);
}

void Redraw(CSetPointsImage& view) {
  // The scroll bars are set from the exchanged sizes and zoom, so this must come after the
  // exchange.
  view.UpdateScrollBars();
  if (view.m_hWnd) ::InvalidateRect(view.m_hWnd, nullptr, TRUE);
}

}  // namespace

CRQDSetPoints::CRQDSetPoints() { left.wholeWithin = right.wholeWithin = 0.05f; }

void CRQDSetPoints::OnPointAdded(int x, int y) {
  const float w1 = static_cast<float>(pairData->first.previewWidth),
              h1 = static_cast<float>(pairData->first.previewHeight);
  const float w2 = static_cast<float>(pairData->second.previewWidth),
              h2 = static_cast<float>(pairData->second.previewHeight);
  // The view that was clicked already holds the new point, so the one with fewer points lacks the
  // partner. A click at x 60 in a preview 400 wide lands at 45 in one 300 wide.
  if (right.pointCount < left.pointCount) {
    right.AddPoint(Rounded(x * w2 / w1), Rounded(y * h2 / h1));
  } else {
    left.AddPoint(Rounded(x * w1 / w2), Rounded(y * h1 / h2));
  }
  // Both views now hold equally many points, so the last index names the same pair in each.
  left.SelectPoint(left.pointCount - 1);
  right.SelectPoint(right.pointCount - 1);
}

// Exchanges the views only; the record's slots are not touched and have to be swapped by the
// caller.
void CRQDSetPoints::SwapImages() {
  ExchangeShown(left, right);
  Redraw(left);
  Redraw(right);
}

bool CRQDSetPoints::StorePairPoints() {
  const int n = left.pointCount;
  // One pair fixes only an offset; a turn and a scale need a second one.
  if (n < 2) return false;
  PairPoint first[kMaxPairPoints], second[kMaxPairPoints];
  // Index i must mean the same detail in both views, which holds as long as points are added and
  // deleted in pairs.
  for (int i = 0; i < n && i < kMaxPairPoints; ++i) {
    first[i] = PairPoint{static_cast<int32_t>(std::lround(left.points[i][0])),
                         static_cast<int32_t>(std::lround(left.points[i][1]))};
    second[i] = PairPoint{static_cast<int32_t>(std::lround(right.points[i][0])),
                          static_cast<int32_t>(std::lround(right.points[i][1]))};
  }
  pairData->first.SetPoints(first, n);
  pairData->second.SetPoints(second, n);
  return true;
}
