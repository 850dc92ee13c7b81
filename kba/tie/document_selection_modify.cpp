// SPDX-License-Identifier: GPL-3.0-or-later
// Processing the selection as a whole: grow and shrink by a disc, a feathered band along the
// edge, box smoothing; and the stroke, which paints that band into the background. The work
// runs on one contiguous 8-bit buffer with a zero margin, so the filters need no edge rules.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "kba/tie/aligned_memory.h"
#include "kba/tie/document.h"
#include "platform/ipp/ippi.h"
#include "platform/ipp/ippi_arithmetic.h"
#include "platform/ipp/ippi_filter_pattern.h"
#include "platform/ipp/ippi_morphology.h"
#include "platform/ipp/ippi_sample_ops.h"

namespace {

constexpr const wchar_t* kName = L"TIE\\TIEDocument";

// A zeroed 8-bit buffer, rows rounded up to 4 bytes, 64-byte aligned.
class WorkBuffer {
 public:
  // Members initialise in declaration order, so stride_ is ready when data_ is sized from it. A
  // width of 10 gives a stride of 12. A failed allocation leaves data_ null, which shows through
  // Ok(); callers check that before they touch a pixel.
  WorkBuffer(int width, int height)
      : width_(width), height_(height), stride_((width + 3) & ~3),
        data_(static_cast<Ipp8u*>(TIEAlignedAlloc(static_cast<size_t>(stride_) * height))) {
    if (data_) std::memset(data_, 0, static_cast<size_t>(stride_) * height);
  }
  ~WorkBuffer() { TIEAlignedFree(data_); }
  // The destructor frees data_, so a copied object would free the same block twice.
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;

  bool Ok() const { return data_ != nullptr; }
  int Stride() const { return stride_; }
  Ipp8u* At(int x, int y) const { return data_ + static_cast<ptrdiff_t>(y) * stride_ + x; }
  STIEImageDataBufferEx Describe() const {
    return TIEDescribeBuffer(data_, stride_, width_, height_, TIEImageBufferType_Gray8, POINT{0, 0});
  }

 private:
  const int width_, height_, stride_;
  Ipp8u* const data_;
};

// Entry (i, j) for i, j from -r to r is 255 when the distance in radii, in single precision, is
// at most 1.
std::vector<Ipp8u> Disc(int r) {
  // The divisions below need r of at least 1, and the callers skip radius 0. For r = 2, entry (1,
  // 1) lies at 0.71 and is set, while (2, 1) lies at 1.12 and stays 0.
  std::vector<Ipp8u> disc(static_cast<size_t>(2 * r + 1) * (2 * r + 1));
  for (int i = -r; i <= r; ++i) {
    for (int j = -r; j <= r; ++j) {
      const float di = static_cast<float>(i) / r, dj = static_cast<float>(j) / r;
      disc[(i + r) * (2 * r + 1) + j + r] = std::sqrt(di * di + dj * dj) <= 1.0f ? 255 : 0;
    }
  }
  return disc;
}

// Weights falling from 255 at the centre to 0 at radius f, and their divisor.
std::vector<Ipp32s> FeatherKernel(int f, int* divisor) {
  std::vector<Ipp32s> kernel(static_cast<size_t>(2 * f + 1) * (2 * f + 1));
  // For f = 2 the centre weighs 255, its four direct neighbours 127, the four diagonal ones 75 and
  // the rest 0, which sums to 1063. The divisor leaves out the centre and is 808, so a fully set
  // neighbourhood comes to about 335 and saturates at 255. For f = 1 only the centre has weight,
  // and the lower bound of 1 avoids a zero divisor.
  int64_t sum = 0;
  for (int i = -f; i <= f; ++i) {
    for (int j = -f; j <= f; ++j) {
      const double dist = std::sqrt(std::pow(static_cast<double>(i) / f, 2) + std::pow(static_cast<double>(j) / f, 2));
      const Ipp32s weight = dist <= 1.0 ? 255 - static_cast<Ipp32s>(dist * 255 + 0.5) : 0;
      kernel[(i + f) * (2 * f + 1) + j + f] = weight;
      sum += weight;
    }
  }
  *divisor = static_cast<int>(std::max<int64_t>(sum - 255, 1));
  return kernel;
}

// The processing of the work region (the buffer without its outer margin).
class SelectionWork {
 public:
  // The filters read up to their radius beyond the region, so the buffer must extend at least
  // margin pixels past it on each side. Grow, Border and Smooth write only inside the region,
  // which keeps the surrounding pixels zero from one step to the next. The buffer is held by
  // reference and must outlive this object.
  SelectionWork(WorkBuffer& buffer, int margin, IppiSize region) : buffer_(buffer), m_(margin), region_(region) {}

  // The sign picks dilation or erosion with the same disc. Pixels outside the source are zero, so
  // erosion also eats inwards from the source's own edges: shrinking a fully set alpha by 2 clears
  // two rows or columns along each side.
  HRESULT Grow(int grow) {
    const int r = std::abs(grow);
    const std::vector<Ipp8u> disc = Disc(r);
    const IppiSize mask{2 * r + 1, 2 * r + 1};
    const auto morph = grow > 0 ? ippiDilate_8u_C1IR : ippiErode_8u_C1IR;
    return Ipp(morph(Work(), buffer_.Stride(), region_, disc.data(), mask, IppiPoint{r, r}));
  }

