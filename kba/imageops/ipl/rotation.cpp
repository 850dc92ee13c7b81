// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/rotation.h"

#include <cmath>
#include <memory>

#include "kba/imageops/ipl/export_codes.h"
#include "kba/imageops/ipl/export_frame.h"
#include "kba/imageops/ipl/float_mode.h"
#include "kba/imageops/ipl/perspective.h"
#include "kba/imageops/kim/fills.h"
#include "kba/kim/image_object.h"
#include "kba/runtime.h"
#include "platform/ipp/ippi_geometry.h"
#include "platform/ipp/ippi_set_mirror_not.h"

namespace {

// Turns pictures about a point, either into an existing picture through iplRotate or into a new
// one through a perspective warp. RotateInto wraps both pictures in IPL headers and calls
// iplRotate, which checks them and passes on to ownRotatePlanes8u or to ownRotate8u for pixel
// order. Outcomes travel through a shared error status: it is set to 0 before a library call, read
// after it, and set to 0 again on failure. The exports hold a floating-point scope around the
// work.
constexpr char kFile[] = "kim\\kimipp";

// The low part chooses the method and 16 adds smooth edges: 18 gives cubic with smooth edges,
// while 3 and other unknown kinds fall back to nearest neighbour.
int InterpolationOf(int code) {
  const int kind = code & ~16;
  const int ipp = kind == 1 ? IPPI_INTER_LINEAR : kind == 2 ? IPPI_INTER_CUBIC : IPPI_INTER_NN;
  return (code & 16) ? ipp | IPPI_SMOOTH_EDGE : ipp;
}

// A named channel of interest counts as a single channel, however many the image has.
int ChannelsToProcess(const IplImage* image) { return image->roi && image->roi->coi > 0 ? 1 : image->nChannels; }

// The region's first byte, its size and the distance between planes.
struct Region {
  Ipp8u* data;
  IppiSize size;
  int plane_step;
};

// When ownRoiSize reports no size, both sides are 0, which Regions::Empty catches before a pixel
// is touched.
Region RegionOf(const IplImage* image) {
  char* data = nullptr;
  int plane_step = 0, channels = 0;
  ownRoiData(image, &data, &plane_step, &channels);
  IppiSize size{0, 0};
  if (!ownRoiSize(image, &size)) size = {0, 0};
  return {reinterpret_cast<Ipp8u*>(data), size, plane_step};
}

// Memory from ippiMalloc has to go back through ippiFree; delete or free would not match it.
struct PlaneDeleter {
  void operator()(Ipp8u* plane) const { ippiFree(plane); }
};
using Plane = std::unique_ptr<Ipp8u, PlaneDeleter>;

// One channel through two work planes; pixels the turn does not reach become 0.
int RotateOneChannel(const IplImage* source, IplImage* destination, const Region& s, const Region& d, double angle,
                     double x_shift, double y_shift, int interpolation) {
  int s_step = 0, d_step = 0;
  const Plane from(ippiMalloc_8u_C1(s.size.width, s.size.height, &s_step));
  const Plane to(ippiMalloc_8u_C1(d.size.width, d.size.height, &d_step));
  // Both planes are obtained before the first write, so running short of memory leaves the
  // destination unchanged.
  if (!from || !to) return -4;
  const int s_channels = source->nChannels, d_channels = destination->nChannels;
  if (s_channels == 1) {
    ippiCopy_8u_C1R(s.data, source->widthStep, from.get(), s_step, s.size);
  } else if (s_channels == 3) {
    // Takes every third sample starting at s.data, so the pointer must already stand on the wanted
    // channel. The four-channel copy below relies on the same.
    ippiCopy_8u_C3C1R(s.data, source->widthStep, from.get(), s_step, s.size);
  } else {
    ippiCopy_8u_C4C1R(s.data, source->widthStep, from.get(), s_step, s.size);
  }
  // The rotation writes only where the turned source lands, and the whole plane is copied back
  // afterwards; without this the rest would carry whatever the fresh memory held.
  ippiSet_8u_C1R(0, to.get(), d_step, d.size);
  ippiRotate_8u_C1R(from.get(), s.size, s_step, {0, 0, s.size.width, s.size.height}, to.get(), d_step,
                    {0, 0, d.size.width, d.size.height}, angle, x_shift, y_shift, interpolation);
  if (d_channels == 1) {
    ippiCopy_8u_C1R(to.get(), d_step, d.data, destination->widthStep, d.size);
  } else if (d_channels == 3) {
    ippiCopy_8u_C1C3R(to.get(), d_step, d.data, destination->widthStep, d.size);
  } else {
    ippiCopy_8u_C1C4R(to.get(), d_step, d.data, destination->widthStep, d.size);
  }
  return 0;
}

// The two regions of a rotation, with the primitives' source size and rectangles.
struct Regions {
  // Both rectangles start at (0, 0) because the data pointers already stand on the first byte of
  // their regions; an offset here would be applied twice.
  Region s, d;
  IppiSize size;
  IppiRect from, to;
  bool Empty() const { return s.size.width <= 0 || d.size.width <= 0; }
};

Regions RegionsOf(const IplImage* source, const IplImage* destination) {
  const Region s = RegionOf(source), d = RegionOf(destination);
  return {s, d, {source->width, source->height}, {0, 0, s.size.width, s.size.height},
          {0, 0, d.size.width, d.size.height}};
}

// Pixel order. Apart from the one-channel way, the destination is not cleared first, so pixels the
// turn does not reach keep their old values. Channel counts other than 1, 3 and 4 return 0 with
// nothing done.
int ownRotate8u(IplImage* source, IplImage* destination, double angle, double x_shift, double y_shift,
                int interpolation) {
  const Regions r = RegionsOf(source, destination);
  if (r.Empty()) return 0;
  const Region &s = r.s, &d = r.d;
  const IppiSize& size = r.size;
  const IppiRect &from = r.from, &to = r.to;
  switch (ChannelsToProcess(destination)) {
    case 1: return RotateOneChannel(source, destination, s, d, angle, x_shift, y_shift, interpolation);
    case 3:
      ippiRotate_8u_C3R(s.data, size, source->widthStep, from, d.data, destination->widthStep, to, angle, x_shift,
                        y_shift, interpolation);
      return 0;
    case 4: {
      // The AC4 form leaves the destination's alpha samples alone.
      const auto rotate = destination->alphaChannel ? ippiRotate_8u_AC4R : ippiRotate_8u_C4R;
      rotate(s.data, size, source->widthStep, from, d.data, destination->widthStep, to, angle, x_shift, y_shift,
             interpolation);
      return 0;
    }
    default: return 0;
  }
}

// Rotates straight from image to image without work planes, so here too unreached pixels keep
// their values, in the one-channel case as well.
int ownRotatePlanes8u(IplImage* source, IplImage* destination, double angle, double x_shift, double y_shift,
                      int interpolation) {
  const Regions r = RegionsOf(source, destination);
  if (r.Empty()) return 0;
  const Region &s = r.s, &d = r.d;
  const IppiSize& size = r.size;
  const IppiRect &from = r.from, &to = r.to;
  const int n = ChannelsToProcess(destination);
  const Ipp8u* s_planes[4];
  Ipp8u* d_planes[4];
  for (int p = 0; p < 4; ++p) {
    // Four addresses are formed whatever the channel count; the primitives follow only the first
    // three or four, and the one-channel call uses none of them. The offset is 64-bit so that
    // large planes do not overflow.
    s_planes[p] = s.data + static_cast<int64_t>(p) * s.plane_step;
    d_planes[p] = d.data + static_cast<int64_t>(p) * d.plane_step;
  }
  if (n == 1) {
    // Serves true one-channel images as well as a named channel of a plane-ordered image.
    ippiRotate_8u_C1R(s.data, size, source->widthStep, from, d.data, destination->widthStep, to, angle, x_shift,
                      y_shift, interpolation);
  } else if (n == 3 || (n == 4 && destination->alphaChannel)) {
    // A fourth plane that holds alpha is left out, so it stays as it was.
    ippiRotate_8u_P3R(s_planes, size, source->widthStep, from, d_planes, destination->widthStep, to, angle, x_shift,
                      y_shift, interpolation);
  } else if (n == 4) {
    ippiRotate_8u_P4R(s_planes, size, source->widthStep, from, d_planes, destination->widthStep, to, angle, x_shift,
                      y_shift, interpolation);
  }
  return 0;
}

// The three exports that turn into an existing image.
int RotateInto(HIMAGE source, HIMAGE destination, double angle, double x_shift, double y_shift, int interpolation,
               bool alpha) {
  if (!source || !destination) return 0;
  // A turn does not resize: both pictures must agree in width, height and depth.
  if (KIMWidth(source) != KIMWidth(destination) || KIMHeight(source) != KIMHeight(destination) ||
      KIMbpp(source) != KIMbpp(destination)) {
    return 0;
  }
  int channels = 0, depth = 0;
  if (!KimBppToIplFormat(KIMbpp(source), &channels, &depth)) return 0;
  try {
    if (!KIMGetBits(source) || !KIMGetBits(destination)) IplFail(-4);
    const IplImageFrame from(source, 0, alpha), to(destination, 0, alpha);
    if (!from.Get() || !to.Get()) IplFail(-2);
    // The status is shared between calls, so it starts from 0 here; otherwise an earlier error
    // would be taken for one of this rotation.
    iplSetErrStatus(0);
    const Kba::ErFaultGuard guard(Kba::EAVImageLibrary);  // a fault in it is the library's
    iplRotate(from.Get(), to.Get(), angle, x_shift, y_shift, interpolation);
    // The return value of iplRotate is not used: the status alone decides, so a rotation over an
    // empty region still gives 1.
    if (ownGetErrStatus() != 0) IplFail(-3);
    return 1;
  } catch (...) {
    // Leaves no error behind for later calls; iplRealFft2D, for one, returns early when it finds a
    // negative status.
    iplSetErrStatus(0);
    return 0;
  }
}

// One argument check of iplRotate. With stop set, a refusal ends the call at once; without it the
// refusal is reported and the remaining checks still run.
struct Refusal {
  bool refused;
  int status;
  const char* text;
  bool stop;
};

}  // namespace

