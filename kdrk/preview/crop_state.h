// SPDX-License-Identifier: GPL-3.0-or-later
// The crop and straighten tool's geometry: the photo's rotation angle and crop rectangle
// (fractions of the bounding box of the rotated photo), the locked aspect ratio, and the
// arithmetic that maps shown points to source pixels, keeps a locked crop inside the rotated
// photo and keeps the crop on the same spot when the angle changes.
#pragma once

#include "kdrk/settings/param_lib.h"
#include "platform/win/types.h"

namespace kdrk {

// Degrees to radians as the tool has always turned them: the single-precision constant.
constexpr double kDegreesToRadians = static_cast<double>(0.017453292f);

struct CropPoint {
  double x = 0, y = 0;
};

// The four rotated corners of a photo and the bounding box around them.
struct RotatedOutline {
  CropPoint corners[4];
  double min_x = 0, min_y = 0;
  int width = 0, height = 0;
};

// The ratios a crop may be locked to, long side first, in the order the tool offers them.
struct AspectRatio {
  int long_side, short_side;
};
inline constexpr AspectRatio kAspectRatios[] = {{3, 2}, {4, 3}, {5, 4},  {1, 1},  {2, 1},   {3, 1},
                                                {7, 4}, {8, 5}, {13, 9}, {16, 9}, {15, 10}, {18, 13}};

// The corners top-left, top-right, bottom-right, bottom-left of a width x height rectangle
// turned about its centre by `radians` (clockwise on screen), each coordinate v made whole
// as int(2v + 0.5) / 2 in integers, the rule crops stored by earlier versions were made with.
void GetRotatedCorners(CropPoint corners[4], int width, int height, double radians);
// The rotated corners of a photo at `degrees`; at 0 the plain rectangle.
RotatedOutline RotatedPhoto(int width, int height, float degrees);
// The same outline moved so that its bounding box starts at 0, 0.
RotatedOutline RotatedPhotoAtOrigin(int width, int height, float degrees);
// A point turned about the origin by `radians`: (x cos a + y sin a, y cos a - x sin a) in
// single precision, rounded half away from zero.
POINT RotatePoint(POINT p, float radians);
// The intersection of the line through p1 and p2 with the line through q1 and q2; false when
// they are parallel or nearly so.
bool IntersectLines(CropPoint p1, CropPoint p2, CropPoint q1, CropPoint q2, CropPoint* out);
// A quarter turn of a crop rectangle: code 3 clockwise, code 5 counter-clockwise; false and
// unchanged for any other code.
bool RotateCropQuarter(CropRect& crop, int code);

class CCropState {
 public:
  // The source photo's size; 0 x 0 when there is none, and then nothing is fitted.
  int width = 0, height = 0;
  float angle = 0;
  CropRect crop{0, 0, 1, 1};
  int handle_radius = 0;
  int guide_mode = 0;
  int aspect_lock = 0;
  int aspect_long = 0, aspect_short = 0;
  int portrait = 0;

  bool HasSource() const { return width > 0 && height > 0; }
  // Stores the angle brought into -180..180 and returns it.
  float SetAngle(float degrees);
  // The source pixel under a point given as fractions of the rotated photo, or of the crop
  // when `within_crop` is set, at `degrees`; clamped into the photo.
  POINT PreviewToImage(double x, double y, bool within_crop, float degrees) const;
  // Whether a client point grabs the rotation handle drawn about the centre of `image`
  // (inclusive edges): inside its circle, or near the line through it.
  BOOL HitRotationHandle(POINT point, const RECT& image) const;
  // The crop rectangle in client coordinates of an image shown in `image`.
  RECT GetCropRectInView(const RECT& image) const;
  // Reshapes the crop to the locked ratio about its centre and, when the photo is turned,
  // shrinks it until its corners lie inside the rotated photo; nothing unless locked.
  void FitCropToAspect();
  // Shrinks the crop about its centre to the largest rectangle of the locked ratio (or the
  // photo's own) that lies inside the rotated photo.
  void FitCropIntoRotatedImage();
  // After the angle changed from `old_degrees` to `new_degrees`, moves `old_crop` so that it
  // stays on the same part of the photo; a centred crop stays where it is.
  void RecentreAfterRotation(float old_degrees, float new_degrees, const CropRect& old_crop);
  // The source pixels seen through `shown`, the seen part of a shown_width x shown_height
  // image in its pixels (inclusive): the bounding box of its corners mapped back through the
  // crop (when `within_crop`) and the angle; empty when it spans more than 85 % of the source
  // on both axes.
  RECT VisibleSourceRect(const RECT& shown, int shown_width, int shown_height, bool within_crop) const;
  // Locks the ratio long:short (both 0 unlocks). With `apply` a centred crop is first widened
  // to the largest one of the new ratio, and the crop is reshaped to the ratio.
  void SetAspectRatio(int long_side, int short_side, bool apply);
};

// Whether the crop's centre lies within 0.001 of the middle on both axes.
bool IsCropCentred(const CropRect& crop);

}  // namespace kdrk
