// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/convolution.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "kba/imageops/ipl/bordered_copy.h"
#include "kba/imageops/ipl/export_frame.h"
#include "kba/imageops/ipl/float_mode.h"
#include "kba/imageops/ipl/region_ops.h"

namespace {

constexpr const char* kFile = "kim\\kimipp";

int Fail(int status, const char* operation, const char* text) {
  return ownReportError(status, operation, text, kFile, __LINE__);
}

// The first failed test decides the reported text. The anchor must lie inside the kernel, so 3
// columns accept anchor columns 0 to 2.
bool CheckShape(int cols, int rows, int ax, int ay, const void* values, const char* name) {
  if (!values) return Fail(-5, name, "(values == 0)"), false;
  if (rows <= 0 || cols <= 0) return Fail(-5, name, "(nRows<=0 || nCols<=0)"), false;
  if (ax < 0 || ay < 0 || rows <= ay || cols <= ax) {
    return Fail(-5, name, "(anchorX<0 || anchorY<0 || nRows<=anchorY || nCols<=anchorX)"), false;
  }
  return true;
}

// Copies the caller's values into an array the record owns, so the caller may drop its own array
// afterwards. The record must be released through DeleteKernel, which matches these two
// allocations.
template <typename Kernel, typename Value>
Kernel* MakeKernel(int cols, int rows, int ax, int ay, const Value* values, const char* name) {
  if (!CheckShape(cols, rows, ax, ay, values, name)) return nullptr;
  auto* kernel = new (std::nothrow) Kernel{};
  const size_t count = static_cast<size_t>(cols) * rows;
  Value* copy = kernel ? new (std::nothrow) Value[count] : nullptr;
  if (!kernel || !copy) {
    // If the record itself could not be allocated, the array is not tried and this delete acts on
    // null, which does nothing.
    delete kernel;
    Fail(-4, name, "Allocation failure");
    return nullptr;
  }
  std::copy(values, values + count, copy);
  // The anchor is stored mirrored: with 5 columns, caller's column 1 is kept as 3. Convolve undoes
  // this with the same formula.
  kernel->nCols = cols, kernel->nRows = rows, kernel->anchorX = cols - 1 - ax, kernel->anchorY = rows - 1 - ay;
  kernel->values = copy;
  return kernel;
}

template <typename Kernel>
void DeleteKernel(Kernel* kernel, const char* name) {
  if (!kernel) return void(Fail(-5, name, "kernel==0"));
  if (!kernel->values) return void(Fail(-5, name, "kernel->values==0"));
  delete[] kernel->values;
  delete kernel;
}

// Sum / 2^shift rounded to nearest (halves away from zero).
double Shifted(int64_t sum, int shift) { return std::round(std::ldexp(static_cast<double>(sum), -std::clamp(shift, 0, 62))); }

// Adds one kernel's result to the running total. The totals start at 0, so the first result must
// replace the total for the maximum and minimum; otherwise that 0 would beat negative maxima and
// positive minima. For IPL_SUMSQROOT only the squares are added here, and the root waits until the
// last kernel is in.
double Combine(int method, double total, double value, bool first) {
  switch (method) {
    case IPL_SUMSQ:
    case IPL_SUMSQROOT: return total + value * value;
    case IPL_MAX: return first ? value : std::max(total, value);
    case IPL_MIN: return first ? value : std::min(total, value);
    default: return total + value;
  }
}

// Every kernel over the common region of pixel-order images through bordered copies.
template <typename T>
int Convolve(const IplImage& s, IplImage& d, IplConvKernel** kernels, int count, int method) {
  IppiSize size{};
  ownCommonRoi2(&s, &d, &size);
  if (size.width <= 0 || size.height <= 0) return 0;
  const int channels = s.nChannels;
  // A selected channel of interest means one channel, four channels with an alpha channel mean the
  // first three, and otherwise all channels are filtered.
  const int processed = RoiChannels(d) == 1 && d.roi && d.roi->coi > 0 ? 1 : channels == 4 && d.alphaChannel ? 3 : channels;
  // The channel of interest counts from 1, so a value of 2 selects index 1.
  const int first_channel = d.roi && d.roi->coi > 0 ? d.roi->coi - 1 : 0;
  // The totals stay unsaturated until every kernel is done. Two 8-bit results of 300 and -100 thus
  // sum to 200, where saturating each one first would give 255. There is a slot for every channel,
  // even those not processed, so one index formula serves all cases.
  std::vector<double> totals(static_cast<size_t>(size.width) * size.height * channels, 0.0);
  const int sx = s.roi ? std::max(s.roi->xOffset, 0) : 0, sy = s.roi ? std::max(s.roi->yOffset, 0) : 0;
  for (int k = 0; k < count; ++k) {
    const IplConvKernel& kernel = *kernels[k];
    // Recovers the caller's anchor: 5 columns with a stored 3 give 5 - 1 - 3 = 1.
    const IppiPoint anchor{kernel.nCols - 1 - kernel.anchorX, kernel.nRows - 1 - kernel.anchorY};
    IplBorderedCopy<T> copy;
    // The copy is rebuilt for each kernel because the width of its bands depends on that kernel's
    // size and anchor. It holds the whole image and not just the region, so a window at a region's
    // edge still reads real neighbours where the image has them.
    if (!MakeBorderedCopy(s, reinterpret_cast<const T*>(s.imageData), channels, {kernel.nCols, kernel.nRows}, anchor,
                          copy)) {
      return -4;
    }
#pragma omp parallel for schedule(static) if (static_cast<int64_t>(size.width) * size.height >= 65536)
    // Each row writes only its own totals, so the rows of one kernel can run in parallel. The
    // kernels themselves run one after another because they share the totals.
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        for (int c = first_channel; c < first_channel + processed; ++c) {
          int64_t sum = 0;
          for (int j = 0; j < kernel.nRows; ++j) {
            // Interior points at image pixel (0, 0) inside the copy, so row and column offsets may
            // go negative down to minus the anchor and still fall in the border bands.
            const T* row = IplOffset(copy.Interior(anchor, channels), static_cast<int64_t>(sy + y - anchor.y + j) * copy.step);
            for (int i = 0; i < kernel.nCols; ++i) {
              // The kernel value is widened before the multiplication, since a 32-bit value times
              // a 16-bit sample can exceed 32 bits.
              sum += int64_t{kernel.values[j * kernel.nCols + i]} * row[(sx + x - anchor.x + i) * channels + c];
            }
          }
          double& total = totals[(static_cast<size_t>(y) * size.width + x) * channels + c];
          // Each sum is rounded before it is combined: a sum of 10 with shift 2 is 2.5 and counts
          // as 3. A negative shift acts as 0.
          total = Combine(method, total, Shifted(sum, kernel.shift), k == 0);
        }
      }
    }
  }
  const Place<T> target = PlaceOf<T>(d);
  const int dc = d.nChannels;
  // The channel offset is taken off here because the loop below adds the absolute channel index c,
  // which already contains it.
  T* first = target.data - (d.roi && d.roi->coi > 0 ? d.roi->coi - 1 : 0);
  for (int y = 0; y < size.height; ++y) {
    T* row = IplOffset(first, static_cast<int64_t>(y) * d.widthStep);
    for (int x = 0; x < size.width; ++x) {
      for (int c = first_channel; c < first_channel + processed; ++c) {
        double v = totals[(static_cast<size_t>(y) * size.width + x) * channels + c];
        // Results of 3 and 4 total 9 + 16 = 25 and give 5.
        if (count > 1 && method == IPL_SUMSQROOT) v = std::sqrt(v);
        // Negative totals become 0 and large ones the sample maximum. The cast drops a fraction,
        // which only the square root can produce, so a root of 1.41 is stored as 1.
        row[x * dc + c] = static_cast<T>(std::clamp(v, 0.0, static_cast<double>(std::numeric_limits<T>::max())));
      }
    }
  }
  return 0;
}

}  // namespace

