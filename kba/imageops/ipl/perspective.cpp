// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/perspective.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "kba/imageops/grey_palette.h"
#include "kba/imageops/ipl/export_codes.h"
#include "kba/imageops/ipl/export_frame.h"
#include "kba/imageops/ipl/float_mode.h"
#include "kba/imageops/ipl/quad_geometry.h"
#include "kba/imageops/ipl/resize.h"
#include "kba/imageops/kim/fills.h"
#include "kba/imageops/kim/transparent_blits.h"
#include "kba/imageops/transparency.h"
#include "kba/imageops/transparency_masks.h"
#include "kba/kim/image_object.h"
#include "kba/kim_depth.h"
#include "kba/kim_transparency.h"
#include "kba/runtime.h"
#include "platform/ipp/ippi_geometry.h"
#include "platform/ipp/ippi_set_mirror_not.h"

namespace {

// Draws one picture onto a quadrangle of another through the IPP perspective warps. The export
// turns codes into 1 or 0 and hands the work to a chooser that warps straight into the
// destination's pixels or, with transparency or a clip mask, warps picture and mask onto a canvas
// and blends that in. Both ways reverse the caller's corners and flip y before calling the layer
// operations, which dispatch on channels and depth. Failures travel as thrown codes and through
// the layer's error status, so the status is cleared before a warp and read after it.
constexpr char kFile[] = "kim\\kimipp";

int InterpolationOf(int code) {
  // Bit 16 is taken off before the kind is compared and returns as a separate flag, so 18 gives
  // cubic with smoothed edges and 16 gives nearest with smoothed edges.
  const int kind = code & ~16;
  int ipp = IPPI_INTER_NN;
  if (kind == 1) ipp = IPPI_INTER_LINEAR;
  if (kind == 2 || kind == 3) ipp = IPPI_INTER_CUBIC;
  return (code & 16) ? ipp | IPPI_SMOOTH_EDGE : ipp;
}

IppiRect RegionOf(const IplImage* image) {
  if (const IplROI* roi = image->roi) return {roi->xOffset, roi->yOffset, roi->width, roi->height};
  return {0, 0, image->width, image->height};
}

void ToArray(const double* eight, double quad[4][2]) {
  for (int i = 0; i < 4; ++i) quad[i][0] = eight[2 * i], quad[i][1] = eight[2 * i + 1];
}

// The two expansions overload the same names by sample type, so a generic lambda passing typed
// pointers gets the matching IPP function. Any channel count but 3 goes to the one-channel
// function, so the caller must rule out the rest first, as ByLayout does.
#define KELVO_WARP_CALLS(type, suffix)                                                                       \
  IppStatus WarpQuadCall(const type* s, IppiSize size, int step, IppiRect from, const double sq[4][2], type* d, \
                         int d_step, IppiRect to, const double dq[4][2], int interpolation, int channels) {    \
    return channels == 3 ? ippiWarpPerspectiveQuad_##suffix##_C3R(s, size, step, from, sq, d, d_step, to, dq,  \
                                                                   interpolation)                              \
                         : ippiWarpPerspectiveQuad_##suffix##_C1R(s, size, step, from, sq, d, d_step, to, dq,  \
                                                                   interpolation);                             \
  }                                                                                                            \
  IppStatus WarpCall(const type* s, IppiSize size, int step, IppiRect from, type* d, int d_step, IppiRect to,  \
                     const double c[3][3], int interpolation, int channels) {                                  \
    return channels == 3 ? ippiWarpPerspective_##suffix##_C3R(s, size, step, from, d, d_step, to, c,           \
                                                               interpolation)                                  \
                         : ippiWarpPerspective_##suffix##_C1R(s, size, step, from, d, d_step, to, c,           \
                                                               interpolation);                                 \
  }
KELVO_WARP_CALLS(Ipp8u, 8u)
KELVO_WARP_CALLS(Ipp16u, 16u)
#undef KELVO_WARP_CALLS

// Runs `warp` (typed source and destination pointers, channel count) for the layouts the warps
// serve: one or three channels of 8 or 16 bits, the same in both images.
template <typename Warp>
void ByLayout(const IplImage* source, IplImage* destination, Warp warp) {
  const int channels = source->nChannels;
  // Both pointers are cast to the source's sample type below and one channel count serves both
  // images, so the layouts have to agree.
  if ((channels != 1 && channels != 3) || destination->nChannels != channels || source->depth != destination->depth) {
    return;
  }
  if (source->depth == IPL_DEPTH_16U) {
    warp(reinterpret_cast<const Ipp16u*>(source->imageData), reinterpret_cast<Ipp16u*>(destination->imageData),
         channels);
  } else if (source->depth == IPL_DEPTH_8U) {
    warp(reinterpret_cast<const Ipp8u*>(source->imageData), reinterpret_cast<Ipp8u*>(destination->imageData),
         channels);
  }
}

