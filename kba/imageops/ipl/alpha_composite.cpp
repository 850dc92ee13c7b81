// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/alpha_composite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "kba/imageops/ipl/work_planes.h"
#include "platform/ipp/ippi_alpha.h"
#include "platform/ipp/ippi_set_mirror_not.h"

namespace {

constexpr const char* kFile = "kim\\iplalpha";

// ---- Primitives of one sample type ----

template <typename T>
using MaskedCopy = IppStatus (*)(const T*, int, T*, int, IppiSize, const Ipp8u*, int);

template <typename T>
struct AlphaPrimitives {
  using Constant = IppStatus (*)(const T*, int, T, const T*, int, T, T*, int, IppiSize, IppiAlphaType);
  Constant k1, k3, k4, kac4;  // constant alphas over C1, C3, C4 and AC4 regions
  IppStatus (*pixels)(const T*, int, const T*, int, T*, int, IppiSize, IppiAlphaType);
  IppStatus (*planes)(const T* const[4], int, const T* const[4], int, T* const[4], int, IppiSize, IppiAlphaType);
  MaskedCopy<T> c1m, c3m, c4m, ac4m;
  IplCopy<T> c1, c3, c4, ac4, c1c3, c1c4, c3c1, c4c1, c4cr, c3ac4, ac4c3;
};

template <typename T, typename S>
MaskedCopy<T> MaskedAs(IppStatus (*copy)(const S*, int, S*, int, IppiSize, const Ipp8u*, int)) {
  static_assert(sizeof(T) == sizeof(S));
  return reinterpret_cast<MaskedCopy<T>>(copy);
}

const AlphaPrimitives<Ipp8u> k8u = {
    ippiAlphaCompC_8u_C1R, ippiAlphaCompC_8u_C3R, ippiAlphaCompC_8u_C4R, ippiAlphaCompC_8u_AC4R,
    ippiAlphaComp_8u_AC4R, ippiAlphaComp_8u_AP4R,
    ippiCopy_8u_C1MR, ippiCopy_8u_C3MR, ippiCopy_8u_C4MR, ippiCopy_8u_AC4MR,
    ippiCopy_8u_C1R, ippiCopy_8u_C3R, ippiCopy_8u_C4R, ippiCopy_8u_AC4R, ippiCopy_8u_C1C3R, ippiCopy_8u_C1C4R,
    ippiCopy_8u_C3C1R, ippiCopy_8u_C4C1R, ippiCopy_8u_C4CR, ippiCopy_8u_C3AC4R, ippiCopy_8u_AC4C3R};
const AlphaPrimitives<Ipp16u> k16u = {
    ippiAlphaCompC_16u_C1R, ippiAlphaCompC_16u_C3R, ippiAlphaCompC_16u_C4R, ippiAlphaCompC_16u_AC4R,
    ippiAlphaComp_16u_AC4R, ippiAlphaComp_16u_AP4R,
    MaskedAs<Ipp16u>(ippiCopy_16s_C1MR), MaskedAs<Ipp16u>(ippiCopy_16s_C3MR), MaskedAs<Ipp16u>(ippiCopy_16s_C4MR),
    MaskedAs<Ipp16u>(ippiCopy_16s_AC4MR),
    IplCopyAs<Ipp16u>(ippiCopy_16s_C1R), IplCopyAs<Ipp16u>(ippiCopy_16s_C3R), IplCopyAs<Ipp16u>(ippiCopy_16s_C4R),
    IplCopyAs<Ipp16u>(ippiCopy_16s_AC4R), IplCopyAs<Ipp16u>(ippiCopy_16s_C1C3R), IplCopyAs<Ipp16u>(ippiCopy_16s_C1C4R),
    IplCopyAs<Ipp16u>(ippiCopy_16s_C3C1R), IplCopyAs<Ipp16u>(ippiCopy_16s_C4C1R), IplCopyAs<Ipp16u>(ippiCopy_16s_C4CR),
    IplCopyAs<Ipp16u>(ippiCopy_16s_C3AC4R), IplCopyAs<Ipp16u>(ippiCopy_16s_AC4C3R)};

template <typename T>
constexpr T kFull = std::numeric_limits<T>::max();

// One channel out of pixels of `channels` samples, or into them.
template <typename T>
IplCopy<T> ChannelOut(const AlphaPrimitives<T>& p, int channels) {
  return channels == 1 ? p.c1 : channels == 3 ? p.c3c1 : channels == 4 ? p.c4c1 : nullptr;
}
template <typename T>
IplCopy<T> ChannelIn(const AlphaPrimitives<T>& p, int channels) {
  return channels == 1 ? p.c1 : channels == 3 ? p.c1c3 : channels == 4 ? p.c1c4 : nullptr;
}

// The first sample of the region's first pixel (pixel order), whatever channel it names.
template <typename T>
T* PixelStart(const IplImage& image) {
  const Place<T> place = PlaceOf<T>(image);
  const int coi = image.roi ? image.roi->coi : 0;
  return image.dataOrder == 0 && coi > 1 ? place.data - (coi - 1) : place.data;
}

// ---- The combined mask ----

// The region start and row step of an 8-bit mask, an expanded copy kept alive while in use.
struct MaskView {
  const Ipp8u* data = nullptr;
  int step = 0;
  IppiSize size{};
  IplImage* expanded = nullptr;
  ~MaskView() { iplDeallocate(expanded, IPL_IMAGE_ALL); }
};

// A 1-bit mask is read from its region in the expanded copy, so a mask over a whole picture
// lines up with a region of it.
bool ViewMask(const IplImage& mask, MaskView& view) {
  if (!ownRoiSize(&mask, &view.size)) return false;
  const int x = mask.roi ? mask.roi->xOffset : 0;
  const int y = mask.roi ? mask.roi->yOffset : 0;
  if (mask.depth == IPL_DEPTH_8U) {
    view.data = reinterpret_cast<const Ipp8u*>(mask.imageData) + static_cast<int64_t>(y) * mask.widthStep + x;
    view.step = mask.widthStep;
    return true;
  }
  view.expanded = ownMask1uTo8u(&mask);
  if (!view.expanded) return false;
  view.step = view.expanded->widthStep;
  view.data = reinterpret_cast<const Ipp8u*>(view.expanded->imageData) + static_cast<int64_t>(y) * view.step + x;
  return true;
}

// 255 where every mask of the images is set, 0 elsewhere (also beyond a mask's region).
struct CombinedMask {
  WorkPlane<Ipp8u> plane;

