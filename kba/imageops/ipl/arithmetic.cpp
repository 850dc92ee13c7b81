// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/arithmetic.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "kba/imageops/ipl/bordered_copy.h"
#include "kba/imageops/ipl/region_ops.h"
#include "platform/ipp/ippi_rank_filters.h"
#include "platform/ipp/ippi_sample_ops.h"

namespace {

// Runs per-pixel arithmetic on IPL images by handing rows of samples to ippi primitives. An
// operation first checks headers, depths and channel counts and reports a refusal through Fail,
// while an image with a mask ends it in silence. It then picks a table of primitives by sample
// depth and passes it to RunPair or RunConstant, where IplRunBinary or IplRunUnary call back with
// a layout, pointers and a size. The worker's result goes to Finish, which reports -4 and -50.
// Threshold and erosion have workers of their own, built from several primitive passes and, where
// formats or iterations need it, temporary images.
constexpr const char* kFile = "kim\\kimipp";

// Callers discard the returned value: the checks write `Fail(...), false` to report and refuse in
// one expression, and the void operations wrap the call in `void(...)` to return at once.
int Fail(int status, const char* operation, const char* text) {
  return ownReportError(status, operation, text, kFile, __LINE__);
}

// True as soon as one image carries tile information. Callers answer with a -50 report, unlike
// Masked, whose callers return without one.
bool Tiled(std::initializer_list<const IplImage*> images) {
  return std::any_of(images.begin(), images.end(), [](const IplImage* image) { return image->tileInfo; });
}

// Tested after the depth and channel checks, so a masked image with a wrong format still gets its
// error report, and only an otherwise acceptable call is passed over quietly.
bool Masked(std::initializer_list<const IplImage*> images) {
  return std::any_of(images.begin(), images.end(), [](const IplImage* image) { return image->maskROI; });
}

// The checks of the operations on a source and a destination; false after a report.
bool CheckPair(const IplImage* source, const IplImage* destination, const char* name) {
  // The header check has to come first, because the comparisons below read fields through both
  // pointers. Its failure is reported with the status left by the check, not with a fixed code.
  if (ownCheckImageHeader(source) != 0 || ownCheckImageHeader(destination) != 0) {
    return Fail(ownGetErrStatus(), name, "Incorrect Image"), false;
  }
  if (source->depth != destination->depth) return Fail(-5, name, "(srcImage->depth != dstImage->depth)"), false;
  // One-bit images are exempt from the data order rule, so a one-bit pair may differ in it and
  // still pass.
  if (source->depth != IPL_DEPTH_1U && source->dataOrder != destination->dataOrder) {
    return Fail(-5, name, "(srcImage->dataOrder != dstImage->dataOrder)"), false;
  }
  // The channel counts compared are those of the regions, not the nChannels fields, so images with
  // different totals can pass if their regions select the same number.
  if (RoiChannels(*source) != RoiChannels(*destination)) return Fail(-15, name, ""), false;
  if (Tiled({source, destination})) return Fail(-50, name, ""), false;
  return true;
}

// The checks of the operations on two sources and a destination; false after a report.
bool CheckTriple(const IplImage* a, const IplImage* b, const IplImage* d, const char* name) {
  if (ownCheckImageHeader(a) != 0 || ownCheckImageHeader(b) != 0 || ownCheckImageHeader(d) != 0) {
    return Fail(ownGetErrStatus(), name, "Incorrect Image"), false;
  }
  // Both sources are compared with the destination, which also makes them equal to each other in
  // depth, data order and region channels. Unlike in CheckPair, the data order rule has no
  // exception for one bit here; iplAnd therefore does its own checks for that depth.
  if (a->depth != d->depth) return Fail(-5, name, "(srcImageA->depth != dstImage->depth)"), false;
  if (b->depth != d->depth) return Fail(-5, name, "(srcImageB->depth != dstImage->depth)"), false;
  if (a->dataOrder != d->dataOrder) return Fail(-5, name, "(srcImageA->dataOrder != dstImage->dataOrder)"), false;
  if (b->dataOrder != d->dataOrder) return Fail(-5, name, "(srcImageB->dataOrder != dstImage->dataOrder)"), false;
  if (RoiChannels(*a) != RoiChannels(*d) || RoiChannels(*b) != RoiChannels(*d)) return Fail(-15, name, ""), false;
  if (Tiled({a, b, d})) return Fail(-50, name, ""), false;
  return true;
}

// The last int is the scale factor of the ippi Sfs functions: the result is multiplied by 2 to the
// power of minus that factor and then saturated. The tables pass 0, so results are saturated but
// not scaled.
template <typename T>
using PairForm = IppStatus (*)(const T*, int, const T*, int, T*, int, IppiSize, int);
// The constant is a pointer to one value per channel, as the multi-channel primitives expect; the
// one-channel form below takes it by value, which is why the two need separate types.
template <typename T>
using ConstantForm = IppStatus (*)(const T*, int, const T*, T*, int, IppiSize, int);
template <typename T>
using ConstantC1Form = IppStatus (*)(const T*, int, T, T*, int, IppiSize, int);

// The four layouts of a two-source form (the logic forms take no scale factor).
template <typename T>
struct PairForms {
  // Indexed by the numeric value of IplLayout, so the entries must stay in the enum's order: C1,
  // C3, C4, AC4. A swapped entry would compile, since the signatures are the same, and would run
  // the wrong channel count.
  std::array<PairForm<T>, 4> forms;
  IppStatus operator()(IplLayout layout, const T* a, int as, const T* b, int bs, T* d, int ds, IppiSize size) const {
    return forms[static_cast<int>(layout)](a, as, b, bs, d, ds, size, 0);
  }
};

// The four layouts of a constant form; every channel gets the same constant.
template <typename T>
struct ConstantForms {
  ConstantC1Form<T> c1;
  std::array<ConstantForm<T>, 3> wide;  // C3, C4, AC4
  IppStatus operator()(IplLayout layout, const T* s, int ss, T value, T* d, int ds, IppiSize size) const {
    // C1 is taken out first because its signature differs. The others then sit one place lower in
    // `wide` than in the enum, hence the minus 1 below.
    if (layout == IplLayout::kC1) return c1(s, ss, value, d, ds, size, 0);
    // Four copies serve the three wide layouts: C3 and AC4 read three of them and C4 reads four.
    // The array only has to live until the primitive returns.
    const std::array<T, 4> values = {value, value, value, value};
    return wide[static_cast<int>(layout) - 1](s, ss, values.data(), d, ds, size, 0);
  }
};

// The logic forms without a scale factor, wrapped to the same shape.
#define KELVO_LOGIC_FORM(name, type, suffix, layout, value_type)                                           \
  [](const type* s, int ss, value_type v, type* d, int ds, IppiSize size, int) {                         \
    return ippi##name##_##suffix##_##layout##R(s, ss, v, d, ds, size);                                     \
  }
// The C1 lambda takes the constant by value and the other three take a pointer. Having no
// captures, the lambdas convert to the plain function pointers that ConstantForms stores, and
// their unnamed last int absorbs the scale factor.
#define KELVO_LOGIC_FORMS(name, type, suffix)                                                              \
  ConstantForms<type> {                                                                                    \
    KELVO_LOGIC_FORM(name, type, suffix, C1, type), {                                                      \
      KELVO_LOGIC_FORM(name, type, suffix, C3, const type*), KELVO_LOGIC_FORM(name, type, suffix, C4, const type*), \
          KELVO_LOGIC_FORM(name, type, suffix, AC4, const type*)                                           \
    }                                                                                                      \
  }
// The names are pasted together, so (AddC, Ipp8u, 8u) gives ippiAddC_8u_C1RSfs and its C3, C4 and
// AC4 relatives. These already have the table's signatures and need no lambda.
#define KELVO_SFS_FORMS(name, type, suffix)                                                                \
  ConstantForms<type> {                                                                                    \
    ippi##name##_##suffix##_C1RSfs, {                                                                      \
      ippi##name##_##suffix##_C3RSfs, ippi##name##_##suffix##_C4RSfs, ippi##name##_##suffix##_AC4RSfs      \
    }                                                                                                      \
  }

