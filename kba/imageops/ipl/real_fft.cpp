// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/real_fft.h"

#include <cmath>

#include "kba/imageops/ipl/region_ops.h"

namespace {

// Copies the samples of the common region into float work planes and runs a forward real transform
// on them, writing straight into the destination or, for one named channel, through a result
// plane. iplRealFft2D refuses unsuitable arguments; Run then measures the region, builds one
// Transform for that size and hands it to Planes or Pixels. The channels share that Transform, so
// its set-up is paid once per call. A work plane that cannot be had travels back as -4 and is
// reported by iplRealFft2D.
constexpr const char* kName = "iplRealFft2D";
constexpr const char* kFile = "kim\\kimipp";

int Fail(int status, const char* text) { return ownReportError(status, kName, text, kFile, __LINE__); }

// Floor of the base-2 logarithm: 512 gives 9 and 1 << 9 matches it, while 640 also gives 9 and
// does not match, which sends it to the DFT. Zero and negative sizes give 0 without reaching log2.
int Order(int n) { return n > 0 ? static_cast<int>(std::floor(std::log2(n))) : 0; }

// The transform of one region size: the FFT for powers of two (or the caller's prepared one),
// else the DFT.
class Transform {
 public:
  Transform(IppiSize size, const IplFftPrepared* prepared) {
    const int ox = Order(size.width), oy = Order(size.height);
    // Both sides must be powers of two: 512 x 480 takes the DFT although its width alone would
    // fit.
    if (size.width == 1 << ox && size.height == 1 << oy) {
      // The caller's spec is borrowed through fft_ alone; owned_fft_ stays null, so the destructor
      // does not free it. A spec of other orders would work on another size than the region, so a
      // mismatch leads to a new one.
      if (prepared && prepared->spec && prepared->orderX == ox && prepared->orderY == oy) {
        fft_ = prepared->spec;
      } else {
        // This flag puts the scaling into the inverse, so forward results are plain sums: a 4 x 4
        // region of ones has 16 as its first coefficient.
        ippiFFTInitAlloc_R_32f(&owned_fft_, ox, oy, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast);
        fft_ = owned_fft_;
      }
    } else {
      ippiDFTInitAlloc_R_32f(&dft_, size, IPP_FFT_DIV_INV_BY_N, ippAlgHintFast);
    }
  }
  ~Transform() {
    ippiFFTFree_R_32f(owned_fft_);
    ippiDFTFree_R_32f(dft_);
  }
  // A copy would free the same specs a second time.
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  // One of the layouts C1, C3, C4, AC4.
  void Run(IplLayout layout, const Ipp32f* in, int in_step, Ipp32f* out, int out_step) const {
    // A null fft_ marks the DFT case. The null last argument leaves the scratch buffer to the
    // primitive.
    switch (layout) {
      case IplLayout::kC1:
        fft_ ? ippiFFTFwd_RToPack_32f_C1R(in, in_step, out, out_step, fft_, nullptr)
             : ippiDFTFwd_RToPack_32f_C1R(in, in_step, out, out_step, dft_, nullptr);
        break;
      case IplLayout::kC3:
        fft_ ? ippiFFTFwd_RToPack_32f_C3R(in, in_step, out, out_step, fft_, nullptr)
             : ippiDFTFwd_RToPack_32f_C3R(in, in_step, out, out_step, dft_, nullptr);
        break;
      case IplLayout::kC4:
        fft_ ? ippiFFTFwd_RToPack_32f_C4R(in, in_step, out, out_step, fft_, nullptr)
             : ippiDFTFwd_RToPack_32f_C4R(in, in_step, out, out_step, dft_, nullptr);
        break;
      case IplLayout::kAC4:
        fft_ ? ippiFFTFwd_RToPack_32f_AC4R(in, in_step, out, out_step, fft_, nullptr)
             : ippiDFTFwd_RToPack_32f_AC4R(in, in_step, out, out_step, dft_, nullptr);
        break;
    }
  }