  // At least one width must be positive, because the last branch takes an outer width for granted.
  // Take a row set from 0 to 9 across a tall shape, with inner 2 and outer 1: erosion keeps 2 to
  // 7, dilation fills -1 to 10, and the band is -1 to 1 and 8 to 10.
  HRESULT Border(int inner, int outer, int feather) {
    // Makes the mask binary, 127 becoming 0 and 128 becoming 255, so that the subtraction below
    // yields a band without grey remains.
    if (FAILED(Ipp(ippiThreshold_LTVal_8u_C1IR(Work(), buffer_.Stride(), region_, 128, 0))) ||
        FAILED(Ipp(ippiThreshold_GTVal_8u_C1IR(Work(), buffer_.Stride(), region_, 127, 255)))) {
      return E_FAIL;
    }
    // These need no margin: they receive results and are then subtracted, not filtered.
    WorkBuffer eroded(region_.width, region_.height), dilated(region_.width, region_.height);
    if (!eroded.Ok() || !dilated.Ok()) return E_OUTOFMEMORY;
    if (inner > 0 && FAILED(Morph(ippiErode_8u_C1R, inner, eroded))) return E_FAIL;
    if (outer > 0 && FAILED(Morph(ippiDilate_8u_C1R, outer, dilated))) return E_FAIL;
    const int s = buffer_.Stride();
    IppStatus status;
    if (inner > 0 && outer > 0) {
      // ippiSub takes the subtrahend first, so this is dilated minus eroded. Swapped operands
      // would saturate to 0 and lose the band.
      status = ippiSub_8u_C1RSfs(eroded.At(0, 0), eroded.Stride(), dilated.At(0, 0), dilated.Stride(), Work(), s,
                                 region_, 0);
    } else if (inner > 0) {
      status = ippiSub_8u_C1IRSfs(eroded.At(0, 0), eroded.Stride(), Work(), s, region_, 0);
    } else {
      status = ippiSub_8u_C1RSfs(Work(), s, dilated.At(0, 0), dilated.Stride(), Work(), s, region_, 0);
    }
    if (FAILED(Ipp(status))) return E_FAIL;
    // A kernel of radius 1 has weight only at its centre and could not soften anything.
    if (feather <= 1) return S_OK;
    int divisor = 1;
    const std::vector<Ipp32s> kernel = FeatherKernel(feather, &divisor);
    return Through([&](Ipp8u* out, int stride) {
      return ippiFilter_8u_C1R(Work(), buffer_.Stride(), out, stride, region_, kernel.data(),
                               IppiSize{2 * feather + 1, 2 * feather + 1}, IppiPoint{feather, feather}, divisor);
    });
  }

  // With smooth = 1 each pixel becomes the mean of its 3 by 3 neighbourhood, so along a straight
  // edge between 0 and 255 the two adjoining pixels become 85 and 170.
  HRESULT Smooth(int smooth) {
    return Through([&](Ipp8u* out, int stride) {
      return ippiFilterBox_8u_C1R(Work(), buffer_.Stride(), out, stride, region_,
                                  IppiSize{2 * smooth + 1, 2 * smooth + 1}, IppiPoint{smooth, smooth});
    });
  }

 private:
  // Anything but ippStsNoErr counts as failure, including the positive codes IPP uses for
  // warnings.
  static HRESULT Ipp(IppStatus status) { return status == ippStsNoErr ? S_OK : E_FAIL; }
  Ipp8u* Work() const { return buffer_.At(m_, m_); }

  // Leaves the region untouched, so Border can derive both shapes from the same pixels.
  template <typename MorphFunction>
  HRESULT Morph(MorphFunction morph, int radius, WorkBuffer& out) {
    const std::vector<Ipp8u> disc = Disc(radius);
    return Ipp(morph(Work(), buffer_.Stride(), out.At(0, 0), out.Stride(), region_, disc.data(),
                     IppiSize{2 * radius + 1, 2 * radius + 1}, IppiPoint{radius, radius}));
  }

  // Filters the work region into a scratch buffer and copies the result back.
  template <typename Filter>
  HRESULT Through(Filter filter) {
    // Each output pixel depends on unfiltered neighbours, so the result cannot be written straight
    // over the input.
    WorkBuffer scratch(region_.width, region_.height);
    if (!scratch.Ok()) return E_OUTOFMEMORY;
    if (FAILED(Ipp(filter(scratch.At(0, 0), scratch.Stride())))) return E_FAIL;
    return Ipp(ippiCopy_8u_C1R(scratch.At(0, 0), scratch.Stride(), Work(), buffer_.Stride(), region_));
  }

  WorkBuffer& buffer_;
  const int m_;
  const IppiSize region_;
};

}  // namespace