  bool Build(std::initializer_list<const IplImage*> images, IppiSize size) {
    if (!MakePlane(size.width, size.height, plane)) return false;
    ippiSet_8u_C1R(255, plane.Data(), plane.step, size);
    for (const IplImage* image : images) {
      if (!image || !image->maskROI) continue;
      MaskView view;
      if (!ViewMask(*image->maskROI, view)) continue;
      const IppiSize common{std::min(size.width, view.size.width), std::min(size.height, view.size.height)};
      for (int y = 0; y < size.height; ++y) {
        Ipp8u* row = plane.Data() + static_cast<int64_t>(y) * plane.step;
        const int reach = y < common.height ? common.width : 0;
        std::fill(row + reach, row + size.width, Ipp8u{0});
      }
      if (common.width > 0 && common.height > 0) {
        ippiAnd_8u_C1IR(view.data, view.step, plane.Data(), plane.step, common);
      }
    }
    return true;
  }
  const Ipp8u* Data() const { return plane.Data(); }
  int Step() const { return plane.step; }
};

// ---- Division by the resulting alpha ----

// Samples of one channel: the first, the row step and the distance between pixels.
template <typename T>
struct Channel {
  T* first;
  int step;
  int pixel;
  T& At(int x, int y) const { return IplOffset(first, static_cast<int64_t>(y) * step)[x * pixel]; }
};

// value / alpha, rounded to nearest and saturated; every value becomes 0 for alpha 0.
template <typename T>
T Divide(float value, float alpha) {
  if (alpha <= 0.0f) return 0;
  return static_cast<T>(std::clamp(std::nearbyint(value / alpha), 0.0f, static_cast<float>(kFull<T>)));
}

// The constant-alpha divide over `channels` of every `pixel` samples; exact for every
// resulting alpha (an 8-bit multiplier would overflow below one half).
template <typename T>
void DivideConstant(T* data, int step, IppiSize size, int pixel, int channels, float alpha) {
  if (alpha == 1.0f) return;
  for (int c = 0; c < channels; ++c) {
    const Channel<T> samples{data + c, step, pixel};
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) samples.At(x, y) = Divide<T>(samples.At(x, y), alpha);
    }
  }
}

// The resulting alpha of per-pixel alphas a and b (fractions); values below 1e-5 give 1, so
// pixels without alpha keep their composite.
float ResultAlpha(int type, float a, float b) {
  float alpha = a + b - a * b;
  switch (type % 6) {
    case 1: alpha = a * b; break;
    case 2: alpha = a - a * b; break;
    case 3: alpha = b; break;
    case 4: alpha = a + b - 2.0f * a * b; break;
    case 5: alpha = a + b; break;
    default: break;
  }
  return alpha < 1e-5f ? 1.0f : alpha;
}

template <typename T>
void DividePerPixel(const Channel<T>* colour, int count, const Channel<T>& alpha_a, const Channel<T>& alpha_b,
                    IppiSize size, int type) {
  constexpr float kScale = 1.0f / static_cast<float>(kFull<T>);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const float alpha = ResultAlpha(type, alpha_a.At(x, y) * kScale, alpha_b.At(x, y) * kScale);
      for (int c = 0; c < count; ++c) colour[c].At(x, y) = Divide<T>(colour[c].At(x, y), alpha);
    }
  }
}

// ---- Checks ----

bool HasCoi(const IplImage& image) { return image.roi && image.roi->coi > 0; }
bool CoiIsAlpha(const IplImage& image) {
  return image.roi && image.alphaChannel > 0 && image.roi->coi == image.alphaChannel;
}
int ColourChannels(const IplImage& image) { return image.nChannels - (image.alphaChannel != 0); }

struct Check {
  bool refused;
  const char* message;
  int line;
};

// Reports the first refused check; true when one was.
bool Refuse(const char* operation, std::initializer_list<Check> checks, int status = -5) {
  for (const Check& check : checks) {
    if (check.refused) {
      ownReportError(status, operation, check.message, kFile, check.line);
      return true;
    }
  }
  return false;
}