// A constant is passed as an unsigned magnitude, so a negative addend cannot go through an AddC
// table; callers choose the SubC table for it instead. Both saturate: 250 + 10 gives 255 and 5 -
// 10 gives 0.
const ConstantForms<Ipp8u> kAddC8 = KELVO_SFS_FORMS(AddC, Ipp8u, 8u);
const ConstantForms<Ipp8u> kSubC8 = KELVO_SFS_FORMS(SubC, Ipp8u, 8u);
const ConstantForms<Ipp16u> kAddC16 = KELVO_SFS_FORMS(AddC, Ipp16u, 16u);
const ConstantForms<Ipp16u> kSubC16 = KELVO_SFS_FORMS(SubC, Ipp16u, 16u);
const ConstantForms<Ipp8u> kAndC8 = KELVO_LOGIC_FORMS(AndC, Ipp8u, 8u);
const ConstantForms<Ipp16u> kAndC16 = KELVO_LOGIC_FORMS(AndC, Ipp16u, 16u);
const ConstantForms<Ipp8u> kXorC8 = KELVO_LOGIC_FORMS(XorC, Ipp8u, 8u);
const ConstantForms<Ipp16u> kXorC16 = KELVO_LOGIC_FORMS(XorC, Ipp16u, 16u);

const PairForms<Ipp8u> kAdd8{{ippiAdd_8u_C1RSfs, ippiAdd_8u_C3RSfs, ippiAdd_8u_C4RSfs, ippiAdd_8u_AC4RSfs}};
const PairForms<Ipp16u> kAdd16{{ippiAdd_16u_C1RSfs, ippiAdd_16u_C3RSfs, ippiAdd_16u_C4RSfs, ippiAdd_16u_AC4RSfs}};
const PairForms<Ipp8u> kSub8{{ippiSub_8u_C1RSfs, ippiSub_8u_C3RSfs, ippiSub_8u_C4RSfs, ippiSub_8u_AC4RSfs}};
// Drops the scale factor that ippiAnd does not take, so that AND can share PairForms and RunPair
// with the sums.
#define KELVO_AND_FORM(type, suffix, layout)                                                               \
  [](const type* a, int as, const type* b, int bs, type* d, int ds, IppiSize size, int) {                 \
    return ippiAnd_##suffix##_##layout##R(a, as, b, bs, d, ds, size);                                      \
  }
