// SPDX-License-Identifier: GPL-3.0-or-later
// What the IPL operations share to hand regions to the image primitives: an image's region
// start with its row step and plane size, one-channel work planes from the layer's allocator,
// and the channel copies of one sample type.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "kba/imageops/ipl/ipl_image.h"
#include "kba/imageops/ipl/ipl_memory.h"

// 1 when the image's region names one channel, else its channel count.
inline int RoiChannels(const IplImage& image) { return image.roi && image.roi->coi > 0 ? 1 : image.nChannels; }

template <typename T>
using IplCopy = IppStatus (*)(const T*, int, T*, int, IppiSize);

// A copy primitive of another sample type of the same width (the 16-bit copies move samples as
// they are, signed or not).
template <typename T, typename S>
IplCopy<T> IplCopyAs(IppStatus (*copy)(const S*, int, S*, int, IppiSize)) {
  static_assert(sizeof(T) == sizeof(S));
  return reinterpret_cast<IplCopy<T>>(copy);
}

template <typename T>
T* IplOffset(T* first, int64_t bytes) {
  using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(first) + bytes);
}

// An image's working address (its region start), and the distance between its planes.
template <typename T>
struct Place {
  const IplImage* image;
  T* data;
  int plane;
};

template <typename T>
Place<T> PlaceOf(const IplImage& image) {
  char* data = nullptr;
  int plane = 0, channels = 0;
  ownRoiData(&image, &data, &plane, &channels);
  return {&image, reinterpret_cast<T*>(data), plane};
}

// A work plane of region rows.
template <typename T>
struct WorkPlane {
  IplBlock block;
  int step = 0;
  T* Data() const { return reinterpret_cast<T*>(block.get()); }
};

// Rows of `row_bytes` rounded up to 32 bytes; false without memory or for a size beyond int.
template <typename T>
bool MakePlane(int64_t row_bytes, int height, WorkPlane<T>& plane) {
  const int64_t step = (row_bytes + 31) / 32 * 32;
  if (row_bytes <= 0 || height <= 0 || step * height > std::numeric_limits<int>::max()) return false;
  plane.step = static_cast<int>(step);
  plane.block.reset(static_cast<Ipp8u*>(iplMalloc(static_cast<int>(step * height))));
  return plane.block != nullptr;
}

// The plane of one channel of an image: (widthStep / channels) rounded up to 32 bytes a row.
template <typename T>
bool MakePlane(const IplImage& image, int height, WorkPlane<T>& plane) {
  return MakePlane(static_cast<int64_t>(image.widthStep) / image.nChannels, height, plane);
}