// Headers that can be read at all: null or broken ones are refused first.
bool RefuseHeaders(const char* operation, std::initializer_list<const IplImage*> required,
                   std::initializer_list<const IplImage*> optional) {
  const auto broken = [](const IplImage* image) { return ownCheckImageHeader(image) != 0; };
  const bool refused = std::any_of(required.begin(), required.end(), broken) ||
                       std::any_of(optional.begin(), optional.end(), [&](const IplImage* i) { return i && broken(i); });
  if (refused) ownReportError(ownGetErrStatus(), operation, "Incorrect Image", kFile, __LINE__);
  return refused;
}

// The checks both composite operations make first.
bool RefuseShared(const char* op, const IplImage& a, const IplImage& b, const IplImage& d) {
  const bool d_coi = HasCoi(d), a_coi = HasCoi(a), b_coi = HasCoi(b);
  const bool skip_channels = d.roi && d.roi->coi == 0;
  return Refuse(op, {
      {CoiIsAlpha(d), "dst->alphaChannel > 0 && dst->roi->coi == dst->alphaChannel", __LINE__},
      {CoiIsAlpha(b), "srcB->alphaChannel > 0 && srcB->roi->coi == srcB->alphaChannel", __LINE__},
      {CoiIsAlpha(a), "srcA->alphaChannel > 0 && srcA->roi->coi == srcA->alphaChannel", __LINE__},
      {d.depth != 8 && d.depth != 16, "dst->depth != 8 && dst->depth != 16", __LINE__},
      {a.depth != d.depth, "srcA->depth != dst->depth", __LINE__},
      {b.depth != d.depth, "srcB->depth != dst->depth", __LINE__},
      {d_coi && !a.roi, "dst->roi->coi > 0 && srcA->roi == 0", __LINE__},
      {d_coi && !a_coi, "dst->roi->coi > 0 && 0 == srcA->roi->coi", __LINE__},
      {d_coi && !b.roi, "dst->roi->coi > 0 && srcB->roi == 0", __LINE__},
      {d_coi && !b_coi, "dst->roi->coi > 0 && 0 == srcB->roi->coi", __LINE__},
      {a_coi && !d.roi, "srcA->roi->coi > 0 && 0 == dst->roi", __LINE__},
      {a_coi && !d_coi, "srcA->roi->coi > 0 && 0 == dst->roi->coi", __LINE__},
      {b_coi && !d.roi, "srcB->roi->coi > 0 && 0 == dst->roi", __LINE__},
      {b_coi && !d_coi, "srcB->roi->coi > 0 && 0 == dst->roi->coi", __LINE__},
      {!skip_channels && ColourChannels(a) != ColourChannels(d),
       "(srcA->nChannels - (srcA->alphaChannel != 0)) != (dst->nChannels - (dst->alphaChannel != 0))", __LINE__},
      {!skip_channels && ColourChannels(b) != ColourChannels(d),
       "(srcB->nChannels - (srcB->alphaChannel != 0)) != (dst->nChannels - (dst->alphaChannel != 0))", __LINE__},
  });
}

bool RefuseModes(const char* op, int type, int premul, int divide) {
  return Refuse(op, {
      {type < 0 || type > 5,
       "compositeType != 0 && compositeType != 1 && compositeType != 2 && compositeType != 3 && compositeType != 4 && "
       "compositeType != 5",
       __LINE__},
      {premul != 0 && premul != 1, "premulAlpha != 0 && premulAlpha != 1", __LINE__},
      {divide != 0 && divide != 1, "divideMode != 0 && divideMode != 1", __LINE__},
  });
}

bool RefuseTiles(const char* op, const IplImage& a, const IplImage& b, const IplImage& d) {
  return Refuse(op, {{a.tileInfo || b.tileInfo || d.tileInfo, "", __LINE__}}, -50);
}

// ---- Constant alphas ----

template <typename T>
struct ConstantJob {
  const AlphaPrimitives<T>& p;
  Place<T> a, b, d;
  T alpha_a, alpha_b;
  IppiAlphaType type;
  float divide;  // the resulting alpha; 1 without the divide mode
  IppiSize size;
  const CombinedMask* mask;
};

// Pixel order, three or four channels: straight into dst, or into a result buffer copied
// into dst under the mask. A destination alpha channel keeps its values.
template <typename T>
int ConstantPixels(const ConstantJob<T>& j, int n) {
  const AlphaPrimitives<T>& p = j.p;
  const IplImage& d = *j.d.image;
  const bool alpha = n == 4 && d.alphaChannel != 0;
  WorkPlane<T> result;
  if (j.mask && !MakePlane<T>(d.widthStep, j.size.height, result)) return -4;
  T* target = j.mask ? result.Data() : j.d.data;
  const int step = j.mask ? result.step : d.widthStep;
  const auto composite = n == 3 ? p.k3 : alpha && !j.mask ? p.kac4 : p.k4;
  composite(j.a.data, j.a.image->widthStep, j.alpha_a, j.b.data, j.b.image->widthStep, j.alpha_b, target, step,
            j.size, j.type);
  DivideConstant(target, step, j.size, n, alpha ? 3 : n, j.divide);
  if (j.mask) {
    const auto copy = n == 3 ? p.c3m : alpha ? p.ac4m : p.c4m;
    copy(target, step, j.d.data, d.widthStep, j.size, j.mask->Data(), j.mask->Step());
  }
  return 0;
}