const PairForms<Ipp8u> kAnd8{{KELVO_AND_FORM(Ipp8u, 8u, C1), KELVO_AND_FORM(Ipp8u, 8u, C3),
                              KELVO_AND_FORM(Ipp8u, 8u, C4), KELVO_AND_FORM(Ipp8u, 8u, AC4)}};
const PairForms<Ipp16u> kAnd16{{KELVO_AND_FORM(Ipp16u, 16u, C1), KELVO_AND_FORM(Ipp16u, 16u, C3),
                                KELVO_AND_FORM(Ipp16u, 16u, C4), KELVO_AND_FORM(Ipp16u, 16u, AC4)}};

// Sources in the order of the operation; the destination's sum or difference.
template <typename T>
int RunPair(const PairForms<T>& forms, IplImage& a, IplImage& b, IplImage& d) {
  // IplRunBinary chooses the layout and may pass pointers to planes or to interleaved pixels; the
  // lambda only forwards them to the matching form. The int returned is the runner's, not the
  // primitive's IppStatus.
  return IplRunBinary<T>(a, b, d, [&](IplLayout layout, const T* pa, int as, const T* pb, int bs, T* pd, int ds,
                                      IppiSize size) { forms(layout, pa, as, pb, bs, pd, ds, size); });
}

template <typename T>
int RunConstant(const ConstantForms<T>& forms, IplImage& s, IplImage& d, T value) {
  // The constant is captured once, so whichever layout and however many calls the runner makes,
  // the same value reaches them.
  return IplRunUnary<T>(s, d, [&](IplLayout layout, const T* ps, int ss, T* pd, int ds, IppiSize size) {
    forms(layout, ps, ss, value, pd, ds, size);
  });
}

// One-bit images as rows of whole bytes: the region's columns rounded up to bytes.
IppiSize ByteRegion(const IplImage& a, const IplImage& d) {
  IppiSize size{};
  // The size is the region common to both images, in pixels. Rounding up means 13 columns become
  // (13 + 7) / 8 = 2 bytes, so the operation also covers the 3 columns that fill up the last byte.
  ownCommonRoi2(&a, &d, &size);
  return {(size.width + 7) / 8, size.height};
}

// The result of an operation's worker: -4 is reported.
void Finish(int result, const char* name) {
  // Other results, 0 included, pass without a report, so a worker that has to signal a new kind of
  // failure needs a line here as well.
  if (result == -4) Fail(-4, name, "Not enough memory");
  if (result == -50) Fail(-50, name, "");
}

// The two-level threshold of 8-bit samples into 8-bit samples over the layer's paths.
int Threshold8(IplImage& s, IplImage& d, int level) {
  // Two passes: samples below the level become 0, then those above 0 become 255. At level 128 a
  // sample of 127 goes to 0 and stays there, while 128 survives the first pass and becomes 255 in
  // the second. The second pass works in place on the destination, so the order cannot be changed.
  const auto threshold = [level](IplLayout layout, const Ipp8u* ps, int ss, Ipp8u* pd, int ds, IppiSize size) {
    const Ipp8u t = static_cast<Ipp8u>(level);
    const std::array<Ipp8u, 4> levels = {t, t, t, t}, zeros = {0, 0, 0, 0}, full = {255, 255, 255, 255};
    // The two passes would fail at level 0: a sample of 0 is not below the level, yet it would
    // also not be above 0 and would stay 0 instead of becoming 255. AND with 0 followed by XOR
    // with 0xFF writes 255 whatever the source holds.
    if (level == 0) {  // every sample is at or above the level
      kAndC8(layout, ps, ss, 0, pd, ds, size);
      kXorC8(layout, pd, ds, 0xFF, pd, ds, size);
      return;
    }
    switch (layout) {
      case IplLayout::kC1:
        ippiThreshold_LTVal_8u_C1R(ps, ss, pd, ds, size, t, 0);
        ippiThreshold_GTVal_8u_C1R(pd, ds, pd, ds, size, 0, 255);
        break;
      case IplLayout::kC3:
        ippiThreshold_LTVal_8u_C3R(ps, ss, pd, ds, size, levels.data(), zeros.data());
        ippiThreshold_GTVal_8u_C3R(pd, ds, pd, ds, size, zeros.data(), full.data());
        break;
      case IplLayout::kC4:
        ippiThreshold_LTVal_8u_C4R(ps, ss, pd, ds, size, levels.data(), zeros.data());
        ippiThreshold_GTVal_8u_C4R(pd, ds, pd, ds, size, zeros.data(), full.data());
        break;
      // The AC4 primitives leave the fourth channel of the destination as it is, so alpha is not
      // thresholded.
      case IplLayout::kAC4:
        ippiThreshold_LTVal_8u_AC4R(ps, ss, pd, ds, size, levels.data(), zeros.data());
        ippiThreshold_GTVal_8u_AC4R(pd, ds, pd, ds, size, zeros.data(), full.data());
        break;
    }
  };
  return IplRunUnary<Ipp8u>(s, d, threshold);
}

