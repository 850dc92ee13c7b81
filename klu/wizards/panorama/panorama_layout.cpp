// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama/panorama_layout.h"

#include <array>
#include <cmath>
#include <vector>

#include "klu/wizards/panorama/cylindrical_projection.h"
#include "klu/wizards/panorama/plane_geometry.h"
#include "klu/wizards/panorama/rounding.h"

namespace {

using panorama_rounding::RoundHalfAway;

constexpr int kSolveRounds = 5;
constexpr double kMinPointDistance = 30;
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

int Width(const sPanoramaImage& image) { return image.previewWidth; }
int Height(const sPanoramaImage& image) { return image.previewHeight; }

// A point of the photo on its cylinder, y upwards.
ProjectedPoint OnCylinder(const sPanoramaImage& image, int focal35, float x, float y, double shift, double roll) {
  return CylProjectPointFocal35(Width(image), Height(image), x, y, focal35, shift, roll / kDegrees);
}

// Where the photo's centre lies on its own cylinder.
ProjectedPoint CentreOnCylinder(const sPanoramaImage& image, int focal35, double shift, double roll) {
  return OnCylinder(image, focal35, Width(image) * 0.5f, Height(image) * 0.5f, shift, roll);
}

// The pose of the photo whose shift and roll are being solved.
struct Pose {
  double shift, roll;
};

// The matched pairs of neighbours left (i - 1) and right (i) on their cylinders.
std::vector<std::array<float, 4>> CylinderPairs(const CPanoramaData& project, int i, Pose left, Pose right) {
  const sPanoramaImage& a = project.images[i - 1];
  const sPanoramaImage& b = project.images[i];
  std::vector<std::array<float, 4>> pairs;
  for (int k = 0; k < a.nextPointCount; ++k) {
    const ProjectedPoint p = OnCylinder(a, project.focal35, a.nextPoints[k][0], a.nextPoints[k][1], left.shift, left.roll);
    const ProjectedPoint q = OnCylinder(b, project.focal35, b.prevPoints[k][0], b.prevPoints[k][1], right.shift,
                                        right.roll);
    pairs.push_back({p.x, p.y, q.x, q.y});
  }
  return pairs;
}

// Solves the pose of one neighbour of the pair (i - 1, i) against the other's known pose: the
// unknown photo's points are measured against the known photo's points carried into it, and its
// roll and shift corrected, five rounds. Stores photo i's stepY, centerStepX and centerStepY and
// the solved photo's roll.
void SolveNeighbour(CPanoramaData* project, int i, bool solveRight, double rollGuess) {
  sPanoramaImage& a = project->images[i - 1];
  sPanoramaImage& b = project->images[i];
  sPanoramaImage& known = solveRight ? a : b;
  sPanoramaImage& unknown = solveRight ? b : a;
  const int count = a.nextPointCount;
  if (count == 0) {
    unknown.roll = rollGuess;
    b.stepY = 0, b.centerStepX = b.stepX, b.centerStepY = 0;
    return;
  }
  // stepY(i) is shift(i - 1) - shift(i) whichever photo is solved.
  double shiftDifference = b.stepY;
  Pose solved{known.shift + (solveRight ? -shiftDifference : shiftDifference), rollGuess};
  const Pose fixed{known.shift, known.roll};
  const float (*knownPoints)[2] = solveRight ? a.nextPoints : b.prevPoints;
  const float (*ownPoints)[2] = solveRight ? b.prevPoints : a.nextPoints;
  for (int round = 0; round < kSolveRounds; ++round) {
    std::vector<std::array<float, 4>> pairs(count);
    const ProjectedPoint centre = CentreOnCylinder(unknown, project->focal35, solved.shift, solved.roll);
    for (int k = 0; k < count; ++k) {
      const ProjectedPoint p = OnCylinder(known, project->focal35, knownPoints[k][0], knownPoints[k][1], fixed.shift,
                                          fixed.roll);
      const ProjectedPoint q = OnCylinder(unknown, project->focal35, ownPoints[k][0], ownPoints[k][1], solved.shift,
                                          solved.roll);
      pairs[k] = {p.x, p.y, q.x, q.y};
    }
    const PairMeasure onCylinder =
        MeasurePairs(reinterpret_cast<const float(*)[4]>(pairs.data()), count, centre.x, centre.y, 1);
    // The known points moved onto the unknown photo's cylinder position and back into its image.
    const double F = FocalLengthInPixels(Width(unknown), Height(unknown), project->focal35);
    for (int k = 0; k < count; ++k) {
      const ProjectedPoint back =
          UnprojectPoint(Width(unknown), Height(unknown), static_cast<float>(pairs[k][0] - onCylinder.dx),
                         static_cast<float>(pairs[k][1] - onCylinder.dy), F, solved.shift, solved.roll / kDegrees);
      pairs[k] = {back.x, back.y, ownPoints[k][0], ownPoints[k][1]};
    }
    const PairMeasure inImage = MeasurePairs(reinterpret_cast<const float(*)[4]>(pairs.data()), count,
                                             Width(unknown) * 0.5, Height(unknown) * 0.5, 1);
    // A scene point has one height on the cylinder whichever photo shows it: the mean height
    // difference is the shift still wrong, and the turn left between the carried points and
    // the photo's own is the roll still wrong.
    solved.roll += inImage.rotation;
    solved.shift += onCylinder.dy;
  }
  unknown.roll = solved.roll;
  const double shiftA = solveRight ? fixed.shift : solved.shift, shiftB = solveRight ? solved.shift : fixed.shift;
  const double rollA = solveRight ? fixed.roll : solved.roll, rollB = solveRight ? solved.roll : fixed.roll;
  b.stepY = shiftA - shiftB;
  // The step of the projected centre from photo i - 1 to photo i in the panorama (y down).
  const std::vector<std::array<float, 4>> pairs = CylinderPairs(*project, i, {shiftA, rollA}, {shiftB, rollB});
  const PairMeasure step = MeasurePairs(reinterpret_cast<const float(*)[4]>(pairs.data()), count, 0, 0, 1);
  const ProjectedPoint centreA = CentreOnCylinder(a, project->focal35, shiftA, rollA);
  const ProjectedPoint centreB = CentreOnCylinder(b, project->focal35, shiftB, rollB);
  b.centerStepX = step.dx + centreB.x - centreA.x;
  b.centerStepY = -step.dy + centreA.y - centreB.y;
}

// The roll a tilted camera shows over the step between two photos of a row.
double RowRollCorrection(const CPanoramaData& project, const sPanoramaImage& a, const sPanoramaImage& b) {
  if (project.layout == 2) return 0;
  return ShiftToRoll(Width(b), Height(b), project.focal35, (a.shift + b.shift) * 0.5, b.stepX);
}

// The photo's projected size and its extent around its centre, added to the bounds.
void AddExtent(const CPanoramaData& project, sPanoramaImage* image, sBounds* bounds) {
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  GetProjectedBounds(Width(*image), Height(*image), project.focal35, image->shift, image->roll / kDegrees, &minX, &minY,
                     &maxX, &maxY, &image->projWidth, &image->projHeight);
  const ProjectedPoint centre = CentreOnCylinder(*image, project.focal35, image->shift, image->roll);
  AddToBounds(bounds, image->centerX + minX, image->centerY - (maxY - centre.y));
  AddToBounds(bounds, image->centerX + maxX, image->centerY - (minY - centre.y));
}

}  // namespace