// Pixel order, one named channel: out of each source into work planes, composited there and
// put back into dst's channel (under the mask: through a copy of dst's whole pixels).
template <typename T>
int ConstantChannel(const ConstantJob<T>& j) {
  const AlphaPrimitives<T>& p = j.p;
  const IplImage &a = *j.a.image, &b = *j.b.image, &d = *j.d.image;
  const IplCopy<T> out_a = ChannelOut(p, a.nChannels), out_b = ChannelOut(p, b.nChannels);
  const IplCopy<T> in_d = ChannelIn(p, d.nChannels);
  if (!out_a || !out_b || !in_d || d.nChannels == 1) return 0;
  WorkPlane<T> first, second, third, pixels;
  if (!MakePlane(a, j.size.height, first) || !MakePlane(b, j.size.height, second) ||
      !MakePlane(d, j.size.height, third) || (j.mask && !MakePlane<T>(d.widthStep, j.size.height, pixels))) {
    return -4;
  }
  out_a(j.a.data, a.widthStep, first.Data(), first.step, j.size);
  out_b(j.b.data, b.widthStep, second.Data(), second.step, j.size);
  p.k1(first.Data(), first.step, j.alpha_a, second.Data(), second.step, j.alpha_b, third.Data(), third.step, j.size,
       j.type);
  DivideConstant(third.Data(), third.step, j.size, 1, 1, j.divide);
  if (!j.mask) {
    in_d(third.Data(), third.step, j.d.data, d.widthStep, j.size);
    return 0;
  }
  T* start = PixelStart<T>(d);
  const int coi = d.roi->coi;
  (d.nChannels == 3 ? p.c3 : p.c4)(start, d.widthStep, pixels.Data(), pixels.step, j.size);
  in_d(third.Data(), third.step, pixels.Data() + (coi - 1), pixels.step, j.size);
  (d.nChannels == 3 ? p.c3m : p.c4m)(pixels.Data(), pixels.step, start, d.widthStep, j.size, j.mask->Data(),
                                     j.mask->Step());
  return 0;
}

// Plane order (or one channel): plane by plane; a fourth plane is never composited.
template <typename T>
int ConstantPlanes(const ConstantJob<T>& j) {
  const int n = RoiChannels(*j.d.image);
  const int planes = n == 4 ? 3 : n;
  WorkPlane<T> result;
  if (j.mask && !MakePlane<T>(j.d.image->widthStep, j.size.height, result)) return -4;
  Place<T> a = j.a, b = j.b, d = j.d;
  for (int i = 0; i < planes; ++i) {
    T* target = j.mask ? result.Data() : d.data;
    const int step = j.mask ? result.step : d.image->widthStep;
    j.p.k1(a.data, a.image->widthStep, j.alpha_a, b.data, b.image->widthStep, j.alpha_b, target, step, j.size, j.type);
    DivideConstant(target, step, j.size, 1, 1, j.divide);
    if (j.mask) j.p.c1m(target, step, d.data, d.image->widthStep, j.size, j.mask->Data(), j.mask->Step());
    a.data = IplOffset(a.data, a.plane);
    b.data = IplOffset(b.data, b.plane);
    d.data = IplOffset(d.data, d.plane);
  }
  return 0;
}

// Planes only when every image lies in planes or has one channel, so no plane step ever runs
// past an interleaved image.
bool PlaneWise(const IplImage& image) { return image.dataOrder == 1 || image.nChannels == 1; }

template <typename T>
int CompositeConstant(const AlphaPrimitives<T>& p, const IplImage& a, const IplImage& b, const IplImage& d, int aA,
                      int aB, int type, int divide) {
  IppiSize size{};
  ownCommonRoi3(&a, &b, &d, &size);
  if (size.width <= 0 || size.height <= 0) return 0;
  float result[4] = {1, 1, 1, 1};
  if (divide) ownResultAlphaC(result, aA, aB, type, static_cast<float>(kFull<T>));
  const bool planes = d.dataOrder == 1 || (a.nChannels == 1 && b.nChannels == 1 && d.nChannels == 1);
  if (planes && !(PlaneWise(a) && PlaneWise(b) && PlaneWise(d))) return 0;
  if (!planes && (a.dataOrder | b.dataOrder)) return 0;
  CombinedMask mask;
  const bool masked = a.maskROI || b.maskROI || d.maskROI;
  if (masked && !mask.Build({&a, &b, &d}, size)) return -4;
  const auto clamp = [](int value) { return static_cast<T>(std::min<int64_t>(value, kFull<T>)); };
  const ConstantJob<T> job{p, PlaceOf<T>(a), PlaceOf<T>(b), PlaceOf<T>(d), clamp(aA), clamp(aB),
                           static_cast<IppiAlphaType>(type), result[0], size, masked ? &mask : nullptr};
  if (planes) return ConstantPlanes(job);
  const int n = RoiChannels(d);
  if (n == 3 || n == 4) return ConstantPixels(job, n);
  return n == 1 ? ConstantChannel(job) : 0;
}

// ---- Per-pixel alphas ----

// A one-channel alpha plane of an image over a size: its own samples when they can be used as
// they lie (a plane whose step is `step`, or any step when `step` is 0), else a copy.
template <typename T>
struct AlphaPlane {
  T* data = nullptr;
  int step = 0;
  WorkPlane<T> copy;
  bool Copied() const { return copy.block != nullptr; }
};