// The low and high values of a wider destination: each 8-bit result of 0 or 255 becomes one of
// them, sample by sample, over the samples the 8-bit threshold writes.
template <typename T>
void Widen(const IplImage& bytes, IplImage& d, T low, T high) {
  IppiSize size{};
  ownCommonRoi2(&bytes, &d, &size);
  if (size.width <= 0 || size.height <= 0) return;
  Place<const Ipp8u> from = PlaceOf<const Ipp8u>(bytes);
  Place<T> to = PlaceOf<T>(d);
  // Two ways of walking the samples: plane by plane with adjacent samples, or one pass over
  // interleaved pixels. In both, a four-channel region with alpha gives only three channels to
  // convert, as in the AC4 forms of the threshold.
  const bool planes = IplPlanePath(d, {&d});
  const int n = RoiChannels(d);
  const int count = planes ? (n == 4 && d.alphaChannel ? 3 : n) : 1;
  // `step` is the distance between pixels and `samples` the number converted in each. Interleaved
  // four-channel pixels with alpha get step 4 and samples 3, so indices 0, 1, 2, then 4, 5, 6 are
  // written and 3 and 7 are skipped.
  const int step = planes || n == 1 ? 1 : d.nChannels;
  const int samples = planes || n == 1 ? 1 : n == 4 && d.alphaChannel ? 3 : n;
  for (int plane = 0; plane < count; ++plane) {
    for (int y = 0; y < size.height; ++y) {
      // Rows are found through byte offsets, since widthStep counts bytes and the two images have
      // different sample sizes and strides. The 64-bit product keeps large images from overflowing
      // int.
      const Ipp8u* in = IplOffset(from.data, static_cast<int64_t>(y) * bytes.widthStep);
      T* out = IplOffset(to.data, static_cast<int64_t>(y) * d.widthStep);
      for (int x = 0; x < size.width; ++x) {
        for (int c = 0; c < samples; ++c) out[x * step + c] = in[x * step + c] ? high : low;
      }
    }
    // Each image moves on by its own plane distance; the wider samples of the destination make the
    // two distances differ.
    from.data = IplOffset(from.data, from.plane), to.data = IplOffset(to.data, to.plane);
  }
}

// Wider destinations: the threshold into an 8-bit image of the destination's shape, then
// widened (signed 8, 16, signed 16 and signed 32 bits).
int ThresholdWide(IplImage& s, IplImage& d, int level) {
  // The temporary image copies the destination's channels, order, origin, alignment and size, so
  // that the same sample index means the same place in both when Widen runs.
  IplImage* bytes = ownCreateImageHeader(d.nChannels, d.alphaChannel, IPL_DEPTH_8U, d.colorModel, d.channelSeq,
                                         d.dataOrder, d.origin, d.alignment, d.width, d.height, nullptr, nullptr,
                                         nullptr, nullptr);
  if (!bytes) return -4;
  iplAllocateImage(bytes, 0, 0);
  // The region is duplicated so that the temporary image is limited to the same rectangle and
  // channel of interest. It is a separate object, which must be deleted here.
  IplROI* roi = d.roi ? ownCreateRoi(d.roi->coi, d.roi->xOffset, d.roi->yOffset, d.roi->width, d.roi->height)
                      : nullptr;
  // A missing pixel buffer and a failed region copy both count as lack of memory, and the steps
  // below are skipped while the cleanup at the end still runs.
  int result = !bytes->imageData || (d.roi && !roi) ? -4 : 0;
  if (result == 0) {
    bytes->roi = roi;
    result = Threshold8(s, *bytes, level);
  }
  if (result == 0) {
    // The pair of values is the full range of the destination type. For signed 16 bits a byte of 0
    // becomes -32768 and 255 becomes 32767. A depth without a case yields -50, which Finish
    // reports.
    switch (d.depth) {
      case IPL_DEPTH_8S: Widen<int8_t>(*bytes, d, -128, 127); break;
      case IPL_DEPTH_16U: Widen<uint16_t>(*bytes, d, 0, 65535); break;
      case IPL_DEPTH_16S: Widen<int16_t>(*bytes, d, -32768, 32767); break;
      case IPL_DEPTH_32S: Widen<int32_t>(*bytes, d, INT32_MIN, INT32_MAX); break;
      default: result = -50; break;
    }
  }
  // The region is detached before it is deleted, so that deallocating the image with IPL_IMAGE_ALL
  // does not release it a second time.
  bytes->roi = nullptr;
  ownDeleteRoi(roi);
  iplDeallocate(bytes, IPL_IMAGE_ALL);
  return result;
}

}  // namespace