int iplRotate(IplImage* source, IplImage* destination, double angle, double x_shift, double y_shift,
              int interpolation) {
  constexpr char kOperation[] = "iplRotate";
  for (IplImage* image : {source, destination}) {
    if (ownCheckImageHeader(image) != 0) {
      return ownReportError(ownGetErrStatus(), kOperation, "Incorrect Image", kFile, __LINE__);
    }
  }
  // All conditions are evaluated while the array is built, so both headers must have passed the
  // check above. The order matters only for which refusal is reported first.
  const Refusal checks[] = {
      {source->depth != destination->depth, -5, "srcImage->depth != dstImage->depth", true},
      {source->origin != destination->origin, -5, "srcImage->origin != dstImage->origin", true},
      {source->dataOrder != destination->dataOrder, -5, "srcImage->dataOrder != dstImage->dataOrder", true},
      {ChannelsToProcess(source) != ChannelsToProcess(destination), -15, "", true},
      {(source->depth & IPL_DEPTH_SIGN) != 0, -5, "srcImage->depth & IPL_DEPTH_SIGN", false},
      {source == destination, -5, "This function is not in-place function", false},
  };
  bool reported = false;
  for (const Refusal& check : checks) {
    if (!check.refused) continue;
    const int result = ownReportError(check.status, kOperation, check.text, kFile, __LINE__);
    if (check.stop) return result;
    reported = true;
  }
  // After a refusal that does not stop, the shared status decides: a negative one ends the call,
  // any other lets it go on.
  if (reported && ownGetErrStatus() < 0) return ownGetErrStatus();
  // Only untiled images with unsigned 8-bit samples go further, so a 16-bit picture that passed
  // the tests in RotateInto ends here with -50.
  if (source->tileInfo || destination->tileInfo || source->depth != IPL_DEPTH_8U) {
    return ownReportError(-50, kOperation, "", kFile, __LINE__);
  }
  const int ipp = InterpolationOf(interpolation);
  // Testing the destination's order is enough because the checks above made the source's equal.
  // Two one-channel images look the same in either order and take the direct way.
  if (destination->dataOrder == 1 || (source->nChannels == 1 && destination->nChannels == 1)) {
    return ownRotatePlanes8u(source, destination, angle, x_shift, y_shift, ipp);
  }
  return ownRotate8u(source, destination, angle, x_shift, y_shift, ipp);
}

