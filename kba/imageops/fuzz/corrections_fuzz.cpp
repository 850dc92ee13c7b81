// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the decolorize filters, the levels balance, the exposure corrections, the automatic
// enhancement, the equalisations and contrast curves, sharpening, the unsharp and contrast masks, clarity, the image comparisons,
// blow-outs and the packed image block with small pictures of every depth, arbitrary
// rectangles (outside the pictures too), pictures of other sizes as destinations, arbitrary
// gains, gammas, points, strengths, amounts (not numbers too) and modes, and progress that
// stops. No call may touch memory outside an image.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "kba/image_compare.h"
#include "kba/imageops/fuzz/fuzz_input.h"
#include "kba/kim/image_object.h"
#include "kba/kim_blowouts.h"
#include "kba/kim_decolorize.h"
#include "kba/kim_equalize.h"
#include "kba/kim_exposure.h"
#include "kba/kim_levels.h"
#include "kba/kim_local_contrast.h"
#include "kba/kim_noise_reduction.h"
#include "kba/kim_packed_image.h"
#include "kba/kim_sharpen.h"
#include "kba/kim_sharpen_matrix.h"
#include "kba/kim_unsharp.h"

namespace {

using imageops_fuzz::Input;
using imageops_fuzz::Picture;

// One byte picks the filter after the rectangle has taken its four, so a byte of 9 gives 9 % 7 = 2
// and runs DecolorizeMinimum. The entry point calls this twice, first into a picture of another
// size and then with the source as its own target.
void Decolorize(Input& in, HIMAGE source, HIMAGE target) {
  // Each edge falls between -8 and 24 on its own while the pictures are at most 17 pixels each
  // way, so the rectangle can miss the picture, overlap a border, or have its right edge left of
  // its left one.
  const RECT r = in.Rect();
  switch (in.Byte() % 7) {
    case 0: return Grayscale(source, target, r, nullptr, nullptr);
    case 1: return Desaturate(source, target, r, nullptr, nullptr);
    case 2: return DecolorizeMinimum(source, target, r, nullptr, nullptr);
    case 3: return DecolorizeMaximum(source, target, r, nullptr, nullptr);
    case 4: return DecolorizeAverige(source, target, r, nullptr, nullptr);
    case 5: return DecolorizePhotoshop5(source, target, r, nullptr, nullptr);
    // Only remainder 6 arrives here. A byte of 7 gives -2 + 7 % 6 = -1 for one of the three
    // numbers, so negative ones are passed as well.
    default: return DecolorizeChannel(source, target, in.Between(-2, 3), in.Between(-2, 3), in.Between(-2, 3), r,
                                      nullptr, nullptr);
  }
}

// Each call works on what the one before left in the picture, so the order decides which pixel
// values the later ones meet.
void Corrections(Input& in, HIMAGE image) {
  // The divisors below must equal the table lengths, 5 here and 7 for gammas: a larger one would
  // read past the table, a smaller one would leave its last entries unused.
  const double gains[] = {0.4, 0.5, 1.0, 1.5, 1.6};
  const double gammas[] = {0.0, 0.2, 0.25, 1.0, 2.0, 4.0, 5.0};
  KimAIPBalanceImageM(image, gains[in.Byte() % 5], gains[in.Byte() % 5], gains[in.Byte() % 5], gammas[in.Byte() % 7],
                      in.Byte() & 1, in.Between(-1, 300), in.Between(-1, 300), in.Byte() & 1, in.Byte() & 1,
                      in.Between(-1, 2) * 0.5, in.Byte() & 1, nullptr, nullptr);
  // Both searches write here and nothing reads the results; the calls are made for their walk over
  // the pixels, at whatever depth the picture has.
  int black = 0, white = 0;
  KimAIPGetBlackAndWhite(image, &black, &white);
  KimAIPFindBlackWhite16(image, &black, &white);
  // Between(-1, 2) * 0.5 yields -0.5, 0, 0.5 or 1. The RGB variant below draws the same kinds of
  // value, but its last number stops at 3 instead of 8.
  KimAIPEnhanceExposure(image, in.Byte() & 1, in.Byte() & 1, in.Between(-10, 200), in.Between(-1, 2) * 0.5,
                        in.Between(0, 8), nullptr, nullptr);
  KimAIPEnhanceExposureRGB(image, in.Byte() & 1, in.Byte() & 1, in.Between(-10, 200), in.Between(-1, 2) * 0.5,
                           in.Between(0, 3), nullptr, nullptr);
}

// Every ordered comparison with a NaN is false, so a check written as "too small" or "too large"
// lets it through. That is why the tables below carry one.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Answers the int its user data points at: negative answers stop the passes that listen.
int Answer(int, int, void* answer) { return *static_cast<int*>(answer); }

// Byte 13 gives index 3 and so 2.5. The entries of 1e300 are finite as double but beyond the range
// of float and int, which makes them a different case from infinity.
double Amount(Input& in) {
  const double amounts[] = {0, 1, -1, 2.5, -3, 40, 1e300, -1e300, kNaN, kInfinity};
  return amounts[in.Byte() % 10];
}

void Enhancements(Input& in, HIMAGE image) {
  KimAIPAutoEnhance(image, in.Byte() & 1, nullptr, nullptr);
  KimAIPEnhanceExposureEx(image, in.Byte() & 1, in.Byte() & 1, in.Byte() & 1, in.Between(-10, 200),
                          in.Between(-2, 4), nullptr, nullptr);
}

// The two pictures are drawn with separate sizes, up to 40 pixels for image and up to 17 for
// other, so the first two-picture call usually meets a mismatch and the second runs in place.
void Equalisations(Input& in, HIMAGE image, HIMAGE other) {
  KimAIPEqualizeHistogram(image, in.Byte() & 1, in.Byte() & 1, in.Between(-100, 300));
  KimAIPEqualizeHistogramRGB(image, in.Between(-100, 300));
  KimAIPxEqualizeHistogram(image, other, in.Byte() & 1);
  KimAIPxEqualizeHistogram(image, image, in.Byte() & 1);
  KimAIPIncreaseContrast(image, in.Byte() & 1, in.Byte() & 1, in.Between(-100, 300));
  KimAIPDecreaseContrast(image, in.Byte() & 1, in.Byte() & 1, in.Between(-100, 300));
  // Comes last because other has by then served as a destination; the entry point does not use
  // that picture again.
  KimAIPMakeGrey24(other);
}

// The same answer serves the three calls that pass Answer, so within one run they are either all
// told to stop or all told to go on.
void Sharpening(Input& in, HIMAGE image, int& answer) {
  const double thresholds[] = {-1, 0, 0.5, 1, 2, kNaN};
  const double factors[] = {0.05, 0.25, 0.5, 0.99, 1, -1, kNaN};
  KimAIPSharpen(image, Amount(in), in.Byte() & 1, thresholds[in.Byte() % 6], Answer, &answer);
  KimAIPBlur(image, Amount(in), in.Byte() & 1, thresholds[in.Byte() % 6], nullptr, nullptr);
  KimAIPSharpenAuto(image, factors[in.Byte() % 7], in.Byte() & 1, thresholds[in.Byte() % 6], nullptr, nullptr);
  KimAIPUnsharp(image, Amount(in), in.Between(0, 40), in.Between(-1, 30), in.Byte() & 1, in.Byte() & 1, Answer,
                &answer);
  // Zero and even sizes are included. At 0 the vector is empty, so data() may be null when it is
  // handed on.
  const unsigned size = in.Between(0, 9);
  std::vector<float> kernel(size * size);
  // Coefficients run from -2 to 2 in quarters: byte 20 gives -8 + 20 % 17 = -5, hence -1.25.
  for (float& k : kernel) k = static_cast<float>(in.Between(-8, 8)) / 4;
  const float designs[] = {0, 0.5f, 1.5f, -1, 40, static_cast<float>(kNaN)};
  // The computed matrix is released at once and is not the kernel used below, so odd design values
  // cannot change what KimMatrixSharpen receives.
  KimDelete(KimComputeSharpenMatrix(in.Between(0, 3), designs[in.Byte() % 6], designs[in.Byte() % 6],
                                    designs[in.Byte() % 6], designs[in.Byte() % 6], in.Byte() & 1,
                                    in.Between(-180, 180), designs[in.Byte() % 6], designs[in.Byte() % 6], nullptr,
                                    nullptr));
  // Half the time the destination has a size of its own and perhaps another depth; otherwise it
  // matches the image in width, height and depth.
  const KimImageRef sharpened(in.Byte() & 1 ? Picture(in, image, 40)
                                            : KimCreateImageEx(KIMWidth(image), KIMHeight(image), KIMbpp(image), 1, 0));
  // The pointer carries no length, so size must be the one the vector was built with: size * size
  // floats.
  KimMatrixSharpen(image, sharpened.Get(), kernel.data(), size, Answer, &answer);
}

void LocalContrast(Input& in, HIMAGE image, HIMAGE other, int& answer) {
  const double blurs[] = {0, -1, 0.5, 3, 40, kNaN, kInfinity};
  const double midTones[] = {0, 100, -100, 1e6, kNaN, kInfinity};
  KimAIPContrastMask(image, in.Between(-50, 250), in.Between(-50, 250), in.Between(-1, 8), blurs[in.Byte() % 7],
                     midTones[in.Byte() % 6], Answer, &answer);
  const double strengths[] = {0, 1, -1, 5, -5, kNaN};
  // Once into another picture, then in place on the result of the contrast mask, each with a
  // freshly drawn strength.
  KimClarify(image, other, strengths[in.Byte() % 6], nullptr, nullptr);
  KimClarify(image, image, strengths[in.Byte() % 6], nullptr, nullptr);
}

void NoiseReduction(Input& in, HIMAGE image, int& answer) {
  // 1e30f is finite, but its square overflows a float to infinity.
  const float strengths[] = {0, 50, -50, 400, 1e30f, static_cast<float>(kNaN)};
  KimWaveletNoiseReduction(image, in.Byte() & 1, strengths[in.Byte() % 6], strengths[in.Byte() % 6], in.Byte() & 1,
                           Answer, &answer);
  float gains[5], colourGains[5];
  // The comma keeps both assignments inside the brace-less loop and draws the gain before the
  // colour gain. All five entries of both arrays are set here, as neither is initialised at its
  // declaration.
  for (int l = 0; l < 5; ++l) gains[l] = strengths[in.Byte() % 6], colourGains[l] = in.Between(-2, 3);
  KimWaveletEQ(image, in.Between(-1, 2), gains, colourGains, Answer, &answer);
  KimConservativeSmoothing(image, in.Between(-1, 16));
  KimAIPMedian3x3(image, in.Between(-1, 16));
  KimFilterImageNoise(image, in.Byte() & 1, in.Between(-1, 3), in.Byte() & 1, in.Between(-1, 3), in.Between(0, 2),
                      in.Between(-10, 500), in.Between(-10, 500), Answer, &answer);
}

// Comparisons, blow-outs and a packed block with one header field of the input's choice.
void Tests(Input& in, HIMAGE a, HIMAGE b) {
  CompareImages(a, b);
  // Only a place for the comparison to write to; it is not read here.
  RECT diff;
  KIMCompareImagesSpecial(a, b, &diff);
  KIMDeleteImage(KIMDetectBlowOuts(a, in.Byte() & 1, in.Byte() & 1, in.Byte() & 1));
  KIMDetectBlowOutsCoverage(a);
  // The block is a separate allocation given back with Delete, not KIMDeleteImage. Without one
  // there is no header to alter, so the test ends.
  BINHIMAGE* block = HIMAGE2BINHIMAGE(a);
  if (!block) return;
  // Width, height, depth, palette entries or colour space changed alone.
  reinterpret_cast<BYTE*>(block)[in.Between(8, 19)] ^= static_cast<BYTE>(in.Byte() & 1 ? in.Byte() : 0);
  // At least half the time the value XORed in is 0, so intact blocks are read back as well as
  // altered ones. The block is released only after this read.
  KIMDeleteImage(BINHIMAGE2HIMAGE(block));
  Delete(block);
}

}  // namespace

// One Input feeds every step in turn, so an extra read anywhere shifts the bytes that all later
// steps see, and stored inputs then exercise something else.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const KimImageRef source(Picture(in));
  const KimImageRef target(Picture(in, source.Get()));
  Decolorize(in, source.Get(), target.Get());
  Decolorize(in, source.Get(), source.Get());
  Corrections(in, target.Get());
  // Chosen once and passed by address, so it must outlive every call below that reports progress.
  int answer = in.Byte() & 1 ? -1 : 0;
  // Takes its depth from target three times in four or more, and may be up to 40 pixels each way
  // instead of 17.
  const KimImageRef large(Picture(in, target.Get(), 40));
  Enhancements(in, large.Get());
  Equalisations(in, large.Get(), target.Get());
  Sharpening(in, large.Get(), answer);
  const KimImageRef other(Picture(in, large.Get(), 40));
  LocalContrast(in, large.Get(), other.Get(), answer);
  NoiseReduction(in, other.Get(), answer);
  Tests(in, large.Get(), other.Get());
  return 0;
}