void iplAdd(IplImage* a, IplImage* b, IplImage* d) {
  constexpr const char* kName = "iplAdd";
  if (!CheckTriple(a, b, d, kName)) return;
  // Depths are compared with the unsigned constants, so signed 8-bit and 16-bit images are refused
  // with -50 as well.
  if (d->depth != IPL_DEPTH_8U && d->depth != IPL_DEPTH_16U) return void(Fail(-50, kName, ""));
  if (Masked({a, b, d})) return;
  Finish(d->depth == IPL_DEPTH_8U ? RunPair(kAdd8, *a, *b, *d) : RunPair(kAdd16, *a, *b, *d), kName);
}

// Only 8-bit samples are taken. A difference below zero saturates, so 10 - 30 gives 0.
void iplSubtract(IplImage* a, IplImage* b, IplImage* d) {
  constexpr const char* kName = "iplSubtract";
  if (!CheckTriple(a, b, d, kName)) return;
  if (d->depth != IPL_DEPTH_8U) return void(Fail(-50, kName, ""));
  if (Masked({a, b, d})) return;
  // The primitive takes the subtrahend first.
  Finish(RunPair(kSub8, *b, *a, *d), kName);
}

void iplAnd(IplImage* a, IplImage* b, IplImage* d) {
  constexpr const char* kName = "iplAnd";
  if (ownCheckImageHeader(a) != 0 || ownCheckImageHeader(b) != 0 || ownCheckImageHeader(d) != 0) {
    return void(Fail(ownGetErrStatus(), kName, "Incorrect Image"));
  }
  // CheckTriple demands equal data orders, which does not matter for one-bit images here, so that
  // depth repeats the other checks without it. The messages and codes are the same in both
  // branches.
  if (d->depth != IPL_DEPTH_1U) {
    if (!CheckTriple(a, b, d, kName)) return;
  } else {
    if (a->depth != d->depth) return void(Fail(-5, kName, "(srcImageA->depth != dstImage->depth)"));
    if (b->depth != d->depth) return void(Fail(-5, kName, "(srcImageB->depth != dstImage->depth)"));
    if (RoiChannels(*a) != RoiChannels(*d) || RoiChannels(*b) != RoiChannels(*d)) return void(Fail(-15, kName, ""));
    if (Tiled({a, b, d})) return void(Fail(-50, kName, ""));
  }
  if (Masked({a, b, d})) return;
  switch (d->depth) {
    case IPL_DEPTH_1U: {
      IppiSize size = ByteRegion(*a, *d);
      IppiSize other = ByteRegion(*b, *d);
      // Each size is the overlap of one source with the destination. Taking the smaller width and
      // height keeps the byte-wise AND inside the regions of both sources.
      size = {std::min(size.width, other.width), std::min(size.height, other.height)};
      if (size.width <= 0 || size.height <= 0) return;
      const Place<Ipp8u> pa = PlaceOf<Ipp8u>(*a), pb = PlaceOf<Ipp8u>(*b), pd = PlaceOf<Ipp8u>(*d);
      ippiAnd_8u_C1R(pa.data, a->widthStep, pb.data, b->widthStep, pd.data, d->widthStep, size);
      return;
    }
    case IPL_DEPTH_8U: return Finish(RunPair(kAnd8, *a, *b, *d), kName);
    case IPL_DEPTH_16U: return Finish(RunPair(kAnd16, *a, *b, *d), kName);
    default: Fail(-50, kName, "");
  }
}

void iplAddS(IplImage* s, IplImage* d, int value) {
  constexpr const char* kName = "iplAddS";
  if (!CheckPair(s, d, kName)) return;
  if (d->depth != IPL_DEPTH_8U && d->depth != IPL_DEPTH_16U) return void(Fail(-50, kName, ""));
  if (Masked({s, d})) return;
  // The sign only selects the table, so what is needed is the magnitude. INT_MIN has no positive
  // counterpart in int and is mapped to INT_MAX; either is cut to the sample maximum just below,
  // so the result does not change.
  const int64_t magnitude = value == INT_MIN ? INT_MAX : std::abs(static_cast<int64_t>(value));
  if (d->depth == IPL_DEPTH_8U) {
    // A value of -300 gives magnitude 300, cut to 255, and the SubC table. Every 8-bit sample then
    // ends at 0, just as subtracting 300 with saturation would do. Without the cut the cast would
    // keep only 300 - 256 = 44.
    const auto amount = static_cast<Ipp8u>(std::min<int64_t>(magnitude, 255));
    return Finish(RunConstant(value < 0 ? kSubC8 : kAddC8, *s, *d, amount), kName);
  }
  const auto amount = static_cast<Ipp16u>(std::min<int64_t>(magnitude, 65535));
  Finish(RunConstant(value < 0 ? kSubC16 : kAddC16, *s, *d, amount), kName);
}