// ---- Warping a whole picture onto four points ----

struct Canvas {
  KimImageRef pixels;
  KimImageRef mask;
};

// The source's mask for the composite: its transparency image, a one-bit one as 8 bits, or the
// zero tile whose inversion marks the quadrangle; `invert` says which ones are inverted.
HIMAGE MaskSource(HIMAGE source, bool transparent, bool rectangle, KimImageRef& owner, bool* invert) {
  *invert = false;
  // `owner` keeps an image created here alive for the caller; a mask from
  // KIMGetImageTransparentImageEx is returned without being put there.
  if (transparent) {
    HIMAGE mask = KIMGetImageTransparentImageEx(source);
    if (!mask) {
      owner.Reset(KIMGetImageTransparentImage(source));
      mask = owner.Get();
    }
    if (!mask) return 0;
    const int bits = KIMbpp(mask);
    // These depths are warped as they are, over a canvas that starts at 0. Others become 8 bits
    // first, because the inversion in Composite works on a single 8-bit channel.
    if (bits == 8 || bits == 16) return mask;
    owner.Reset(KIMColorConvert(mask, 8, 0, 0, 1, nullptr, nullptr));
    *invert = true;
    return owner.Get();
  }
  // An upright rectangle fills its bounding box, so no pixel of the canvas lies outside it and
  // there is nothing to mask.
  if (rectangle) return 0;
  // The tile is stretched over the quadrangle as the picture is, so its own size has no bearing on
  // the shape. It lays zeros inside, the 0xFF fill stays outside, and the inversion makes them 255
  // and 0.
  owner.Reset(KimCreateImageEx(4, 4, 8, 1, 1));
  *invert = true;
  return owner.Get();
}

int Composite(HIMAGE source, HIMAGE original, bool transparent, HIMAGE destination, HIMAGE clip_mask, const POINT* corners,
              int interpolation) {
  int min_x = corners[0].x, max_x = min_x, min_y = corners[0].y, max_y = min_y;
  for (int i = 1; i < 4; ++i) {
    min_x = std::min<int>(min_x, corners[i].x), max_x = std::max<int>(max_x, corners[i].x);
    min_y = std::min<int>(min_y, corners[i].y), max_y = std::max<int>(max_y, corners[i].y);
  }
  // Right and bottom are the last column and row inside the box, hence the w + 1 and h + 1 below.
  // Corners from x = 10 to 50 on a destination 40 wide give left 10, right 39, w 29 and a canvas
  // 30 wide.
  const RECT box{std::max(min_x, 0), std::max(min_y, 0), std::min(max_x, KIMWidth(destination) - 1),
                 std::min(max_y, KIMHeight(destination) - 1)};
  // Corners wholly off the destination are no error: nothing is drawn and the export reports
  // success.
  if (box.left > box.right || box.top > box.bottom) return 0;
  const int w = box.right - box.left, h = box.bottom - box.top;
  // Compared with the unclipped extremes, in the order top-left, top-right, bottom-right,
  // bottom-left; a turned or mirrored rectangle does not pass.
  const bool rectangle = corners[0].x == min_x && corners[0].y == min_y && corners[1].x == max_x &&
                         corners[1].y == min_y && corners[2].x == max_x && corners[2].y == max_y &&
                         corners[3].x == min_x && corners[3].y == max_y;
  KimImageRef mask_owner;
  bool invert = false;
  // Asked of the caller's image, as `source` may be an enlarged copy. Their sizes may differ,
  // since the warp lays each image's own corners onto the same quadrangle.
  const HIMAGE mask = MaskSource(original, transparent, rectangle, mask_owner, &invert);
  Canvas canvas{KimImageRef(KimCreateImageEx(w + 1, h + 1, KIMbpp(source), 1, 1)), KimImageRef()};
  if (!canvas.pixels) IplFail(-2);
  if (mask) {
    // Outside the quadrangle the composite must leave the destination alone: the inverted
    // masks start opaque there and are turned to 0, the alpha images start at 0.
    canvas.mask.Reset(KimCreateImageEx(w + 1, h + 1, KIMbpp(mask), 1, 1));
    if (!canvas.mask) IplFail(-2);
    if (invert) std::fill_n(KIMGetBits(canvas.mask.Get()), KIMSizeImage(canvas.mask.Get()), 0xFF);
  }
  double quad[8];
  for (int i = 0; i < 4; ++i) {
    // Reversed, the corners run bottom-left, bottom-right, top-right, top-left, the order in which
    // the warp lists the source's corners. A box from row 10 to 29 has h = 19, so y = 29 goes to 0
    // and y = 10 to 19. Corners beyond the clipped box keep coordinates outside the canvas, so the
    // picture is cut and not squeezed.
    quad[2 * i] = static_cast<double>(corners[3 - i].x) - box.left;
    quad[2 * i + 1] = static_cast<double>(h) - (static_cast<double>(corners[3 - i].y) - box.top);
  }
  // The convexity test lets straight angles through, so the second test is needed beside it.
  if (!KimQuadIsConvex(quad) || !KimQuadHasNoCollinearCorners(quad)) IplFail(-5);
  IplImageFrame from(source), to(canvas.pixels.Get());
  IplImageFrame mask_from(mask, 0, true), mask_to(canvas.mask.Get(), 0, true);
  if (!from.Get() || !to.Get() || (mask && (!mask_from.Get() || !mask_to.Get()))) IplFail(-2);
  // Cleared first so that the one check after both warps sees only what they report.
  iplSetErrStatus(0);
  iplWarpPerspectiveQuadCtx(from.Get(), to.Get(), quad, 0, interpolation);
  if (mask) iplWarpPerspectiveQuadCtx(mask_from.Get(), mask_to.Get(), quad, 0, interpolation);
  if (ownGetErrStatus() != 0) IplFail(-3);
  if (invert) {
    const HIMAGE m = canvas.mask.Get();
    ippiNot_8u_C1IR(KIMGetBits(m), KIMGetScanBytes(m), {KIMWidth(m), KIMHeight(m)});
  }
  return IPLTransparentBlt(canvas.pixels.Get(), destination, canvas.mask.Get(), 0, clip_mask, box, 0) ? 0 : -1;
}