// The shift is stored as given and limited to 0..62 only when the kernel is applied. The caller
// owns the returned kernel and frees it with iplDeleteConvKernel.
IplConvKernel* ownCreateConvKernel(int nCols, int nRows, int anchorX, int anchorY, const int* values, int shift) {
  IplConvKernel* kernel = MakeKernel<IplConvKernel>(nCols, nRows, anchorX, anchorY, values, "ownCreateConvKernel");
  if (kernel) kernel->shift = shift;
  return kernel;
}

IplConvKernelFP* iplCreateConvKernelFP(int nCols, int nRows, int anchorX, int anchorY, const float* values) {
  return MakeKernel<IplConvKernelFP>(nCols, nRows, anchorX, anchorY, values, "iplCreateConvKernelFP");
}

void iplDeleteConvKernel(IplConvKernel* kernel) { DeleteKernel(kernel, "iplDeleteConvKernel"); }
void iplDeleteConvKernelFP(IplConvKernelFP* kernel) { DeleteKernel(kernel, "iplDeleteConvKernelFP"); }

void iplConvolve2D(IplImage* s, IplImage* d, IplConvKernel** kernels, int count, int method) {
  constexpr const char* kName = "iplConvolve2D";
  if (ownCheckImageHeader(s) != 0 || ownCheckImageHeader(d) != 0) {
    return void(Fail(ownGetErrStatus(), kName, "Incorrect Image"));
  }
  if (s->depth == IPL_DEPTH_32F || d->depth == IPL_DEPTH_32F) {
    return void(Fail(-5, kName, "32F images can be processed only with FP kernel"));
  }
  if (!kernels) return void(Fail(-5, kName, "kernel==0"));
  if (count <= 0 || count > 10) return void(Fail(-5, kName, "(nKernels<=0 || nKernels>10)"));
  if (count > 1 && (method < 0 || method > 4)) return void(Fail(-5, kName, "Inadmissible method"));
  if (s->depth != d->depth || s->dataOrder != d->dataOrder) return void(Fail(-5, kName, "Uncompatible images"));
  if (RoiChannels(*s) != RoiChannels(*d)) return void(Fail(-15, kName, ""));
  // All kernels are checked before any pixel is touched. The stored anchors are mirrored, but the
  // mirror of an anchor inside the kernel is also inside, so the same bounds hold.
  for (int k = 0; k < count; ++k) {
    const IplConvKernel* kernel = kernels[k];
    if (!kernel || !kernel->values || kernel->nRows < 1 || kernel->nCols < 1 || kernel->anchorX < 0 ||
        kernel->anchorY < 0 || kernel->nRows <= kernel->anchorY || kernel->nCols <= kernel->anchorX) {
      return void(Fail(-5, kName, "Bad kernel structure"));
    }
  }
  if (s->tileInfo || d->tileInfo) return void(Fail(-50, kName, ""));
  // Interleaved images of 8 or 16 bits with one source channel count.
  if (s->dataOrder != 0 || s->nChannels != d->nChannels ||
      (s->depth != IPL_DEPTH_8U && s->depth != IPL_DEPTH_16U)) {
    return void(Fail(-50, kName, ""));
  }
  // Convolve writes the destination only after all kernels have been summed, so a -4 leaves the
  // destination unchanged.
  const int result = s->depth == IPL_DEPTH_8U ? Convolve<Ipp8u>(*s, *d, kernels, count, method)
                                              : Convolve<Ipp16u>(*s, *d, kernels, count, method);
  if (result == -4) Fail(-4, kName, "Not enough memory");
}