void iplSubtractS(IplImage* s, IplImage* d, int value, int fromValue) {
  constexpr const char* kName = "iplSubtractS";
  if (!CheckPair(s, d, kName)) return;
  if (d->depth != IPL_DEPTH_8U) return void(Fail(-50, kName, ""));
  if (Masked({s, d})) return;
  // The value is held in 64 bits, so the subtraction and negation that form the offset cannot
  // overflow.
  const int64_t v = std::clamp(value, -32768, 32767);
  // value - s is (255 - s) + (value - 255): the inversion is exact, the sum saturates as the
  // difference would; s - value is s + (-value). Magnitudes beyond 255 saturate alike.
  const int64_t offset = fromValue ? v - 255 : -v;
  // With value 100 and fromValue set, the offset is 100 - 255 = -155. A sample of 30 is inverted
  // to 225, and 225 - 155 = 70, which is 100 - 30. A sample of 120 gives 135 - 155, which
  // saturates to 0 as 100 - 120 should.
  const auto amount = static_cast<Ipp8u>(std::min<int64_t>(std::abs(offset), 255));
  const ConstantForms<Ipp8u>& step = offset < 0 ? kSubC8 : kAddC8;
  Finish(IplRunUnary<Ipp8u>(*s, *d,
                            [&](IplLayout layout, const Ipp8u* ps, int ss, Ipp8u* pd, int ds, IppiSize size) {
                              // The inversion has to come before the offset, and only the offset
                              // may saturate. The second call reads what the first wrote, so it
                              // takes the destination as both source and target.
                              if (fromValue) {
                                kXorC8(layout, ps, ss, 0xFF, pd, ds, size);
                                step(layout, pd, ds, amount, pd, ds, size);
                              } else {
                                step(layout, ps, ss, amount, pd, ds, size);
                              }
                            }),
         kName);
}

void iplAndS(IplImage* s, IplImage* d, int value) {
  constexpr const char* kName = "iplAndS";
  if (!CheckPair(s, d, kName)) return;
  if (d->depth != IPL_DEPTH_8U && d->depth != IPL_DEPTH_16U) return void(Fail(-50, kName, ""));
  if (Masked({s, d})) return;
  // The value is truncated, not clamped as in iplAddS: 0x1FF acts as 0xFF on 8 bits, and -1 keeps
  // the samples unchanged at either depth.
  if (d->depth == IPL_DEPTH_8U) return Finish(RunConstant(kAndC8, *s, *d, static_cast<Ipp8u>(value)), kName);
  Finish(RunConstant(kAndC16, *s, *d, static_cast<Ipp16u>(value)), kName);
}

void iplXorS(IplImage* s, IplImage* d, int value) {
  constexpr const char* kName = "iplXorS";
  if (!CheckPair(s, d, kName)) return;
  switch (d->depth) {
    case IPL_DEPTH_1U: {
      const IppiSize size = ByteRegion(*s, *d);
      // An empty common region, or a one-bit source whose region has more than one channel, ends
      // the call without a report.
      if (size.width <= 0 || size.height <= 0 || RoiChannels(*s) != 1) return;
      ippiXorC_8u_C1R(PlaceOf<Ipp8u>(*s).data, s->widthStep, static_cast<Ipp8u>(value), PlaceOf<Ipp8u>(*d).data,
                      d->widthStep, size);
      return;
    }
    case IPL_DEPTH_8U: return Finish(RunConstant(kXorC8, *s, *d, static_cast<Ipp8u>(value)), kName);
    case IPL_DEPTH_16U: return Finish(RunConstant(kXorC16, *s, *d, static_cast<Ipp16u>(value)), kName);
    default: Fail(-50, kName, "");
  }
}

// Converted to the sample type, -1 has all bits set, 0xFF or 0xFFFF, so the XOR flips each bit.
// The checks and reports are those of iplXorS and carry its name.
void ownNot(IplImage* s, IplImage* d) { iplXorS(s, d, -1); }

