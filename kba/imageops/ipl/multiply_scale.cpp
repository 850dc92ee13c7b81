// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/multiply_scale.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "kba/imageops/ipl/work_planes.h"

namespace {

constexpr const char* kFile = "kim\\iplalpha";

int Fail(int status, const char* operation, const char* text) {
  return ownReportError(status, operation, text, kFile, __LINE__);
}

// The typed primitives of one depth.
template <typename T>
struct Primitives {
  using Constant = IppStatus (*)(const T*, int, const T*, T*, int, IppiSize);
  using ConstantInPlace = IppStatus (*)(const T*, T*, int, IppiSize);
  using Product = IppStatus (*)(const T*, int, const T*, int, T*, int, IppiSize);
  // Indexed by layout: 0 C1, 1 C3, 2 C4, 3 AC4.
  std::array<Constant, 4> constant;
  std::array<ConstantInPlace, 4> constant_in_place;
  std::array<Product, 4> product;
  IplCopy<T> c1, c3c1, c4c1, c1c3, c1c4;
};

const Primitives<Ipp8u> k8u = {
    {ippiMulCScale_8u_C1R, ippiMulCScale_8u_C3R, ippiMulCScale_8u_C4R, ippiMulCScale_8u_AC4R},
    {ippiMulCScale_8u_C1IR, ippiMulCScale_8u_C3IR, ippiMulCScale_8u_C4IR, ippiMulCScale_8u_AC4IR},
    {ippiMulScale_8u_C1R, ippiMulScale_8u_C3R, ippiMulScale_8u_C4R, ippiMulScale_8u_AC4R},
    ippiCopy_8u_C1R, ippiCopy_8u_C3C1R, ippiCopy_8u_C4C1R, ippiCopy_8u_C1C3R, ippiCopy_8u_C1C4R};
// The 16-bit copies move samples as they are, signed or not.
const Primitives<Ipp16u> k16u = {
    {ippiMulCScale_16u_C1R, ippiMulCScale_16u_C3R, ippiMulCScale_16u_C4R, ippiMulCScale_16u_AC4R},
    {ippiMulCScale_16u_C1IR, ippiMulCScale_16u_C3IR, ippiMulCScale_16u_C4IR, ippiMulCScale_16u_AC4IR},
    {ippiMulScale_16u_C1R, ippiMulScale_16u_C3R, ippiMulScale_16u_C4R, ippiMulScale_16u_AC4R},
    IplCopyAs<Ipp16u>(ippiCopy_16s_C1R), IplCopyAs<Ipp16u>(ippiCopy_16s_C3C1R), IplCopyAs<Ipp16u>(ippiCopy_16s_C4C1R),
    IplCopyAs<Ipp16u>(ippiCopy_16s_C1C3R), IplCopyAs<Ipp16u>(ippiCopy_16s_C1C4R)};

template <typename T>
IplCopy<T> ChannelOut(const Primitives<T>& p, int channels) {
  return channels == 1 ? p.c1 : channels == 3 ? p.c3c1 : p.c4c1;
}

template <typename T>
IplCopy<T> ChannelIn(const Primitives<T>& p, int channels) {
  return channels == 1 ? p.c1 : channels == 3 ? p.c1c3 : p.c1c4;
}

int Layout(int n, bool alpha) { return n == 1 ? 0 : n == 3 ? 1 : alpha ? 3 : 2; }

// Pixel order. `b` null: by the constant; else the product of two images. One named channel
// goes through work planes: out of each source, multiplied, into the destination.
template <typename T>
int MultiplyPixels(const Primitives<T>& p, const Place<T>& a, const Place<T>* b, const T* value, const Place<T>& d,
                   IppiSize size) {
  const int n = RoiChannels(*d.image);
  const int as = a.image->widthStep, ds = d.image->widthStep;
  if (n == 3 || n == 4) {
    const int layout = Layout(n, d.image->alphaChannel != 0);
    if (b) return p.product[layout](a.data, as, b->data, b->image->widthStep, d.data, ds, size), 0;
    if (a.data == d.data) return p.constant_in_place[layout](value, d.data, ds, size), 0;
    return p.constant[layout](a.data, as, value, d.data, ds, size), 0;
  }
  if (n != 1) return 0;
  WorkPlane<T> first, second, result;
  if (!MakePlane(*a.image, size.height, first) || (b && !MakePlane(*b->image, size.height, second)) ||
      !MakePlane(*d.image, size.height, result)) {
    return -4;
  }
  ChannelOut(p, a.image->nChannels)(a.data, as, first.Data(), first.step, size);
  if (b) {
    ChannelOut(p, b->image->nChannels)(b->data, b->image->widthStep, second.Data(), second.step, size);
    p.product[0](first.Data(), first.step, second.Data(), second.step, result.Data(), result.step, size);
  } else {
    p.constant[0](first.Data(), first.step, value, result.Data(), result.step, size);
  }
  ChannelIn(p, d.image->nChannels)(result.Data(), result.step, d.data, ds, size);
  return 0;
}

// Plane order (or one-channel images): plane by plane, the alpha plane left alone.
template <typename T>
int MultiplyPlanes(const Primitives<T>& p, Place<T> a, Place<T>* b, const T* value, Place<T> d, IppiSize size) {
  const int n = RoiChannels(*d.image);
  const int planes = n == 4 && d.image->alphaChannel ? 3 : n;
  for (int i = 0; i < planes; ++i) {
    if (b) {
      p.product[0](a.data, a.image->widthStep, b->data, b->image->widthStep, d.data, d.image->widthStep, size);
      b->data = reinterpret_cast<T*>(reinterpret_cast<char*>(b->data) + b->plane);
    } else if (a.data == d.data) {
      p.constant_in_place[0](value, d.data, d.image->widthStep, size);
    } else {
      p.constant[0](a.data, a.image->widthStep, value, d.data, d.image->widthStep, size);
    }
    a.data = reinterpret_cast<T*>(reinterpret_cast<char*>(a.data) + a.plane);
    d.data = reinterpret_cast<T*>(reinterpret_cast<char*>(d.data) + d.plane);
  }
  return 0;
}

template <typename T>
int Run(const Primitives<T>& p, const IplImage& a, const IplImage* b, T constant, IplImage& d, bool planes) {
  IppiSize size{};
  if (b) {
    ownCommonRoi3(&a, b, &d, &size);
  } else {
    ownCommonRoi2(&a, &d, &size);
  }
  if (size.width <= 0 || size.height <= 0) return 0;
  const std::array<T, 4> value = {constant, constant, constant, constant};
  Place<T> first = PlaceOf<T>(a), target = PlaceOf<T>(d);
  Place<T> second = b ? PlaceOf<T>(*b) : Place<T>{};
  return planes ? MultiplyPlanes(p, first, b ? &second : nullptr, value.data(), target, size)
                : MultiplyPixels(p, first, b ? &second : nullptr, value.data(), target, size);
}

bool EightOrSixteen(const IplImage& image) { return image.depth == IPL_DEPTH_8U || image.depth == IPL_DEPTH_16U; }

}  // namespace