// Where an image keeps its alpha: channel alphaChannel - 1 (0 without one) from its region's
// pixel start, or that plane; `pixel` is the distance between samples.
template <typename T>
T* AlphaStart(const IplImage& image, int* pixel) {
  const int channel = image.alphaChannel > 0 ? image.alphaChannel - 1 : 0;
  if (image.dataOrder == 1 || image.nChannels == 1) {
    *pixel = 1;
    const Place<T> place = PlaceOf<T>(image);
    const int coi = image.roi ? image.roi->coi : 0;
    return IplOffset(place.data, static_cast<int64_t>(channel - (coi > 0 ? coi - 1 : 0)) * place.plane);
  }
  *pixel = image.nChannels;
  return PixelStart<T>(image) + channel;
}

template <typename T>
bool TakeAlpha(const AlphaPrimitives<T>& p, const IplImage& image, IppiSize size, bool invert, int step,
               AlphaPlane<T>& plane) {
  int pixel = 1;
  T* start = AlphaStart<T>(image, &pixel);
  if (pixel == 1 && !invert && (step == 0 || step == image.widthStep)) {
    plane.data = start;
    plane.step = image.widthStep;
    return true;
  }
  const IplCopy<T> out = ChannelOut(p, pixel);
  const int64_t row = step ? step : static_cast<int64_t>(size.width) * static_cast<int64_t>(sizeof(T));
  if (!out || !MakePlane<T>(row, size.height, plane.copy)) return false;
  plane.data = plane.copy.Data();
  plane.step = step ? step : plane.copy.step;
  out(start, image.widthStep, plane.data, plane.step, size);
  if (invert) {
    for (int y = 0; y < size.height; ++y) {
      T* values = IplOffset(plane.data, static_cast<int64_t>(y) * plane.step);
      for (int x = 0; x < size.width; ++x) values[x] = static_cast<T>(kFull<T> - values[x]);
    }
  }
  return true;
}

// Writes an alpha plane into an image's alpha (channel or plane), under the mask when given.
template <typename T>
void PutAlpha(const AlphaPrimitives<T>& p, const IplImage& image, const T* alpha, int alpha_step, IppiSize size,
              const CombinedMask* mask) {
  int pixel = 1;
  T* start = AlphaStart<T>(image, &pixel);
  if (pixel == 1) {
    if (mask) p.c1m(alpha, alpha_step, start, image.widthStep, size, mask->Data(), mask->Step());
    else p.c1(alpha, alpha_step, start, image.widthStep, size);
    return;
  }
  const IplCopy<T> in = ChannelIn(p, pixel), out = ChannelOut(p, pixel);
  if (!in) return;
  if (!mask) return void(in(alpha, alpha_step, start, image.widthStep, size));
  WorkPlane<T> work;
  if (!MakePlane<T>(static_cast<int64_t>(size.width) * static_cast<int64_t>(sizeof(T)), size.height, work)) return;
  out(start, image.widthStep, work.Data(), work.step, size);
  p.c1m(alpha, alpha_step, work.Data(), work.step, size, mask->Data(), mask->Step());
  in(work.Data(), work.step, start, image.widthStep, size);
}

// Four interleaved channels: colour in 0 to 2, alpha in 3.
template <typename T>
struct Ac4 {
  WorkPlane<T> buffer;
  IppiSize size{};
  T* Data() const { return buffer.Data(); }
  int Step() const { return buffer.step; }
  Channel<T> Samples(int c) const { return {Data() + c, Step(), 4}; }
};

template <typename T>
bool MakeAc4Buffer(IppiSize size, Ac4<T>& out) {
  out.size = size;
  return size.width > 0 && size.height > 0 &&
         MakePlane<T>(static_cast<int64_t>(size.width) * 4 * static_cast<int64_t>(sizeof(T)), size.height, out.buffer);
}

template <typename T>
bool MakeAc4(const AlphaPrimitives<T>& p, const IplImage& colour, const IplImage& alpha, bool invert, Ac4<T>& out) {
  IppiSize size{};
  ownCommonRoi2(&colour, &alpha, &size);
  const int n = colour.nChannels;
  if ((n != 1 && n != 3 && n != 4) || (n > 1 && colour.dataOrder == 1) || !MakeAc4Buffer(size, out)) return false;
  const Place<T> c = PlaceOf<T>(colour);
  if (n == 1) {
    p.c1c4(c.data, colour.widthStep, out.Data(), out.Step(), size);
  } else if (n == 4) {
    (HasCoi(colour) ? p.c4cr : p.ac4)(c.data, colour.widthStep, out.Data(), out.Step(), size);
  } else if (!HasCoi(colour)) {
    p.c3ac4(c.data, colour.widthStep, out.Data(), out.Step(), size);
  } else {
    WorkPlane<T> named;
    if (!MakePlane<T>(static_cast<int64_t>(size.width) * static_cast<int64_t>(sizeof(T)), size.height, named)) {
      return false;
    }
    p.c3c1(c.data, colour.widthStep, named.Data(), named.step, size);
    p.c1c4(named.Data(), named.step, out.Data(), out.Step(), size);
  }
  AlphaPlane<T> plane;
  if (!TakeAlpha(p, alpha, size, invert, 0, plane)) return false;
  p.c1c4(plane.data, plane.step, out.Data() + 3, out.Step(), size);
  return true;
}