void iplThreshold(IplImage* s, IplImage* d, int level) {
  constexpr const char* kName = "iplThreshold";
  if (ownCheckImageHeader(s) != 0 || ownCheckImageHeader(d) != 0) {
    return void(Fail(ownGetErrStatus(), kName, "Incorrect Image"));
  }
  if (s->depth == IPL_DEPTH_32F) return void(Fail(-5, kName, "(srcImage->depth == 32)"));
  if (d->depth == IPL_DEPTH_32F) return void(Fail(-5, kName, "(dstImage->depth == 32)"));
  if (s->depth == IPL_DEPTH_1U) return void(Fail(-5, kName, "(srcImage->depth == 1)"));
  // Different data orders are refused only if both images have several channels; with a single
  // channel on either side the call goes on.
  if (s->dataOrder != d->dataOrder && s->nChannels != 1 && d->nChannels != 1) {
    return void(Fail(-5, kName,
                     "((srcImage->dataOrder != dstImage->dataOrder)&& ((srcImage->nChannels != 1)&&(dstImage->nChannels "
                     "!= 1)))"));
  }
  if (s->origin != d->origin) return void(Fail(-5, kName, "(srcImage->origin != dstImage->origin)"));
  if (RoiChannels(*s) != RoiChannels(*d)) return void(Fail(-15, kName, ""));
  if (s->maskROI && s->origin != s->maskROI->origin) {
    return void(Fail(-5, kName, "(srcImage->origin != srcImage->maskROI->origin)"));
  }
  if (d->maskROI && d->origin != d->maskROI->origin) {
    return void(Fail(-5, kName, "(dstImage->origin != dstImage->maskROI->origin)"));
  }
  struct Range {
    int depth, low, high;
    const char *above, *below;
  };
  // The limits are those of the source's depth. Only 8-bit unsigned sources get past the depth
  // check further down, so for the other three rows the table just decides whether an out-of-range
  // level is reported with -5 before the depth is refused with -50.
  static constexpr Range kRanges[] = {
      {IPL_DEPTH_8S, -128, 127, "((srcImage->depth == (0x80000000| 8)) && (Threshold > 127))",
       "((srcImage->depth == (0x80000000| 8)) && (Threshold < -128))"},
      {IPL_DEPTH_8U, 0, 255, "((srcImage->depth == 8) && (Threshold > 255))",
       "((srcImage->depth == 8) && (Threshold < 0))"},
      {IPL_DEPTH_16S, -32768, 32767, "((srcImage->depth == (0x80000000|16)) && (Threshold > 32767))",
       "((srcImage->depth == (0x80000000|16)) && (Threshold < -32768))"},
      {IPL_DEPTH_16U, 0, 65535, "((srcImage->depth == 16) && (Threshold > 65535))",
       "((srcImage->depth == 16) && (Threshold < 0))"},
  };
  for (const Range& range : kRanges) {
    if (s->depth != range.depth) continue;
    if (level > range.high) return void(Fail(-5, kName, range.above));
    if (level < range.low) return void(Fail(-5, kName, range.below));
  }
  // Describes an image whose single channel is alpha and whose region selects no channel of
  // interest. Since alpha is not thresholded, such a call ends without a report.
  const auto alpha_only = [](const IplImage* image) {
    return image->nChannels == 1 && image->alphaChannel != 0 && !(image->roi && image->roi->coi != 0);
  };
  if (alpha_only(s) || alpha_only(d)) return;
  if (Tiled({s, d})) return void(Fail(-50, kName, ""));
  if (s->depth != IPL_DEPTH_8U) return void(Fail(-50, kName, ""));
  if (Masked({s, d})) return;
  // An 8-bit destination is written directly; other depths go through a temporary 8-bit image.
  if (d->depth == IPL_DEPTH_8U) return Finish(Threshold8(*s, *d, level), kName);
  Finish(ThresholdWide(*s, *d, level), kName);
}

namespace {

// One 3 x 3 minimum of a one-, three- or four-channel image into another through a bordered
// copy with repeated edges.
template <typename T>
int ErodeOnce(const IplImage& s, const T* source, IplImage& d, T* target, int channels, bool keep_alpha) {
  constexpr IppiSize kMask{3, 3};
  constexpr IppiPoint kAnchor{1, 1};
  // A copy of the header, so that the border modes can be set on all four sides without changing
  // the caller's image. The pixels are not duplicated by this line; they are passed on separately
  // as `source`.
  IplImage edges = s;
  for (int side = 0; side < 4; ++side) edges.borderModes[side] = 1;
  IplBorderedCopy<T> copy;
  if (!MakeBorderedCopy(edges, source, channels, kMask, kAnchor, copy)) return -4;
  // The filter reads one pixel beyond each side of the image, since the mask is 3 x 3 and anchored
  // at its centre. It must therefore start at the interior of the bordered copy, where those
  // neighbours exist.
  const T* in = copy.Interior(kAnchor, channels);
  const IppiSize size{s.width, s.height};
  using Form = IppStatus (*)(const T*, int, T*, int, IppiSize, IppiSize, IppiPoint);
  Form form = nullptr;
  // The branch is resolved at compile time because the 8-bit and 16-bit primitives have different
  // pointer types, and only one set can be assigned to Form for a given T. With four channels,
  // keep_alpha selects AC4, which leaves the target's alpha alone.
  if constexpr (sizeof(T) == 1) {
    form = channels == 1 ? ippiFilterMin_8u_C1R : channels == 3 ? ippiFilterMin_8u_C3R
                                              : keep_alpha      ? ippiFilterMin_8u_AC4R
                                                                : ippiFilterMin_8u_C4R;
  } else {
    form = channels == 1 ? ippiFilterMin_16u_C1R : channels == 3 ? ippiFilterMin_16u_C3R
                                               : keep_alpha      ? ippiFilterMin_16u_AC4R
                                                                 : ippiFilterMin_16u_C4R;
  }
  form(in, copy.step, target, d.widthStep, size, kMask, kAnchor);
  return 0;
}

// One-bit rows unpacked to bytes (0 or 255), leftmost pixel in the top bit.
std::vector<Ipp8u> Unpack(const IplImage& image, int& step) {
  step = image.width;
  std::vector<Ipp8u> bytes(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const Ipp8u*>(image.imageData) + static_cast<int64_t>(y) * image.widthStep;
    // Pixel 10 is in byte 10 / 8 = 1, at shift 7 - 10 % 8 = 5. Using 255 for a set pixel lets the
    // 8-bit minimum act as a logical AND over the neighbourhood.
    for (int x = 0; x < image.width; ++x) bytes[static_cast<size_t>(y) * step + x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
  }
  return bytes;
}

void Pack(const std::vector<Ipp8u>& bytes, IplImage& image) {
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<Ipp8u*>(image.imageData) + static_cast<int64_t>(y) * image.widthStep;
    for (int x = 0; x < image.width; ++x) {
      const Ipp8u bit = static_cast<Ipp8u>(0x80 >> (x % 8));
      // Only the pixel's own bit is changed, so bits in the last byte beyond the image width keep
      // their values. Pixel 10 uses the mask 0x80 >> 2 = 0x20 in byte 1.
      row[x / 8] = bytes[static_cast<size_t>(y) * image.width + x] ? row[x / 8] | bit : row[x / 8] & ~bit;
    }
  }
}

// `iterations` erosions of the whole image (pixel order), ping-ponging through a work copy.
// After as many iterations as the longer side every sample holds the image's least value, so
// more change nothing.
template <typename T>
int Erode(IplImage& s, IplImage& d, int iterations) {
  // For a 5 x 3 image a request for 100 iterations runs 5. The least value spreads by one pixel in
  // each direction per pass, so even from one end to the other it needs only 4.
  iterations = std::min(iterations, std::max(s.width, s.height));
  const int channels = s.nChannels;
  const bool keep_alpha = d.alphaChannel != 0;
  if (s.width != d.width || s.height != d.height) return 0;
  std::vector<T> work;
  const T* source = reinterpret_cast<const T*>(s.imageData);
  IplImage shape = s;
  for (int i = 0; i < iterations; ++i) {
    const int result = ErodeOnce(shape, source, d, reinterpret_cast<T*>(d.imageData), channels, keep_alpha);
    if (result != 0) return result;
    // The result of the last pass is already in the destination, so the copy below would be
    // wasted.
    if (i + 1 == iterations) break;
    // The next pass reads this snapshot while it writes the destination again. The range covers
    // widthStep times height bytes, row padding included, so the snapshot keeps the destination's
    // stride.
    work.assign(reinterpret_cast<const T*>(d.imageData),
                reinterpret_cast<const T*>(d.imageData + static_cast<int64_t>(d.widthStep) * d.height));
    source = work.data();
    // From the second pass on, the source is laid out like the destination. Keeping the first
    // image's stride would read rows at the wrong offsets if the two differ.
    shape.widthStep = d.widthStep;
  }
  return 0;
}

}  // namespace