void IPLGetRotateShift(double x_center, double y_center, double angle, double* x_shift, double* y_shift) {
  const IplFloatingPointScope floating_point;
  // The primitive adds to the values it finds, so *x_shift and *y_shift are input as well and must
  // be set beforehand, to 0 for a plain turn about the centre. If either pointer is null, neither
  // value is written.
  if (x_shift && y_shift) ippiAddRotateShift(x_center, y_center, angle, x_shift, y_shift);
}

int IPLRotate(HIMAGE source, HIMAGE destination, double angle, double x_shift, double y_shift, int interpolation) {
  const IplFloatingPointScope floating_point;
  return RotateInto(source, destination, angle, x_shift, y_shift, interpolation, false);
}

int IPLRotateAlpha(HIMAGE source, HIMAGE destination, double angle, double x_shift, double y_shift,
                   int interpolation) {
  const IplFloatingPointScope floating_point;
  return RotateInto(source, destination, angle, x_shift, y_shift, interpolation, true);
}

int IPLRotateCenter(HIMAGE source, HIMAGE destination, double angle, int x_center, int y_center, int interpolation) {
  const IplFloatingPointScope floating_point;
  // Must start at 0 because ippiAddRotateShift adds to them.
  double x_shift = 0.0, y_shift = 0.0;
  ippiAddRotateShift(x_center, y_center, angle, &x_shift, &y_shift);
  return RotateInto(source, destination, angle, x_shift, y_shift, interpolation, false);
}