// The images of one per-pixel composite and the sources of its alphas.
struct PixelImages {
  const IplImage *a, *alpha_a, *b, *alpha_b, *d, *alpha_d;
  bool invert_b;
};

bool Masked(const PixelImages& im) { return im.a->maskROI || im.b->maskROI || im.d->maskROI; }

// The combined mask of all six images over the working size.
bool BuildMask(const PixelImages& im, IppiSize size, CombinedMask& mask) {
  return mask.Build({im.a, im.alpha_a, im.b, im.alpha_b, im.d, im.alpha_d}, size);
}

// The smallest width and height of three working forms.
template <typename Form>
IppiSize Smallest(const Form& a, const Form& b, const Form& d) {
  return {std::min({a.size.width, b.size.width, d.size.width}), std::min({a.size.height, b.size.height, d.size.height})};
}

IppiSize MaskedRoi(const IplImage& image) {
  IppiSize size{};
  ownRoiSizeMasked(&image, &size);
  return size;
}

template <typename T>
struct PixelJob {
  const AlphaPrimitives<T>& p;
  PixelImages images;
  IppiAlphaType type;
  bool divide;
};

template <typename T>
void WriteColour(const AlphaPrimitives<T>& p, const Ac4<T>& buffer, const IplImage& d, IppiSize size,
                 const CombinedMask* mask) {
  const int n = d.nChannels;
  const Place<T> place = PlaceOf<T>(d);
  const int step = d.widthStep;
  if (n == 4 && !HasCoi(d)) {
    if (mask) p.ac4m(buffer.Data(), buffer.Step(), place.data, step, size, mask->Data(), mask->Step());
    else p.ac4(buffer.Data(), buffer.Step(), place.data, step, size);
    return;
  }
  if (n == 4 && !mask) return void(p.c4cr(buffer.Data(), buffer.Step(), place.data, step, size));
  if (n == 3 && !HasCoi(d) && !mask) return void(p.ac4c3(buffer.Data(), buffer.Step(), place.data, step, size));
  WorkPlane<T> result;
  if (!MakePlane<T>(step, size.height, result)) return;
  if (n == 1 || (n == 3 && !HasCoi(d))) {
    (n == 1 ? p.c4c1 : p.ac4c3)(buffer.Data(), buffer.Step(), result.Data(), result.step, size);
    if (mask) (n == 1 ? p.c1m : p.c3m)(result.Data(), result.step, place.data, step, size, mask->Data(), mask->Step());
    else p.c1(result.Data(), result.step, place.data, step, size);
    return;
  }
  // One named channel of three or four: channel 0 of the composite goes into it.
  WorkPlane<T> named;
  if (!MakePlane<T>(static_cast<int64_t>(size.width) * static_cast<int64_t>(sizeof(T)), size.height, named)) return;
  p.c4c1(buffer.Data(), buffer.Step(), named.Data(), named.step, size);
  const IplCopy<T> in = ChannelIn(p, n);
  if (!mask) return void(in(named.Data(), named.step, place.data, step, size));
  T* start = PixelStart<T>(d);
  (n == 3 ? p.c3 : p.c4)(start, step, result.Data(), result.step, size);
  in(named.Data(), named.step, result.Data() + (d.roi->coi - 1), result.step, size);
  (n == 3 ? p.c3m : p.c4m)(result.Data(), result.step, start, step, size, mask->Data(), mask->Step());
}

template <typename T>
int CompositePixels(const PixelJob<T>& j) {
  const AlphaPrimitives<T>& p = j.p;
  const PixelImages& im = j.images;
  if (im.d->nChannels != 1 && im.d->nChannels != 3 && im.d->nChannels != 4) return 0;
  Ac4<T> a, b, d;
  if (!MakeAc4(p, *im.a, *im.alpha_a, false, a)) return 0;
  if (!MakeAc4(p, *im.b, *im.alpha_b, im.invert_b, b)) return 0;
  if (im.alpha_d ? !MakeAc4(p, *im.d, *im.alpha_d, false, d) : !MakeAc4Buffer(MaskedRoi(*im.d), d)) return 0;
  const IppiSize size = Smallest(a, b, d);
  CombinedMask mask;
  const bool masked = Masked(im);
  if (masked && !BuildMask(im, size, mask)) return -4;
  p.pixels(a.Data(), a.Step(), b.Data(), b.Step(), d.Data(), d.Step(), size, j.type);
  if (j.divide) {
    const Channel<T> colour[3] = {d.Samples(0), d.Samples(1), d.Samples(2)};
    DividePerPixel(colour, 3, a.Samples(3), b.Samples(3), size, j.type);
  }
  WriteColour(p, d, *im.d, size, masked ? &mask : nullptr);
  if (!im.alpha_d) return 0;
  AlphaPlane<T> alpha;
  if (!MakePlane<T>(static_cast<int64_t>(size.width) * static_cast<int64_t>(sizeof(T)), size.height, alpha.copy)) {
    return -4;
  }
  p.c4c1(d.Data() + 3, d.Step(), alpha.copy.Data(), alpha.copy.step, size);
  PutAlpha(p, *im.alpha_d, alpha.copy.Data(), alpha.copy.step, size, masked ? &mask : nullptr);
  return 0;
}