void iplErode(IplImage* s, IplImage* d, int iterations) {
  constexpr const char* kName = "iplErode";
  if (ownCheckImageHeader(s) != 0 || ownCheckImageHeader(d) != 0) {
    return void(Fail(ownGetErrStatus(), kName, "Incorrect Image"));
  }
  if (iterations <= 0) return void(Fail(-5, kName, "Illegal number of iterations"));
  if (s->depth != IPL_DEPTH_1U && s->depth != IPL_DEPTH_8U && s->depth != IPL_DEPTH_16U) {
    return void(Fail(-5, kName, "Illegal image depth"));
  }
  if (s->depth != d->depth) return void(Fail(-5, kName, "SRC and DST depth are different"));
  if (s->dataOrder != d->dataOrder) return void(Fail(-5, kName, "SRC and DST order are different"));
  if (s->origin != d->origin) return void(Fail(-5, kName, "SRC and DST orign are different"));
  if (RoiChannels(*s) != RoiChannels(*d)) return void(Fail(-15, kName, "SRC and DST number of channels are different"));
  if (s->alphaChannel != d->alphaChannel) return void(Fail(-5, kName, "(src->alphaChannel!=dst->alphaChannel)"));
  // Alpha must be absent or the last channel, because the AC4 filter leaves out the fourth one.
  if (s->alphaChannel != 0 && s->alphaChannel != s->nChannels) {
    return void(Fail(-5, kName, "(src->alphaChannel!=0)&&(src->alphaChannel!=src->nChannels)"));
  }
  if (Tiled({s, d})) return void(Fail(-50, kName, ""));
  // The whole images are eroded; plane order and regions are not taken.
  if (s->dataOrder != 0 || s->roi || d->roi || s->nChannels != d->nChannels || s->maskROI || d->maskROI) {
    return void(Fail(-50, kName, ""));
  }
  int result = 0;
  if (s->depth == IPL_DEPTH_1U) {
    int step = 0;
    std::vector<Ipp8u> bytes = Unpack(*s, step);
    // The headers are copied and redirected to byte buffers, so the 8-bit worker can run without
    // touching the callers' headers. The vectors own the pixels and must outlive both the erosion
    // and the packing.
    IplImage unpacked = *s, eroded = *d;
    unpacked.depth = eroded.depth = IPL_DEPTH_8U;
    unpacked.imageData = reinterpret_cast<char*>(bytes.data());
    unpacked.widthStep = step;
    std::vector<Ipp8u> out(bytes.size());
    eroded.imageData = reinterpret_cast<char*>(out.data());
    eroded.widthStep = step;
    result = Erode<Ipp8u>(unpacked, eroded, iterations);
    // The destination's bits are written only after a successful erosion; on a failure they stay
    // as they were.
    if (result == 0) Pack(out, *d);
  } else if (s->depth == IPL_DEPTH_8U) {
    result = Erode<Ipp8u>(*s, *d, iterations);
  } else {
    result = Erode<Ipp16u>(*s, *d, iterations);
  }
  Finish(result, kName);
}