// Processes the given alpha at origin, or the current selection when alpha is null, and makes the
// result the selection. The selection is replaced only after every step has succeeded, so a
// failure leaves it as it was.
HRESULT CTIEDocument::Selection_Modify(ITIEAlpha* alpha, POINT origin, int grow, int innerWidth, int outerWidth,
                                       int feather, int smooth) {
  std::lock_guard guard(lock_);
  // Required even when an alpha is passed, since the new mask takes its tile manager from
  // selection_.
  if (!selection_) return E_UNEXPECTED;
  ITIEAlpha* source = alpha ? alpha : selection_;
  if (!alpha) origin = selection_origin_;
  if (grow == 0 && innerWidth < 1 && outerWidth < 1 && smooth < 1) return S_OK;
  const bool border = innerWidth > 0 || outerWidth > 0;
  // No single step reaches further than m. With a 100 by 50 source and m = 5, the buffer is 120 by
  // 70, the source sits at (10, 10), and the work region is 110 by 60 at (5, 5).
  const int m = std::max({std::abs(grow), smooth, border ? std::max({innerWidth, outerWidth, feather}) : 0});
  const int w = source->GetWidth(), h = source->GetHeight();
  // From here on errors travel in status instead of returning early, so that Document_EndUpdate is
  // reached.
  Document_BeginUpdate();
  HRESULT status = S_OK;
  CTIEAlpha* mask = nullptr;
  {
    WorkBuffer buffer(w + 4 * m, h + 4 * m);
    if (!buffer.Ok()) status = E_OUTOFMEMORY;
    if (SUCCEEDED(status)) {
      STIEImageDataBufferEx into = buffer.Describe();
      // The rectangle is inclusive: in the example above it is 10, 10, 109, 59.
      into.rcROI = RECT{2 * m, 2 * m, 2 * m + w - 1, 2 * m + h - 1};
      status = source->CopyRect(&into, 0);
    }
    SelectionWork work(buffer, m, IppiSize{w + 2 * m, h + 2 * m});
    if (SUCCEEDED(status) && grow != 0) status = work.Grow(grow);
    if (SUCCEEDED(status) && border) status = work.Border(innerWidth, outerWidth, feather);
    if (SUCCEEDED(status) && smooth > 0) status = work.Smooth(smooth);
    if (SUCCEEDED(status)) {
      mask = new (std::nothrow) CTIEAlpha(STIEManagers{nullptr, selection_->GetTileManager()}, w + 2 * m, h + 2 * m,
                                          TIEImageBufferType_Gray8, kName, 5);
      if (!mask || !mask->GetWidth()) status = E_OUTOFMEMORY;
    }
    if (SUCCEEDED(status)) {
      STIEImageDataBufferEx from = buffer.Describe();
      from.rcROI = RECT{m, m, m + w + 2 * m - 1, m + h + 2 * m - 1};
      status = mask->CopyRect(&from, 1);
    }
  }
  if (FAILED(status)) {
    if (mask) mask->Release();
  } else {
    // The mask is m pixels larger on each side, so its origin moves back by m to keep the content
    // in place. This method does not release the mask after handing it over.
    AdoptSelection(mask, POINT{origin.x - m, origin.y - m});
    if (_IsSelectionAligned()) {
      selection_->ShareUniformTiles();
      if (selection_option_ == 0) selection_->TrySetFakingFullyOpaque();
      SelectionChanged(nullptr);
    } else {
      Selection_Align();
    }
  }
  Document_EndUpdate();
  return status;
}

// Turns the selection into the band for a moment, fills through it with a temporary layer, commits
// that and restores the selection. The methods called here take lock_ again, so it must be a
// recursive mutex.
HRESULT CTIEDocument::Selection_Stroke(unsigned innerWidth, unsigned outerWidth, unsigned feather,
                                       const STIEFillConfig& config) {
  std::lock_guard guard(lock_);
  // The fill needs the temporary layer's place, and the discard on failure below would otherwise
  // hit a layer that existed before this call.
  if (temporary_layer_) return E_UNEXPECTED;
  if (!selection_) return E_UNEXPECTED;
  Document_BeginUpdate();
  ITIEAlpha* copy = nullptr;
  POINT origin{};
  HRESULT status = Selection_QueryCopy(&copy, origin);
  if (SUCCEEDED(status)) {
    // Capping at 1048576 keeps the conversion to int from turning negative and leaves room for the
    // 4 * m in Selection_Modify.
    const auto width = [](unsigned v) { return static_cast<int>(std::min<unsigned>(v, 1u << 20)); };
    status = Selection_Modify(copy, origin, 0, width(innerWidth), width(outerWidth), width(feather), 0);
    if (SUCCEEDED(status)) status = TemporaryLayer_InitAsFillAndStroke(config);
    if (SUCCEEDED(status)) status = TemporaryLayer_Commit();
    if (FAILED(status)) TemporaryLayer_Discard();  // the fill was this call's own
    // Runs after success and failure alike, so the band does not remain as the selection. The copy
    // is released only afterwards.
    Selection_Replace(copy, origin);
    copy->Release();
  }
  Document_EndUpdate();
  return status;
}