// Four planes: colour planes 0 to 2 (the last repeated when fewer), alpha plane 3, one step.
template <typename T>
struct Ap4 {
  T* planes[4] = {};
  int step = 0;
  IppiSize size{};
  AlphaPlane<T> alpha;
  WorkPlane<T> block;
};

template <typename T>
int ColourPlanes(const IplImage& image) {
  const int n = RoiChannels(image);
  return n == 4 ? 3 : std::min(n, 3);
}

template <typename T>
bool MakeAp4(const AlphaPrimitives<T>& p, const IplImage& colour, const IplImage& alpha, bool invert, Ap4<T>& out) {
  ownCommonRoi2(&colour, &alpha, &out.size);
  if (out.size.width <= 0 || out.size.height <= 0 || !PlaneWise(colour)) return false;
  const Place<T> c = PlaceOf<T>(colour);
  const int count = ColourPlanes<T>(colour);
  for (int i = 0; i < 3; ++i) out.planes[i] = IplOffset(c.data, static_cast<int64_t>(std::min(i, count - 1)) * c.plane);
  out.step = colour.widthStep;
  if (!TakeAlpha(p, alpha, out.size, invert, out.step, out.alpha)) return false;
  out.planes[3] = out.alpha.data;
  return true;
}

// A new block of four planes of a size, rows of the size's width.
template <typename T>
bool MakeAp4Block(IppiSize size, Ap4<T>& out) {
  out.size = size;
  const int64_t row = static_cast<int64_t>(size.width) * static_cast<int64_t>(sizeof(T));
  if (size.width <= 0 || size.height <= 0 || !MakePlane<T>(row, size.height * 4, out.block)) return false;
  out.step = out.block.step;
  for (int i = 0; i < 4; ++i) out.planes[i] = IplOffset(out.block.Data(), static_cast<int64_t>(i) * size.height * out.step);
  return true;
}

template <typename T>
int CompositePlanes(const PixelJob<T>& j) {
  const AlphaPrimitives<T>& p = j.p;
  const PixelImages& im = j.images;
  Ap4<T> a, b, d;
  if (!MakeAp4(p, *im.a, *im.alpha_a, false, a) || !MakeAp4(p, *im.b, *im.alpha_b, im.invert_b, b)) return 0;
  const bool masked = Masked(im);
  const bool in_place = im.alpha_d && !masked;
  if (in_place ? !MakeAp4(p, *im.d, *im.alpha_d, false, d) : !MakeAp4Block(MaskedRoi(*im.d), d)) return 0;
  const IppiSize size = Smallest(a, b, d);
  CombinedMask mask;
  if (masked && !BuildMask(im, size, mask)) return -4;
  p.planes(a.planes, a.step, b.planes, b.step, d.planes, d.step, size, j.type);
  const int count = ColourPlanes<T>(*im.d);
  if (j.divide) {
    Channel<T> colour[3];
    for (int i = 0; i < count; ++i) colour[i] = {d.planes[i], d.step, 1};
    DividePerPixel(colour, count, Channel<T>{a.planes[3], a.step, 1}, Channel<T>{b.planes[3], b.step, 1}, size,
                   j.type);
  }
  const CombinedMask* under = masked ? &mask : nullptr;
  if (!in_place) {
    const Place<T> target = PlaceOf<T>(*im.d);
    for (int i = 0; i < count; ++i) {
      T* plane = IplOffset(target.data, static_cast<int64_t>(i) * target.plane);
      if (under) p.c1m(d.planes[i], d.step, plane, im.d->widthStep, size, mask.Data(), mask.Step());
      else p.c1(d.planes[i], d.step, plane, im.d->widthStep, size);
    }
  }
  if (im.alpha_d && (!in_place || d.alpha.Copied())) PutAlpha(p, *im.alpha_d, d.planes[3], d.step, size, under);
  return 0;
}

template <typename T>
int CompositePerPixel(const AlphaPrimitives<T>& p, const PixelImages& images, int type, int divide) {
  const PixelJob<T> job{p, images, static_cast<IppiAlphaType>(type), divide != 0};
  const bool planes = images.a->dataOrder == 1 && images.b->dataOrder == 1 && images.d->dataOrder == 1;
  return planes ? CompositePlanes(job) : CompositePixels(job);
}

}  // namespace

int ownAlphaType(int compositeType, int premulAlpha) {
  if (compositeType < 0 || compositeType > 5 || (premulAlpha != 0 && premulAlpha != 1)) return 0;
  return compositeType + 6 * premulAlpha;
}

void ownResultAlphaC(float result[4], int aA, int aB, int alphaType, float m) {
  const float a = static_cast<float>(aA) * (1.0f / m), b = static_cast<float>(aB) * (1.0f / m);
  float alpha = 1.0f;
  if (aA != 0 || aB != 0) {
    switch (alphaType) {
      case 0: case 6: alpha = a + (1.0f - a) * b; break;
      case 1: case 7: alpha = a * b; break;
      case 2: case 8: alpha = a * (1.0f - b); break;
      case 3: case 9: alpha = (1.0f - a) * b + b * a; break;
      case 4: case 10: alpha = a * (1.0f - b) + (1.0f - a) * b; break;
      case 5: case 11: alpha = a + b; break;
      default: break;
    }
  }
  std::fill(result, result + 4, alpha);
}