 private:
  IppiFFTSpec_R_32f* owned_fft_ = nullptr;
  const IppiFFTSpec_R_32f* fft_ = nullptr;
  IppiDFTSpec_R_32f* dft_ = nullptr;
};

// Samples of `channels` interleaved channels as floats in a work plane.
template <typename In>
bool ToFloat(const In* in, int in_step, IppiSize size, int channels, WorkPlane<Ipp32f>& out) {
  // Row length in bytes, four per float: 100 pixels of 3 channels take 1200. The product is formed
  // in 64 bits so that a wide row does not overflow an int on the way to MakePlane.
  if (!MakePlane<Ipp32f>(static_cast<int64_t>(size.width) * channels * 4, size.height, out)) return false;
  for (int y = 0; y < size.height; ++y) {
    // Steps count bytes, not samples, so rows are reached through IplOffset instead of by indexing
    // the typed pointer.
    const In* row = IplOffset(in, static_cast<int64_t>(y) * in_step);
    Ipp32f* target = IplOffset(out.Data(), static_cast<int64_t>(y) * out.step);
    for (int i = 0; i < size.width * channels; ++i) target[i] = static_cast<Ipp32f>(row[i]);
  }
  return true;
}

// Plane order (or one-channel images): plane by plane.
template <typename In>
int Planes(const IplImage& s, IplImage& d, IppiSize size, const Transform& transform) {
  Place<In> from = PlaceOf<In>(s);
  Place<Ipp32f> to = PlaceOf<Ipp32f>(d);
  const int n = RoiChannels(d);
  // With an alpha channel in the destination the fourth plane is neither read nor written.
  const int planes = n == 4 && d.alphaChannel ? 3 : n;
  for (int i = 0; i < planes; ++i) {
    WorkPlane<Ipp32f> work;
    if (!ToFloat(from.data, s.widthStep, size, 1, work)) return -4;
    transform.Run(IplLayout::kC1, work.Data(), work.step, to.data, d.widthStep);
    // Each side moves by its own plane distance, because the sample size, and with it the plane
    // size, can differ between source and destination.
    from.data = IplOffset(from.data, from.plane), to.data = IplOffset(to.data, to.plane);
  }
  return 0;
}

// Pixel order: three or four channels at once; one named channel through planes (8 bits).
template <typename In>
int Pixels(const IplImage& s, IplImage& d, IppiSize size, const Transform& transform) {
  const Place<In> from = PlaceOf<In>(s);
  const Place<Ipp32f> to = PlaceOf<Ipp32f>(d);
  const int n = RoiChannels(d);
  if (n == 3 || (n == 4 && sizeof(In) == 1)) {
    // A 0 from this function says only that memory did not run out: with differing channel counts
    // nothing is written.
    if (s.nChannels != n) return 0;
    WorkPlane<Ipp32f> work;
    if (!ToFloat(from.data, s.widthStep, size, n, work)) return -4;
    const IplLayout layout = n == 3 ? IplLayout::kC3 : d.alphaChannel ? IplLayout::kAC4 : IplLayout::kC4;
    transform.Run(layout, work.Data(), work.step, to.data, d.widthStep);
    return 0;
  }
  if (n != 1 || sizeof(In) != 1) return 0;
  WorkPlane<In> channel;
  WorkPlane<Ipp32f> work, result;
  if (!MakePlane(s, size.height, channel) || !MakePlane(d, size.height, result)) return -4;
  // The casts let the template compile for 16-bit and float samples too; the sizeof test above
  // lets only 8-bit data get this far.
  IplCopiesOf<Ipp8u>().Out(s.nChannels)(reinterpret_cast<const Ipp8u*>(from.data), s.widthStep,
                                        reinterpret_cast<Ipp8u*>(channel.Data()), channel.step, size);
  if (!ToFloat(channel.Data(), channel.step, size, 1, work)) return -4;
  transform.Run(IplLayout::kC1, work.Data(), work.step, result.Data(), result.step);
  // Source and destination may differ in channel count here, so the copy back goes by the
  // destination's. It writes one sample per pixel and leaves the neighbouring channels as they
  // are.
  const auto copy_in = d.nChannels == 1 ? ippiCopy_32f_C1R : d.nChannels == 3 ? ippiCopy_32f_C1C3R : ippiCopy_32f_C1C4R;
  copy_in(result.Data(), result.step, to.data, d.widthStep, size);
  return 0;
}

template <typename In>
int Run(const IplImage& s, IplImage& d, bool planes, const IplFftPrepared* prepared) {
  IppiSize size{};
  ownCommonRoi2(&s, &d, &size);
  // An empty common region counts as success and has to leave before a transform is built for it.
  if (size.width <= 0 || size.height <= 0) return 0;
  const Transform transform(size, prepared);
  return planes ? Planes<In>(s, d, size, transform) : Pixels<In>(s, d, size, transform);
}

}  // namespace

void iplRealFft2D(IplImage* s, IplImage* d, int flags, IplFftPrepared* prepared) {
  if (flags & 128) return;
  if (!(flags & 1) && !(flags & 2)) return void(Fail(-5, "0 == (flags & 1) && 0 == (flags & 2 )"));
  if ((flags & 1) && (flags & 2)) return void(Fail(-5, "(flags & 1) != 0 && (flags & 2 ) != 0"));
  if ((flags & 32) && (flags & 16)) return void(Fail(-5, "(flags & 32) != 0 && (flags & 16 ) != 0"));
  // Two missing images give two reports, since the return comes only after both tests.
  if (!s) Fail(-5, "srcImage==0");
  if (!d) Fail(-5, "dstImage==0");
  if (!s || !d || ownGetErrStatus() < 0) return;
  if (s == d) return void(Fail(-5, "Function does not support inplace operation"));
  if (s->depth == IPL_DEPTH_1U || d->depth == IPL_DEPTH_1U) return void(Fail(-5, "Images with 1u depth are not processed"));
  if (s->dataOrder != d->dataOrder) return void(Fail(-5, "(srcImage->dataOrder != dstImage->dataOrder)"));
  if (RoiChannels(*s) != RoiChannels(*d)) return void(Fail(-15, ""));
  if (flags & 2) return void(Fail(-50, ""));
  if (ownCheckImageHeader(s) != 0 || ownCheckImageHeader(d) != 0) {
    return void(Fail(ownGetErrStatus(), "Incorrect Image"));
  }
  if (d->depth != IPL_DEPTH_32F) return void(Fail(-50, ""));
  // Masks are ignored.
  IplImage source = *s, destination = *d;
  source.maskROI = destination.maskROI = nullptr;
  const bool planes = IplPlanePath(destination, {&source, &destination});
  int result = 0;
  switch (s->depth) {
    case IPL_DEPTH_8U: result = Run<Ipp8u>(source, destination, planes, prepared); break;
    case IPL_DEPTH_16U: result = Run<Ipp16u>(source, destination, planes, prepared); break;
    case IPL_DEPTH_32F: result = Run<Ipp32f>(source, destination, planes, prepared); break;
    default: return void(Fail(-50, ""));
  }
  if (result == -4) Fail(-4, "Not enough memory");
}
