// SPDX-License-Identifier: GPL-3.0-or-later
// OpenCV's perspective warp of a picture to a floating layer's corners laid over the photo,
// the independent expectation of an applied layer beside ImageMagick's, and the comparison of
// a saved picture with an expectation inside the layer, away from its edges.
#pragma once

#include <QImage>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace perspective_reference {

// How far the point lies inside the quadrilateral of corners in clockwise order on the screen
// (y down): the least distance to its edges' lines, negative outside.
inline double DistanceInside(const double corners[4][2], double x, double y) {
  double least = 1e9;
  for (int i = 0; i < 4; ++i) {
    const double* a = corners[i];
    const double* b = corners[(i + 1) % 4];
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    least = std::min(least, (dx * (y - a[1]) - dy * (x - a[0])) / std::hypot(dx, dy));
  }
  return least;
}

// The base with the picture warped over it by OpenCV's bicubic perspective warp that takes the
// picture's corner pixels to the corners (pixel centres at whole numbers, corners 0 to 3
// clockwise from the top left); the base stays where the warp takes nothing.
inline QImage OpenCvPerspectiveComposite(const QImage& base, const QImage& picture, const double corners[4][2]) {
  QImage out = base.convertToFormat(QImage::Format_RGB888);
  QImage source = picture.convertToFormat(QImage::Format_RGB888);
  const cv::Mat from(source.height(), source.width(), CV_8UC3, source.bits(), source.bytesPerLine());
  cv::Mat to(out.height(), out.width(), CV_8UC3, out.bits(), out.bytesPerLine());
  const float w = static_cast<float>(source.width() - 1), h = static_cast<float>(source.height() - 1);
  const cv::Point2f src[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  cv::Point2f dst[4];
  for (int i = 0; i < 4; ++i) dst[i] = cv::Point2f(static_cast<float>(corners[i][0]), static_cast<float>(corners[i][1]));
  cv::warpPerspective(from, to, cv::getPerspectiveTransform(src, dst), to.size(), cv::INTER_CUBIC,
                      cv::BORDER_TRANSPARENT);
  return out;
}

// The largest channel difference between the pictures over the pixels whose centres lie more
// than `band` inside the corners, and how many pixels that is.
struct Difference {
  int worst = 0;
  int compared = 0;
};
inline Difference DifferenceInside(const QImage& a, const QImage& b, const double corners[4][2], double band) {
  Difference difference;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
      if (DistanceInside(corners, x, y) <= band) continue;
      ++difference.compared;
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      difference.worst = std::max({difference.worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                   std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return difference;
}

}  // namespace perspective_reference
