// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/neighbourhood.h"

#include <algorithm>

#include "kba/imageops/ipl/bordered_copy.h"
#include "kba/imageops/ipl/export_frame.h"
#include "kba/imageops/ipl/float_mode.h"
#include "kba/imageops/ipl/region_ops.h"
#include "kba/kim_depth.h"
#include "kba/kim/image_object.h"
#include "platform/ipp/ippi_filter_pattern.h"
#include "platform/ipp/ippi_rank_filters.h"

namespace {

constexpr const char* kFile = "kim\\kimipp";

int Fail(int status, const char* operation, const char* text) {
  return ownReportError(status, operation, text, kFile, __LINE__);
}

template <typename T>
using Filter = IppStatus (*)(const T*, int, T*, int, IppiSize, IppiSize, IppiPoint);

// The four layouts of one filter.
template <typename T>
struct Filters {
  Filter<T> c1, c3, c4, ac4;
};
const Filters<Ipp8u> kBox8{ippiFilterBox_8u_C1R, ippiFilterBox_8u_C3R, ippiFilterBox_8u_C4R, ippiFilterBox_8u_AC4R};
const Filters<Ipp16u> kBox16{ippiFilterBox_16u_C1R, ippiFilterBox_16u_C3R, ippiFilterBox_16u_C4R,
                             ippiFilterBox_16u_AC4R};
const Filters<Ipp8u> kMedian8{ippiFilterMedian_8u_C1R, ippiFilterMedian_8u_C3R, ippiFilterMedian_8u_C4R,
                              ippiFilterMedian_8u_AC4R};
const Filters<Ipp16u> kMedian16{ippiFilterMedian_16u_C1R, ippiFilterMedian_16u_C3R, ippiFilterMedian_16u_C4R,
                                ippiFilterMedian_16u_AC4R};

// The source region's first pixel inside a bordered copy.
template <typename T>
const T* RegionStart(const IplImage& source, const IplBorderedCopy<T>& copy, IppiPoint anchor, int channels) {
  const int x = source.roi ? std::max(source.roi->xOffset, 0) : 0;
  const int y = source.roi ? std::max(source.roi->yOffset, 0) : 0;
  return reinterpret_cast<const T*>(reinterpret_cast<const char*>(copy.Interior(anchor, channels)) +
                                    static_cast<int64_t>(y) * copy.step) +
         static_cast<int64_t>(x) * channels;
}

// The filter over the common region: whole pixels (three or four channels) straight from a
// bordered copy of the source into the destination, or one channel through planes. 0, or -4
// without memory.
template <typename T>
int RunFilter(const Filters<T>& filters, const IplImage& source, IplImage& destination, IppiSize mask,
              IppiPoint anchor) {
  IppiSize size{};
  ownCommonRoi2(&source, &destination, &size);
  if (size.width <= 0 || size.height <= 0) return 0;
  const Place<T> target = PlaceOf<T>(destination);
  const int n = RoiChannels(destination);
  if (n == 3 || n == 4) {
    // Whole pixels are read and written interleaved.
    if (source.dataOrder == 1 || destination.dataOrder == 1) return -50;
    if (source.nChannels != n) return 0;
    IplBorderedCopy<T> copy;
    if (!MakeBorderedCopy(source, reinterpret_cast<const T*>(source.imageData), n, mask, anchor, copy)) return -4;
    const Filter<T> filter = n == 3 ? filters.c3 : destination.alphaChannel ? filters.ac4 : filters.c4;
    filter(RegionStart(source, copy, anchor, n), copy.step, target.data, destination.widthStep, size, mask, anchor);
    return 0;
  }
  if (n != 1) return 0;
  // One channel: the source's named (or only) channel as a plane of the whole image.
  WorkPlane<T> plane, result;
  const IppiSize whole{source.width, source.height};
  if (!MakePlane(source, source.height, plane) || !MakePlane(destination, size.height, result)) return -4;
  const int coi = source.roi && source.roi->coi > 0 ? source.roi->coi - 1 : 0;
  const T* first = reinterpret_cast<const T*>(source.imageData) + (source.dataOrder == 0 ? coi : 0);
  const T* channel = source.dataOrder == 1 ? IplOffset(first, static_cast<int64_t>(coi) * source.widthStep * source.height)
                                          : first;
  const IplChannelCopies<T> copies = IplCopiesOf<T>();
  copies.Out(source.dataOrder == 1 ? 1 : source.nChannels)(channel, source.widthStep, plane.Data(), plane.step, whole);
  IplImage plane_header = source;
  plane_header.nChannels = 1, plane_header.widthStep = plane.step, plane_header.dataOrder = 0;
  IplBorderedCopy<T> copy;
  if (!MakeBorderedCopy(plane_header, plane.Data(), 1, mask, anchor, copy)) return -4;
  filters.c1(RegionStart(source, copy, anchor, 1), copy.step, result.Data(), result.step, size, mask, anchor);
  copies.In(destination.dataOrder == 1 ? 1 : destination.nChannels)(result.Data(), result.step, target.data,
                                                                    destination.widthStep, size);
  return 0;
}

// The checks iplBlur and iplMedianFilter share; false after a report.
bool CheckWindow(const IplImage* s, const IplImage* d, int cols, int rows, int ax, int ay, const char* name) {
  if (ownCheckImageHeader(s) != 0 || ownCheckImageHeader(d) != 0) {
    return Fail(ownGetErrStatus(), name, "Incorrect Image"), false;
  }
  if (s->depth != d->depth) return Fail(-5, name, "(srcImage->depth!=dstImage->depth)"), false;
  if (rows < 0 || cols < 0) return Fail(-5, name, "(nRows<0||nCols<0)"), false;
  if (ax < 0 || ay < 0) return Fail(-5, name, "(anchorX<0||anchorY<0)"), false;
  if (ax >= cols || ay >= rows) return Fail(-5, name, "(anchorX>=nCols||anchorY>=nRows)"), false;
  return true;
}

bool AlphaOnly(const IplImage& image) {
  return image.nChannels == 1 && image.alphaChannel != 0 && !(image.roi && image.roi->coi != 0);
}

bool ValidWindow(int cols, int rows, int ax, int ay) {
  return cols > 0 && rows > 0 && ax >= 0 && ay >= 0 && ax < cols && ay < rows;
}

}  // namespace