int IPLConvolve2D(HIMAGE source, HIMAGE destination, const int* values, int shift) {
  const IplFloatingPointScope floating_point;
  if (!source || !destination || !values || KIMbpp(source) != KIMbpp(destination) ||
      KIMWidth(source) != KIMWidth(destination) || KIMHeight(source) != KIMHeight(destination)) {
    return 0;
  }
  const IplImageFrame from(source), to(destination);
  return IplRunExport({&from, &to}, [&] {
    // The border mode goes on the source header because MakeBorderedCopy reads it from there. Mode
    // 1 repeats the nearest edge pixel.
    ownSetBorderMode(from.Get(), 1, 15, 0);
    // The centre anchor mirrors to itself, 3 - 1 - 1 = 1. A refusal has already been reported, so
    // returning early is enough for IplRunExport to give 0.
    IplConvKernel* kernel = ownCreateConvKernel(3, 3, 1, 1, values, shift);
    if (!kernel) return;
    iplConvolve2D(from.Get(), to.Get(), &kernel, 1, IPL_SUM);
    iplDeleteConvKernel(kernel);
  });
}

// Works on a tightly packed buffer without the layer's headers. The kernel is not flipped: its
// first value weights the pixel above and to the left. Sums are stored as they are, with no shift
// or saturation.
float* IPLFilterGreyFP3x3f(const float* pixels, int width, int height, const float* kernel) {
  const IplFloatingPointScope floating_point;
  if (!pixels || !kernel || width <= 0 || height <= 0) return nullptr;
  auto* result = new (std::nothrow) float[static_cast<size_t>(width) * height];
  if (!result) return nullptr;
  const auto at = [&](int x, int y) {
    // Clamping both coordinates repeats the edges, so column -1 reads column 0 and row `height`
    // reads the last row.
    return pixels[static_cast<size_t>(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)];
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float sum = 0;
      for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) sum += kernel[j * 3 + i] * at(x - 1 + i, y - 1 + j);
      }
      result[static_cast<size_t>(y) * width + x] = sum;
    }
  }
  return result;
}