PairMeasure MeasurePairs(const float (*pairs)[4], int count, double cx, double cy, int sign) {
  PairMeasure measure;
  if (count <= 0) return measure;
  double sum = 0;
  int used = 0;
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const float ux = pairs[j][0] - pairs[i][0], uy = pairs[j][1] - pairs[i][1];
      if (static_cast<int>(std::sqrt(static_cast<double>(ux) * ux + static_cast<double>(uy) * uy)) < kMinPointDistance) {
        continue;
      }
      double first = GetVectorAngle(ux, uy);
      double second = GetVectorAngle(pairs[j][2] - pairs[i][2], pairs[j][3] - pairs[i][3]);
      if (first > 270 && second < 90) first -= 360;
      if (second > 270 && first < 90) second -= 360;
      sum += sign >= 0 ? first - second : second - first;
      ++used;
    }
  }
  measure.rotation = used > 0 ? sum / used : 0;
  for (int i = 0; i < count; ++i) {
    double x = pairs[i][2], y = pairs[i][3];
    RotatePointD(&x, &y, cx, cy, -measure.rotation);
    measure.dx += pairs[i][0] - x;
    measure.dy += pairs[i][1] - y;
  }
  measure.dx /= count;
  measure.dy /= count;
  return measure;
}

SIZE LayOut(CPanoramaData* project, double shift, double roll) {
  const int n = project->imageCount;
  if (n == 0) return SIZE{0, 0};
  sPanoramaImage* images = project->images;
  const int middle = n % 2 == 1 ? n / 2 : n / 2 - 1;
  sPanoramaImage& centre = images[middle];
  centre.shift = n % 2 == 0 && middle + 1 < n ? shift + 0.5 * images[middle + 1].stepY : shift;
  centre.roll = roll;
  centre.centerX = centre.centerY = 0;
  sBounds bounds{};
  InitBounds(&bounds, -65535, -65535, 65535, 65535);
  AddExtent(*project, &centre, &bounds);
  for (int i = middle + 1; i < n; ++i) {
    sPanoramaImage& previous = images[i - 1];
    sPanoramaImage& image = images[i];
    SolveNeighbour(project, i, true, previous.roll + image.relRoll - RowRollCorrection(*project, previous, image));
    image.shift = previous.shift - image.stepY;
    image.centerX = previous.centerX + image.centerStepX;
    image.centerY = previous.centerY + image.centerStepY;
    AddExtent(*project, &image, &bounds);
  }
  for (int i = middle; i >= 1; --i) {
    sPanoramaImage& previous = images[i - 1];
    sPanoramaImage& image = images[i];
    SolveNeighbour(project, i, false, image.roll - image.relRoll + RowRollCorrection(*project, previous, image));
    previous.shift = image.shift + image.stepY;
    previous.centerX = image.centerX - image.centerStepX;
    previous.centerY = image.centerY - image.centerStepY;
    AddExtent(*project, &previous, &bounds);
  }
  int minX = 0, minY = 0, maxX = 0, maxY = 0, width = 0, height = 0;
  GetBoundsRect(&bounds, &minX, &minY, &maxX, &maxY);
  GetBoundsSize(&bounds, &width, &height);
  for (int i = 0; i < n; ++i) {
    sPanoramaImage& image = images[i];
    image.centerX -= minX;
    image.centerY -= minY;
    const ProjectedPoint grid = ProjectPoint(Width(image), Height(image), Width(image) * 0.5f, Height(image) * 0.5f,
                                             project->focal35, image.shift, image.roll);
    image.left = RoundHalfAway(image.centerX - grid.x);
    image.top = RoundHalfAway(image.centerY - grid.y);
    image.offsetX = i == 0 ? 0 : image.left - images[i - 1].left;
    image.offsetY = i == 0 ? 0 : image.top - images[i - 1].top;
  }
  return SIZE{width, height};
}

