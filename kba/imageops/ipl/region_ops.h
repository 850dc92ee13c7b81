// SPDX-License-Identifier: GPL-3.0-or-later
// How the layer's per-sample operations reach the primitives: over the common region of their
// images, plane by plane (plane order, or every image one channel), or pixel by pixel with the
// three- or four-channel forms (the alpha channel left alone when the destination has one),
// or for one named channel through one-channel work planes copied out and back.
#pragma once

#include "kba/imageops/ipl/work_planes.h"

// The primitives' channel layouts.
enum class IplLayout { kC1, kC3, kC4, kAC4 };

// The channel copies between an image and a one-channel plane, by the image's channel count.
template <typename T>
struct IplChannelCopies {
  IplCopy<T> c1, c3c1, c4c1, c1c3, c1c4;
  IplCopy<T> Out(int channels) const { return channels == 1 ? c1 : channels == 3 ? c3c1 : c4c1; }
  IplCopy<T> In(int channels) const { return channels == 1 ? c1 : channels == 3 ? c1c3 : c1c4; }
};
IplChannelCopies<Ipp8u> IplCopies8u();
IplChannelCopies<Ipp16u> IplCopies16u();

template <typename T>
IplChannelCopies<T> IplCopiesOf() {
  if constexpr (sizeof(T) == 1) return IplCopies8u();
  else return IplCopies16u();
}

// True when the operation goes plane by plane.
inline bool IplPlanePath(const IplImage& destination, std::initializer_list<const IplImage*> images) {
  if (destination.dataOrder == 1) return true;
  for (const IplImage* image : images) {
    if (image->nChannels != 1) return false;
  }
  return true;
}

// Runs `op(layout, source, source step, destination, destination step, size)` over the common
// region of the two images. 0, or -4 when a work plane cannot be had (nothing written).
template <typename T, typename Op>
int IplRunUnary(const IplImage& source, IplImage& destination, Op op) {
  IppiSize size{};
  ownCommonRoi2(&source, &destination, &size);
  if (size.width <= 0 || size.height <= 0) return 0;
  Place<T> s = PlaceOf<T>(source), d = PlaceOf<T>(destination);
  const int ss = source.widthStep, ds = destination.widthStep;
  const int n = RoiChannels(destination);
  if (IplPlanePath(destination, {&source, &destination})) {
    const int planes = n == 4 && destination.alphaChannel ? 3 : n;
    for (int i = 0; i < planes; ++i) {
      op(IplLayout::kC1, s.data, ss, d.data, ds, size);
      s.data = IplOffset(s.data, s.plane), d.data = IplOffset(d.data, d.plane);
    }
    return 0;
  }
  if (n == 3 || n == 4) {
    const IplLayout layout = n == 3 ? IplLayout::kC3 : destination.alphaChannel ? IplLayout::kAC4 : IplLayout::kC4;
    op(layout, s.data, ss, d.data, ds, size);
    return 0;
  }
  if (n != 1) return 0;
  WorkPlane<T> in, out;
  if (!MakePlane(source, size.height, in) || !MakePlane(destination, size.height, out)) return -4;
  const IplChannelCopies<T> copies = IplCopiesOf<T>();
  copies.Out(source.nChannels)(s.data, ss, in.Data(), in.step, size);
  op(IplLayout::kC1, in.Data(), in.step, out.Data(), out.step, size);
  copies.In(destination.nChannels)(out.Data(), out.step, d.data, ds, size);
  return 0;
}

// The same with two sources: `op(layout, a, a step, b, b step, destination, its step, size)`.
template <typename T, typename Op>
int IplRunBinary(const IplImage& a, const IplImage& b, IplImage& destination, Op op) {
  IppiSize size{};
  ownCommonRoi3(&a, &b, &destination, &size);
  if (size.width <= 0 || size.height <= 0) return 0;
  Place<T> pa = PlaceOf<T>(a), pb = PlaceOf<T>(b), d = PlaceOf<T>(destination);
  const int as = a.widthStep, bs = b.widthStep, ds = destination.widthStep;
  const int n = RoiChannels(destination);
  if (IplPlanePath(destination, {&a, &b, &destination})) {
    const int planes = n == 4 && destination.alphaChannel ? 3 : n;
    for (int i = 0; i < planes; ++i) {
      op(IplLayout::kC1, pa.data, as, pb.data, bs, d.data, ds, size);
      pa.data = IplOffset(pa.data, pa.plane), pb.data = IplOffset(pb.data, pb.plane);
      d.data = IplOffset(d.data, d.plane);
    }
    return 0;
  }
  if (n == 3 || n == 4) {
    const IplLayout layout = n == 3 ? IplLayout::kC3 : destination.alphaChannel ? IplLayout::kAC4 : IplLayout::kC4;
    op(layout, pa.data, as, pb.data, bs, d.data, ds, size);
    return 0;
  }
  if (n != 1) return 0;
  WorkPlane<T> first, second, out;
  if (!MakePlane(a, size.height, first) || !MakePlane(b, size.height, second) ||
      !MakePlane(destination, size.height, out)) {
    return -4;
  }
  const IplChannelCopies<T> copies = IplCopiesOf<T>();
  copies.Out(a.nChannels)(pa.data, as, first.Data(), first.step, size);
  copies.Out(b.nChannels)(pb.data, bs, second.Data(), second.step, size);
  op(IplLayout::kC1, first.Data(), first.step, second.Data(), second.step, out.Data(), out.step, size);
  copies.In(destination.nChannels)(out.Data(), out.step, d.data, ds, size);
  return 0;
}