int WarpOnto(HIMAGE source, HIMAGE original, bool transparent, HIMAGE destination, HIMAGE clip_mask, const POINT* corners,
             int interpolation) {
  int channels = 0, depth = 0;
  if (!source || !destination || KIMbpp(source) != KIMbpp(destination) ||
      !KimBppToIplFormat(KIMbpp(source), &channels, &depth)) {
    IplFail(-1);
  }
  if (!KIMGetBits(source) || !KIMGetBits(destination)) IplFail(-4);
  // The path below writes into the destination's own pixels and can neither blend nor apply a clip
  // mask.
  if (clip_mask || transparent) return Composite(source, original, transparent, destination, clip_mask, corners, interpolation);
  // The same reversal and flip as in Composite, here against the whole destination: with 100 rows,
  // y = 0 becomes 99.
  const double last_row = KIMHeight(destination) - 1.0;
  double quad[8];
  for (int i = 0; i < 4; ++i) {
    quad[2 * i] = corners[3 - i].x;
    quad[2 * i + 1] = last_row - corners[3 - i].y;
  }
  if (!KimQuadIsConvex(quad) || !KimQuadHasNoCollinearCorners(quad)) IplFail(-5);
  IplImageFrame from(source), to(destination);
  if (!from.Get() || !to.Get()) IplFail(-2);
  iplSetErrStatus(0);
  iplWarpPerspectiveQuadCtx(from.Get(), to.Get(), quad, 0, interpolation);
  // Returned and not thrown, unlike the failures above; the export makes 0 of either.
  return ownGetErrStatus() != 0 ? -3 : 0;
}

}  // namespace

void iplGetPerspectiveTransform(const IplImage* image, double* coeffs, const double* quad) {
  constexpr char kOperation[] = "iplGetPerspectiveTransform";
  if (ownCheckImageHeader(image) != 0) {
    ownReportError(ownGetErrStatus(), kOperation, "Incorrect Image", kFile, __LINE__);
    return;
  }
  double q[4][2], c[3][3];
  ToArray(quad, q);
  const IppStatus status = ippiGetPerspectiveTransform(RegionOf(image), q, c);
  if (status == ippStsQuadErr) {
    ownReportError(-5, kOperation, "Quadrangle is degenerate or is concave or is not parallelogram", kFile, __LINE__);
  } else if (status == ippStsRectErr) {
    ownReportError(-5, kOperation, "Bad rect ROI", kFile, __LINE__);
  } else if (status == ippStsSizeErr) {
    ownReportError(-5, kOperation, "image Rectangle ROI is degenerate to length or point", kFile, __LINE__);
  }
  // `coeffs` is written only when the status is ippStsNoErr; otherwise it keeps what the caller
  // had in it.
  if (status != ippStsNoErr) return;
  for (int i = 0; i < 9; ++i) coeffs[i] = c[i / 3][i % 3];
}