// The angle is in radians, as std::cos takes it, whereas the rotations above hand theirs to
// ippiRotate, which counts degrees. The result has the source's size, so corners turned beyond the
// frame are cut off.
HIMAGE IPLShiftAndRotateCrop(HIMAGE source, double dx, double dy, double angle) {
  const IplFloatingPointScope floating_point;
  if (!source || !KIMGetBits(source)) return 0;
  const double w = KIMWidth(source), h = KIMHeight(source);
  const double c = std::cos(angle), s = std::sin(angle);
  // Turns about the picture's centre, then moves by (dx, dy). For 100 x 60, a quarter turn and no
  // move, the last column is 80 and -20: the centre (50, 30) maps to x = -30 + 80 = 50 and y = 50
  // - 20 = 30, so it stays in place.
  const double matrix[9] = {c, -s, dx + (w / 2 - c * w / 2 + s * h / 2),
                            s, c,  dy + (h / 2 - c * h / 2 - s * w / 2),
                            0, 0,  1};
  int channels = 0, depth = 0;
  if (!KimBppToIplFormat(KIMbpp(source), &channels, &depth)) return 0;
  KimImageRef result(KIMCreateImage(KIMWidth(source), KIMHeight(source), KIMbpp(source)));
  try {
    if (!result) IplFail(-2);
    // Filled before the warp, so that pixels the warp does not write come out white.
    KIMFillImageByRGBColor(result.Get(), 0xFFFFFF);
    const IplImageFrame from(source), to(result.Get());
    if (!from.Get() || !to.Get()) IplFail(-2);
    iplSetErrStatus(0);
    iplWarpPerspectiveCtx(from.Get(), to.Get(), matrix, 0, 17);
    if (ownGetErrStatus() != 0) IplFail(-3);
  } catch (...) {
    iplSetErrStatus(0);
    return 0;
  }
  // Only success gives the picture to the caller; on the other ways out the reference still holds
  // it.
  return result.Detach();
}