IplImage* ownMask1uTo8u(const IplImage* mask) {
  if (!mask || !mask->imageData || mask->width <= 0 || mask->height <= 0) return nullptr;
  if (static_cast<int64_t>(mask->widthStep) * 8 < mask->width) return nullptr;
  IplImage* expanded = ownCreateImageHeader(1, 0, IPL_DEPTH_8U, "Gray", "GRAY", 0, 0, 4, mask->width, mask->height,
                                            nullptr, nullptr, nullptr, nullptr);
  if (!expanded) return nullptr;
  iplAllocateImage(expanded, 0, 0);
  if (!expanded->imageData) {
    iplDeallocate(expanded, IPL_IMAGE_HEADER);
    return nullptr;
  }
  for (int y = 0; y < mask->height; ++y) {
    const auto* bits = reinterpret_cast<const uint8_t*>(mask->imageData) + static_cast<int64_t>(y) * mask->widthStep;
    auto* out = reinterpret_cast<uint8_t*>(expanded->imageData) + static_cast<int64_t>(y) * expanded->widthStep;
    for (int x = 0; x < mask->width; ++x) out[x] = (bits[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
  }
  return expanded;
}

void iplAlphaCompositeC(IplImage* srcA, IplImage* srcB, IplImage* dst, int compositeType, int aA, int aB,
                        int premulAlpha, int divideMode) {
  constexpr const char* kName = "iplAlphaCompositeC";
  if (RefuseHeaders(kName, {srcA, srcB, dst}, {})) return;
  const IplImage &a = *srcA, &b = *srcB, &d = *dst;
  if (RefuseShared(kName, a, b, d)) return;
  if (Refuse(kName, {
          {aA < 0 && a.alphaChannel < 1, "srcA->alphaChannel < 1", __LINE__},
          {aA < 0 && a.alphaChannel > a.nChannels, "srcA->alphaChannel > srcA->nChannels", __LINE__},
          {aB < 0 && b.alphaChannel < 1, "srcB->alphaChannel < 1", __LINE__},
          {aB < 0 && b.alphaChannel > b.nChannels, "srcB->alphaChannel > srcB->nChannels", __LINE__},
      })) {
    return;
  }
  if (RefuseModes(kName, compositeType, premulAlpha, divideMode) || RefuseTiles(kName, a, b, d)) return;
  if (a.nChannels != d.nChannels || b.nChannels != d.nChannels) return;
  const int type = ownAlphaType(compositeType, premulAlpha);
  // Constants on the 8-bit scale; 16-bit images take a | a << 8 (255 becomes 65535).
  const auto widen = [](int value) { return value | (value << 8); };
  if (d.depth == IPL_DEPTH_8U) {
    CompositeConstant(k8u, a, b, d, aA, aB, type, divideMode);
  } else {
    CompositeConstant(k16u, a, b, d, widen(aA), widen(aB), type, divideMode);
  }
}

void iplAlphaComposite(IplImage* srcA, IplImage* srcB, IplImage* dst, int compositeType, IplImage* alphaSrcA,
                       IplImage* alphaSrcB, IplImage* alphaDst, int premulAlpha, int divideMode) {
  constexpr const char* kName = "iplAlphaComposite";
  if (RefuseHeaders(kName, {srcA, srcB, dst}, {alphaSrcA, alphaSrcB, alphaDst})) return;
  const IplImage &a = *srcA, &b = *srcB, &d = *dst;
  if (RefuseShared(kName, a, b, d)) return;
  if (Refuse(kName, {
          {alphaSrcA && alphaSrcA->depth != d.depth, "alphaSrcA->depth != dst->depth", __LINE__},
          {!alphaSrcA && a.alphaChannel < 1, "srcA->alphaChannel < 1", __LINE__},
          {!alphaSrcA && a.alphaChannel > a.nChannels, "srcA->alphaChannel > srcA->nChannels", __LINE__},
          {alphaSrcB && alphaSrcB->depth != d.depth, "alphaSrcB->depth != dst->depth", __LINE__},
          {alphaDst && alphaDst->depth != d.depth, "alphaDst->depth != dst->depth", __LINE__},
          {alphaDst && alphaDst->alphaChannel < 1, "alphaDst->alphaChannel < 1", __LINE__},
          {alphaDst && alphaDst->alphaChannel > alphaDst->nChannels, "alphaDst->alphaChannel > alphaDst->nChannels",
           __LINE__},
      })) {
    return;
  }
  if (RefuseModes(kName, compositeType, premulAlpha, divideMode) || RefuseTiles(kName, a, b, d)) return;
  PixelImages images{&a, alphaSrcA ? alphaSrcA : &a, &b, alphaSrcB, &d, alphaDst, false};
  if (!alphaSrcB) {
    const bool own = !alphaSrcA && b.alphaChannel > 0;
    images.alpha_b = own ? &b : images.alpha_a;
    images.invert_b = !own;
  }
  if (!alphaDst && d.alphaChannel > 0) images.alpha_d = &d;
  const int type = ownAlphaType(compositeType, premulAlpha);
  if (d.depth == IPL_DEPTH_8U) {
    CompositePerPixel(k8u, images, type, divideMode);
  } else {
    CompositePerPixel(k16u, images, type, divideMode);
  }
}