void iplBlur(IplImage* s, IplImage* d, int cols, int rows, int ax, int ay) {
  constexpr const char* kName = "iplBlur";
  if (!CheckWindow(s, d, cols, rows, ax, ay, kName)) return;
  if (cols == 1 && rows == 1) return void(iplCopy(s, d));
  if (AlphaOnly(*s) || AlphaOnly(*d)) return;
  if (s->tileInfo || d->tileInfo) return void(Fail(-50, kName, ""));
  const IppiSize mask{cols, rows};
  const IppiPoint anchor{ax, ay};
  int result = 0;
  switch (s->depth) {
    case IPL_DEPTH_8U: result = RunFilter(kBox8, *s, *d, mask, anchor); break;
    case IPL_DEPTH_16U: result = RunFilter(kBox16, *s, *d, mask, anchor); break;
    default: return void(Fail(-50, kName, ""));
  }
  if (result == -4) Fail(-4, kName, "Not enough memory");
  if (result == -50) Fail(-50, kName, "");
}

void iplMedianFilter(IplImage* s, IplImage* d, int cols, int rows, int ax, int ay) {
  constexpr const char* kName = "iplMedianFilter";
  if (!CheckWindow(s, d, cols, rows, ax, ay, kName)) return;
  if (s->nChannels != d->nChannels) return void(Fail(-5, kName, "(srcImage->nChannels!=dstImage->nChannels)"));
  if (s->alphaChannel != d->alphaChannel) {
    return void(Fail(-5, kName, "(srcImage->alphaChannel!=dstImage->alphaChannel)"));
  }
  if (s->alphaChannel != 0 && s->alphaChannel != s->nChannels) {
    return void(Fail(-5, kName, "(srcImage->alphaChannel!=0)&&(srcImage->alphaChannel!=srcImage->nChannels)"));
  }
  if (s == d || s->imageData == d->imageData) return void(Fail(-5, kName, "(srcImage==dstImage)"));
  if (s->depth == IPL_DEPTH_32F) return void(Fail(-5, kName, "srcImage->depth==32"));
  if (s->depth != IPL_DEPTH_1U && s->dataOrder != d->dataOrder) {
    return void(Fail(-5, kName, "(srcImage->dataOrder!=dstImage->dataOrder)"));
  }
  if (RoiChannels(*s) != RoiChannels(*d)) return void(Fail(-15, kName, ""));
  if (cols == 1 && rows == 1) return void(iplCopy(s, d));
  if (AlphaOnly(*s) || AlphaOnly(*d)) return;
  const IppiSize mask{cols % 2 ? cols : cols + 1, rows % 2 ? rows : rows + 1};
  const IppiPoint anchor{ax, ay};
  if (s->tileInfo || d->tileInfo) return void(Fail(-50, kName, ""));
  if (s->depth != IPL_DEPTH_8U && s->depth != IPL_DEPTH_16U) return void(Fail(-50, kName, ""));
  if (s->maskROI || d->maskROI) return;
  const int result = s->depth == IPL_DEPTH_8U ? RunFilter(kMedian8, *s, *d, mask, anchor)
                                              : RunFilter(kMedian16, *s, *d, mask, anchor);
  if (result == -4) Fail(-4, kName, "Not enough memory");
  if (result == -50) Fail(-50, kName, "");
}