void iplMultiplySScale(IplImage* source, IplImage* destination, int value) {
  constexpr const char* kName = "iplMultiplySScale";
  if (ownCheckImageHeader(source) != 0 || ownCheckImageHeader(destination) != 0) {
    Fail(ownGetErrStatus(), kName, "Incorrect Image");
    return;
  }
  if (!EightOrSixteen(*source)) return void(Fail(-5, kName, "(srcImage->depth != 8) && srcImage->depth != 16"));
  if (!EightOrSixteen(*destination)) return void(Fail(-5, kName, "(dstImage->depth != 8) && dstImage->depth != 16"));
  if (source->depth != destination->depth) return void(Fail(-5, kName, "(srcImage->depth != dstImage->depth)"));
  if (source->dataOrder != destination->dataOrder) {
    return void(Fail(-5, kName, "(srcImage->dataOrder != dstImage->dataOrder)"));
  }
  if (RoiChannels(*source) != RoiChannels(*destination)) return void(Fail(-15, kName, ""));
  if (source->tileInfo || destination->tileInfo) return void(Fail(-50, kName, ""));
  if (source->maskROI || destination->maskROI) return;
  const bool planes = destination->dataOrder == 1 || (source->nChannels == 1 && destination->nChannels == 1);
  const int result = destination->depth == IPL_DEPTH_8U
                         ? Run(k8u, *source, nullptr, static_cast<Ipp8u>(std::clamp(value, 0, 255)), *destination, planes)
                         : Run(k16u, *source, nullptr, static_cast<Ipp16u>(std::clamp(value, 0, 65535)), *destination, planes);
  if (result == -4) Fail(-4, kName, "Not enough memory");
}

void iplMultiplyScale(IplImage* first, IplImage* second, IplImage* destination) {
  constexpr const char* kName = "iplMultiplyScale";
  if (ownCheckImageHeader(first) != 0 || ownCheckImageHeader(second) != 0 || ownCheckImageHeader(destination) != 0) {
    Fail(ownGetErrStatus(), kName, "Incorrect Image");
    return;
  }
  if (!EightOrSixteen(*first)) return void(Fail(-5, kName, "(srcImageA->depth != 8) && srcImageA->depth != 16"));
  if (!EightOrSixteen(*second)) return void(Fail(-5, kName, "(srcImageB->depth != 8) && srcImageB->depth != 16"));
  if (!EightOrSixteen(*destination)) return void(Fail(-5, kName, "(dstImage->depth != 8) && dstImage->depth != 16"));
  if (first->depth != destination->depth) return void(Fail(-5, kName, "(srcImageA->depth != dstImage->depth)"));
  if (second->depth != destination->depth) return void(Fail(-5, kName, "(srcImageB->depth != dstImage->depth)"));
  if (first->dataOrder != destination->dataOrder) {
    return void(Fail(-5, kName, "(srcImageA->dataOrder != dstImage->dataOrder)"));
  }
  if (second->dataOrder != destination->dataOrder) {
    return void(Fail(-5, kName, "(srcImageB->dataOrder != dstImage->dataOrder)"));
  }
  if (RoiChannels(*first) != RoiChannels(*destination) || RoiChannels(*second) != RoiChannels(*destination)) {
    return void(Fail(-15, kName, ""));
  }
  if (first->tileInfo || second->tileInfo || destination->tileInfo) return void(Fail(-50, kName, ""));
  if (first->maskROI || second->maskROI || destination->maskROI) return;
  const bool planes = destination->dataOrder == 1 ||
                      (first->nChannels == 1 && second->nChannels == 1 && destination->nChannels == 1);
  const int result = destination->depth == IPL_DEPTH_8U ? Run(k8u, *first, second, Ipp8u{0}, *destination, planes)
                                                        : Run(k16u, *first, second, Ipp16u{0}, *destination, planes);
  if (result == -4) Fail(-4, kName, "Not enough memory");
}
