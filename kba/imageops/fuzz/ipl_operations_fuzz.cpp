// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the IPL layer's per-pixel, neighbourhood, convolution, tone, colour-model and Fourier operations
// and the filters' crop, flip, convolutions and edges with small pictures of every depth and
// arbitrary rectangles, windows, anchors, levels and flags taken from the input, through the
// picture exports and over headers with regions and named channels. No call may touch memory
// outside an image.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kba/imageops/convolutions.h"
#include "kba/imageops/fuzz/fuzz_input.h"
#include "kba/imageops/geometric_transforms.h"
#include "kba/imageops/ipl/arithmetic.h"
#include "kba/imageops/ipl/arithmetic_exports.h"
#include "kba/imageops/ipl/block_copy.h"
#include "kba/imageops/ipl/convolution.h"
#include "kba/imageops/ipl/export_frame.h"
#include "kba/imageops/ipl/hls_hsv.h"
#include "kba/imageops/ipl/neighbourhood.h"
#include "kba/imageops/ipl/real_fft.h"
#include "kba/imageops/ipl/tone_curves.h"
#include "kba/kim/image_object.h"
#include "kba/kim_equalize.h"

namespace {

using imageops_fuzz::Input;
using imageops_fuzz::Picture;

void PerPixel(Input& in, HIMAGE a, HIMAGE b, HIMAGE d) {
  const RECT ra = in.Rect(), rb = in.Rect(), rd = in.Rect();
  // One bit decides for all the optional rectangles. The addition gets all or none, the
  // subtraction always gets three, and the multiplication always gets rb, so null and given ones
  // are mixed.
  const bool rects = in.Byte() & 1;
  IPLAdd(a, b, d, rects ? &ra : nullptr, rects ? &rb : nullptr, rects ? &rd : nullptr);
  IPLSubtract(a, b, d, &ra, &rb, &rd);
  IPLMultiply(a, b, d, rects ? &ra : nullptr, &rb, rects ? &rd : nullptr);
  IPLAnd(a, b, d);
  // Three factors spread the value over several magnitudes and both signs: 100 * 10 * 1000 is
  // 1,000,000. The largest, 128 * 256 * 1000 = 32,768,000, still fits an int.
  const int value = (in.Byte() - 128) * (in.Byte() + 1) * (in.Byte() & 1 ? 1000 : 1);
  IPLAddS(a, d, value);
  IPLSubtractS(a, d, value, in.Byte() & 1);
  IPLMultiplyS(a, d, value);
  IPLThreshold(a, d, in.Between(-2, 300));
  IPLErode(a, d, in.Between(-1, 3));
  IPLNot(a, d);
}

void Copies(Input& in, HIMAGE a, HIMAGE d) {
  // Shifts of up to 20 either way exceed the 17-pixel limit, so the copy may miss the destination
  // entirely.
  IPLBlt(a, d, in.Between(-20, 20), in.Between(-20, 20));
  IPLBlt2(a, d, in.Rect(), in.Rect());
  IPLNot2(a, d, in.Rect(), in.Rect());
  const KimImageRef mask(Picture(in, d));
  // The factor gives the channels different values, so swapped channels are not hidden by a grey:
  // byte 2 becomes 0x020406.
  IPLImageFillByColor(d, in.Byte() & 1 ? mask.Get() : 0, static_cast<COLORREF>(in.Byte() * 0x10203));
}

void Neighbourhoods(Input& in, HIMAGE a, HIMAGE d) {
  // The four numbers are independent, so a window can be empty or negative and its anchor can lie
  // outside it. The blur and the median share them.
  const int cols = in.Between(-1, 7), rows = in.Between(-1, 7), ax = in.Between(-1, 7), ay = in.Between(-1, 7);
  IPLBlur(a, d, cols, rows, ax, ay);
  IPLBlurCenter(a, d, in.Between(-1, 9));
  KIMDeleteImage(IPLMedianFilter(a, cols, rows, ax, ay));
  const int kernel[3][3] = {{in.Between(-3, 3), 1, 0}, {2, in.Between(-9, 9), 1}, {0, 1, in.Between(-3, 3)}};
  KimConvolve3x3(a, d, in.Rect(), kernel, in.Between(-50, 50), 0, 5, static_cast<float>(in.Between(-2, 9)),
                 in.Between(0, 3), nullptr, nullptr);
  // Not initialised, so the loops must fill all 49 entries before the call.
  int wide[7][7];
  for (auto& row : wide) {
    for (int& k : row) k = in.Between(-9, 9);
  }
  KimConvolve7x7(a, d, in.Rect(), wide, in.Between(-50, 50), 0, 5, static_cast<float>(in.Between(-2, 9)),
                 in.Between(0, 3), nullptr, nullptr);
  // Two overloads with the same number of arguments: the null pointers select this one, the plain
  // numbers at the end select the next.
  KimConvolve3x3Ver2(a, d, kernel, in.Between(-50, 50), in.Between(-2, 9), nullptr, nullptr);
  KimConvolve3x3Ver2(a, d, kernel, in.Between(-50, 50), 0, 5, in.Between(-2, 9));
  float floats[5][5];
  for (auto& row : floats) {
    // Quarter steps from -5 to 5: byte 30 gives -20 + 30 = 10, hence 2.5.
    for (float& k : row) k = static_cast<float>(in.Between(-20, 20)) / 4;
  }
  KimConvolve5x5(a, d, in.Rect(), floats, in.Between(-50, 50), static_cast<float>(in.Between(-2, 9)), nullptr, nullptr);
  // Runs in place on the d that the call above has just written.
  KimConvolve5x5(d, d, in.Rect(), floats, 0, 1, nullptr, nullptr);
  Edge(a, d, in.Rect(), static_cast<float>(in.Between(-1, 30)) / 10, in.Between(0, 3), nullptr, nullptr);
  // Passes the nine ints of the 3x3 kernel as one run through a pointer to the first, so the
  // callee sees no dimensions.
  IPLConvolve2D(a, d, &kernel[0][0], in.Between(-2, 70));
  const int width = in.Between(0, 9), height = in.Between(0, 9);
  // One byte sets every pixel, so the picture is flat. Either side may be 0, which leaves the
  // vector empty.
  std::vector<float> pixels(static_cast<size_t>(width) * height, static_cast<float>(in.Byte()));
  const float weights[9] = {1, 2, 1, 0, 0, 0, -1, -2, -1};
  delete[] IPLFilterGreyFP3x3f(pixels.data(), width, height, weights);
}

void Colours(Input& in, HIMAGE a, HIMAGE d) {
  const RECT r = in.Rect();
  // The divisor is drawn from 1 upwards, so it cannot be 0. The first number runs from 0.5 to 1.5
  // and the fourth from 0.25 to about 4.23.
  IPLColorsGammaContrast(d, 0.5 + in.Byte() / 255.0, 1, 1.5, 0.25 + in.Byte() / 64.0, in.Between(-10, 300),
                         1.0 / in.Between(1, 300), in.Byte() & 1, in.Byte() & 1);
  IPLTransformColor(d, static_cast<float>(in.Between(-300, 300)) / 100, in.Byte() & 1, in.Between(0, 6));
  IPLRGB2HLS(a, d, r);
  IPLRGB2HSV(a, d, r);
  IPLHLSColorBalance(a, d, r, in.Between(-200, 200), in.Between(-120, 120), in.Between(-120, 120));
  IPLHLSColorBalanceEx(a, d, r, in.Between(-10, 400), in.Between(-10, 400), in.Between(-200, 200),
                       in.Between(-120, 120), in.Between(-120, 120));
  IPLHLSDesaturateSmoothEdge(a, d, r, in.Between(-10, 400), in.Between(-10, 400), in.Between(-120, 120),
                             in.Between(-10, 120));
  IPPRGB2HSV(a, d);
  uint32_t hsv = 0;
  IPPRGB2HSVSingle(static_cast<uint32_t>(in.Byte() * 0x10101), hsv);
  // Runs after the calls that use d as a destination, so none of them meets the result.
  KimAIPMakeGrey24(d);
}

void Layer(Input& in, HIMAGE a, HIMAGE d) {
  // Wraps both pictures in IPL headers. Either header may be missing, which is why the steps below
  // test Get() before reading through it.
  IplImageFrame from(a), to(d);
  if (in.Byte() & 1) from.SetRegion(in.Rect());
  if (in.Byte() & 1) to.SetRegion(in.Rect());
  // A channel of interest can be set only where the header has a region, so this follows
  // SetRegion. 0 means all channels, and 4 is past the end of a picture with fewer.
  if (from.Get() && from.Get()->roi) from.Get()->roi->coi = in.Between(0, 4);
  if (to.Get() && to.Get()->roi) to.Get()->roi->coi = in.Between(0, 4);
  if (!from.Get() || !to.Get()) return;
  // Names the fourth channel as alpha only when there are four; otherwise the field is cleared.
  if (in.Byte() & 1) to.Get()->alphaChannel = to.Get()->nChannels == 4 ? 4 : 0;
  iplXorS(from.Get(), to.Get(), in.Byte());
  iplAndS(from.Get(), to.Get(), in.Byte());
  iplAddS(from.Get(), to.Get(), in.Between(-300, 300));
  iplThreshold(from.Get(), to.Get(), in.Between(0, 255));
  // IPL keeps an error status between calls. Clearing it stops a refusal by one operation from
  // being carried into the next.
  iplSetErrStatus(0);
  // Windows are at least 1 wide here, but an anchor of 4 with a window of 2 still lies outside it.
  iplBlur(from.Get(), to.Get(), in.Between(1, 5), in.Between(1, 5), in.Between(0, 4), in.Between(0, 4));
  iplSetErrStatus(0);
  iplMedianFilter(from.Get(), to.Get(), in.Between(1, 5), in.Between(1, 5), in.Between(0, 4), in.Between(0, 4));
  iplSetErrStatus(0);
  // A float image of the source's size and channels for the transform.
  IplImage* spectrum = ownCreateImageHeader(from.Get()->nChannels, 0, IPL_DEPTH_32F, "RGB", "BGR", 0, 0, 8,
                                            from.Get()->width, from.Get()->height, nullptr, nullptr, nullptr, nullptr);
  if (spectrum) {
    iplAllocateImageFP(spectrum, 1, 0);
    // The allocation can fail and leave imageData null, so the transform depends on it. The
    // release below runs either way, because the header exists in both cases.
    if (spectrum->imageData) iplRealFft2D(from.Get(), spectrum, in.Between(0, 255), nullptr);
    iplDeallocate(spectrum, IPL_IMAGE_ALL);
  }
  iplSetErrStatus(0);
}

void Geometry(Input& in, HIMAGE a) {
  RECT r = in.Rect();
  KIMDeleteImage(KIMCropImage(a, r, in.Byte() & 1));
  // Flips the picture itself, after the crop has been taken from it as a new picture and released.
  KIMFlipImage(a, in.Between(0, 3));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const KimImageRef a(Picture(in));
  const KimImageRef b(Picture(in, a.Get()));
  const KimImageRef d(Picture(in, a.Get()));
  // Runs one family per input, so all the remaining bytes belong to it. Adding a case changes the
  // divisor and with it the family that stored inputs select.
  switch (in.Byte() % 6) {
    case 0: PerPixel(in, a.Get(), b.Get(), d.Get()); break;
    case 1: Copies(in, a.Get(), d.Get()); break;
    case 2: Neighbourhoods(in, a.Get(), d.Get()); break;
    case 3: Colours(in, a.Get(), d.Get()); break;
    case 4: Layer(in, a.Get(), d.Get()); break;
    default: Geometry(in, a.Get()); break;
  }
  // The process goes on to further inputs, so the status is cleared to keep an error from this one
  // out of the next.
  iplSetErrStatus(0);
  return 0;
}