double MeasureLayoutError(const CPanoramaData& project) {
  double error = 0;
  for (int i = 1; i < project.imageCount; ++i) {
    const sPanoramaImage& a = project.images[i - 1];
    const sPanoramaImage& b = project.images[i];
    // The offset between the two photos' corners before rounding: whole-pixel offsets would
    // add up to half a pixel of noise a point and blur the focal length search.
    const ProjectedPoint centreA = ProjectPoint(Width(a), Height(a), Width(a) * 0.5f, Height(a) * 0.5f, project.focal35,
                                                a.shift, a.roll);
    const ProjectedPoint centreB = ProjectPoint(Width(b), Height(b), Width(b) * 0.5f, Height(b) * 0.5f, project.focal35,
                                                b.shift, b.roll);
    const double offsetX = (b.centerX - centreB.x) - (a.centerX - centreA.x);
    const double offsetY = (b.centerY - centreB.y) - (a.centerY - centreA.y);
    for (int k = 0; k < a.nextPointCount; ++k) {
      const ProjectedPoint p = ProjectPoint(Width(a), Height(a), a.nextPoints[k][0], a.nextPoints[k][1], project.focal35,
                                            a.shift, a.roll);
      const ProjectedPoint q = ProjectPoint(Width(b), Height(b), b.prevPoints[k][0], b.prevPoints[k][1], project.focal35,
                                            b.shift, b.roll);
      error += std::fabs(offsetX + q.x - p.x) + std::fabs(offsetY + q.y - p.y);
    }
  }
  return error;
}