int IPLBlur(HIMAGE source, HIMAGE destination, int cols, int rows, int ax, int ay) {
  const IplFloatingPointScope floating_point;
  if (!source || !destination || KIMbpp(source) != KIMbpp(destination) || !ValidWindow(cols, rows, ax, ay) ||
      KIMWidth(source) != KIMWidth(destination) || KIMHeight(source) != KIMHeight(destination)) {
    return 0;
  }
  const IplImageFrame from(source), to(destination);
  return IplRunExport({&from, &to}, [&] {
    ownSetBorderMode(from.Get(), 1, 15, 0);
    iplBlur(from.Get(), to.Get(), cols, rows, ax, ay);
  });
}

int IPLBlurCenter(HIMAGE source, HIMAGE destination, int size) {
  return IPLBlur(source, destination, size, size, size / 2, size / 2);
}

int IPLFixedFilter(HIMAGE, HIMAGE, KIMIplFilter) { return 0; }

HIMAGE IPLMedianFilter(HIMAGE image, int cols, int rows, int ax, int ay) {
  const IplFloatingPointScope floating_point;
  if (!image || !ValidWindow(cols, rows, ax, ay)) return 0;
  const int bits = KIMbpp(image);
  KimImageRef converted;
  HIMAGE working = image;
  if ((bits == 48 && (ax > 1 || ay > 1)) || (bits > 1 && bits < 24)) {
    converted.Reset(KIMColorConvert(image, 24, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 0, nullptr, nullptr));
    if (!converted) return 0;
    working = converted.Get();
  }
  KimImageRef result(KIMCreateImage(KIMWidth(working), KIMHeight(working), KIMbpp(working)));
  if (!result) return 0;
  const IplImageFrame from(working), to(result.Get());
  if (!IplRunExport({&from, &to}, [&] {
        ownSetBorderMode(from.Get(), 1, 15, 0);
        iplMedianFilter(from.Get(), to.Get(), cols, rows, ax, ay);
      })) {
    return 0;
  }
  if (bits != 48 || KIMbpp(result.Get()) == 48) return result.Detach();
  KimImageRef deep(KimCreateImageEx(KIMWidth(image), KIMHeight(image), 48, 0, 1));
  if (!deep || !KimConvertColors(result.Get(), deep.Get(), 0, 48, 0, nullptr, nullptr, 0)) return result.Detach();
  return deep.Detach();
}