void iplWarpPerspectiveQuad(const IplImage* source, IplImage* destination, const double* quad, int warp_flag,
                            int interpolation) {
  if (!source || !destination || !quad || warp_flag != 0) return;
  // These are the corners of the whole image even when a region is set: the region limits the
  // pixels used, not how the picture is laid on the quadrangle. A picture 100 wide runs from 0 to
  // 99.
  const double w = source->width - 1.0, h = source->height - 1.0;
  const double from[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  double to[4][2];
  ToArray(quad, to);
  ByLayout(source, destination, [&](const auto* s, auto* d, int channels) {
    WarpQuadCall(s, {source->width, source->height}, source->widthStep, RegionOf(source), from, d,
                 destination->widthStep, RegionOf(destination), to, InterpolationOf(interpolation), channels);
  });
}

void iplWarpPerspective(const IplImage* source, IplImage* destination, const double* coeffs, int warp_flag,
                        int interpolation) {
  if (!source || !destination || !coeffs || warp_flag != 0) return;
  double c[3][3];
  for (int i = 0; i < 9; ++i) c[i / 3][i % 3] = coeffs[i];
  ByLayout(source, destination, [&](const auto* s, auto* d, int channels) {
    WarpCall(s, {source->width, source->height}, source->widthStep, RegionOf(source), d, destination->widthStep,
             RegionOf(destination), c, InterpolationOf(interpolation), channels);
  });
}

void iplWarpPerspectiveQuadCtx(const IplImage* source, IplImage* destination, const double* quad, int warp_flag,
                               int interpolation) {
  // A fault in the image library is reported as its own.
  const Kba::ErFaultGuard guard(Kba::EAVImageLibrary);
  // Only a failed allocation is translated; other exceptions go on to the caller.
  try {
    iplWarpPerspectiveQuad(source, destination, quad, warp_flag, interpolation);
  } catch (const std::bad_alloc&) {
    IplFail(-13);
  }
}

void iplWarpPerspectiveCtx(const IplImage* source, IplImage* destination, const double* coeffs, int warp_flag,
                           int interpolation) {
  // A fault in the image library is reported as its own.
  const Kba::ErFaultGuard guard(Kba::EAVImageLibrary);
  try {
    iplWarpPerspective(source, destination, coeffs, warp_flag, interpolation);
  } catch (const std::bad_alloc&) {
    IplFail(-13);
  }
}

int IPLWarpPerspectiveQ(HIMAGE source, HIMAGE destination, HIMAGE clip_mask, const POINT* corners, int interpolation) {
  const IplFloatingPointScope floating_point;
  if (!corners) return 0;
  const HIMAGE original = source;
  // Read before `source` can be swapped for the enlarged copy, whose own transparency is not
  // consulted.
  const bool transparent = source && KIMIsImageTransparent(source);
  KimImageRef small;
  // A picture under 3 pixels in either direction is resized to 9 by 9, so 2 by 40 also becomes 9
  // by 9. If that fails, the original is warped as it is.
  if (source && (KIMWidth(source) < 3 || KIMHeight(source) < 3)) {
    small.Reset(KimCreateImageEx(9, 9, KIMbpp(source), 0, 1));
    if (small && IPLResize(source, small.Get(), 9, KIMWidth(source), 9, KIMHeight(source), 2, 1)) {
      source = small.Get();
    } else {
      small.Reset();
    }
  }
  const IplErrorModeScope error_mode(2);
  int code = -1;
  try {
    code = WarpOnto(source, original, transparent, destination, clip_mask, corners, interpolation);
  } catch (const IplExportCode& failure) {
    code = failure.code;
  } catch (...) {
    return 0;
  }
  // Inside, 0 is success and negative codes are failures; callers get 1 or 0. The status is
  // cleared below so that this failure does not show up in a later check.
  if (code == 0) return 1;
  iplSetErrStatus(0);
  return 0;
}
