// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/fast_image_sizer.h"

#include <kba/kim_settings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "klu/utils/benchmark.h"
#include "kmo/engine/image_conversion.h"
#include "kmo/engine/slideshow_buffer.h"

namespace {

constexpr std::align_val_t kAlignment{16};

template <typename T>
T* AllocateBlock(size_t count) {
  return static_cast<T*>(::operator new(count * sizeof(T), kAlignment, std::nothrow));
}

template <typename T>
void FreeBlock(T*& block) {
  ::operator delete(block, kAlignment);
  block = nullptr;
}

// One axis of a resize as the tables see it.
struct AxisGeometry {
  float step;         // source pixels per destination pixel
  float edge;         // the source rectangle's first edge
  int source_size;    // source pixels along the axis
  int destination_size;
  int offset_unit;    // floats between neighbouring source pixels
};

// Fills one table with the area-coverage taps of every destination pixel along an axis and
// answers the largest tap count. A window of a step between 15 and 16 that starts inside a
// pixel touches 17 pixels, one more than an entry holds: its last sliver goes to the tap
// before it, as the sliver of a window that barely reaches a pixel does.
int FillTable(const AxisGeometry& axis, SFastImageSizerEntry* table, int* first_pixel, int* last_pixel) {
  const float half = axis.step < 1 ? 0.5f : axis.step * 0.5f;
  std::memset(table, 0, sizeof(SFastImageSizerEntry) * axis.source_size);
  int maximum = 0;
  for (int i = 0; i < axis.destination_size; ++i) {
    const float centre = (static_cast<float>(i) + 0.5f) * axis.step + axis.edge;
    const float end = centre + half;
    const float start = centre + -half;
    const int first = static_cast<int>(start);
    const int last_whole = static_cast<int>(end);
    int count = last_whole - first;
    if (end - last_whole > 0.01f && last_whole < axis.source_size) ++count;
    const int last = first + count - 1;
    if (first_pixel != nullptr) {
      *first_pixel = std::min(*first_pixel, first);
      *last_pixel = std::max(*last_pixel, last);
    }
    SFastImageSizerEntry& entry = table[i];
    const int taps = std::min(count, kSizerMaxTaps);
    maximum = std::max(maximum, taps);
    for (int k = 0; k < taps; ++k) {
      entry.offsets[k] = (first + k) * axis.offset_unit;
      entry.weights[k] = 1;
    }
    if (count == 1) {
      entry.weights[0] = end - start;
      continue;
    }
    entry.weights[0] = 1 - (start - first);
    entry.weights[taps - 1] = end - last;
    if (count > kSizerMaxTaps) entry.weights[taps - 1] += 1;  // the 16th pixel takes the 17th's share
  }
  return maximum;
}

SizerAlpha AlphaModeOf(const SFastImageSizerParams& params) {
  if (params.pAlpha != nullptr) return SizerAlpha::kImage;
  return params.fConstAlpha == 1.0f ? SizerAlpha::kNone : SizerAlpha::kConstant;
}

int RectWidth(const RECT& rect) { return rect.right - rect.left + 1; }
int RectHeight(const RECT& rect) { return rect.bottom - rect.top + 1; }

}  // namespace

CFastImageSizer::~CFastImageSizer() { FreeBuffers(); }

int CFastImageSizer::FreeBuffers() {
  FreeBlock(m_pSource);
  FreeBlock(m_pIntermediate);
  FreeBlock(m_pWeightsX);
  FreeBlock(m_pWeightsY);
  FreeBlock(m_pRowMarks);
  m_nWidth = 0;
  m_nHeight = 0;
  return 0;
}

// The intermediate picture starts cleared: a kernel reads the empty slots of an entry too
// (offset 0, weight 0), and 0 times whatever memory held could be a NaN.
HRESULT CFastImageSizer::SetSourceImage(HIMAGE image, int color_model) {
  FreeBuffers();
  if (image == 0 || KIMbpp(image) != 24 || (color_model != CM_RGB && color_model != CM_YUV)) return E_INVALIDARG;
  const int width = KIMWidth(image);
  const int height = KIMHeight(image);
  const size_t floats = static_cast<size_t>(width) * height * 4;
  m_pSource = AllocateBlock<float>(floats);
  m_pIntermediate = AllocateBlock<float>(floats);
  m_pWeightsX = AllocateBlock<SFastImageSizerEntry>(width);
  m_pWeightsY = AllocateBlock<SFastImageSizerEntry>(height);
  m_pRowMarks = AllocateBlock<uint8_t>(height);
  if (!m_pSource || !m_pIntermediate || !m_pWeightsX || !m_pWeightsY || !m_pRowMarks) {
    FreeBuffers();
    return E_OUTOFMEMORY;
  }
  m_nWidth = width;
  m_nHeight = height;
  std::fill(m_pIntermediate, m_pIntermediate + floats, 0.0f);
  if (color_model == CM_RGB) {
    KmoConvertHIMAGEToRGBFloat(image, m_pSource, 1.0f);
  } else {
    KmoConvertHIMAGEToYUVFloat(image, m_pSource, 1.0f);
  }
  return S_OK;
}

// The vector kernels give the colours of the plain ones and run faster on every x86-64
// processor, whose baseline includes the four-float operations they use: they serve whenever
// acceleration is switched on.
bool CFastImageSizer::UsesVectorKernels() { return KimGetCpuAccel() != 0; }

void CFastImageSizer::_PrepareWeights(SFastImageSizerParams* p, SizerKernel* horizontal, SizerKernel* vertical) {
  const wchar_t* label = L"CFastImageSizer::_PrepareWeights()";
  BenchmarkStart(label);
  const float half_x = p->fInvScaleX < 1 ? 0.5f : p->fHalfStepX;
  const float half_y = p->fInvScaleY < 1 ? 0.5f : p->fHalfStepY;
  p->fWindowStartX = -half_x;
  p->fWindowEndX = half_x;
  p->fWindowStartY = -half_y;
  p->fWindowEndY = half_y;
  const int taps_x = FillTable({p->fInvScaleX, p->fSourceLeft, p->nSourceWidth, p->nGeometryWidth, 4}, p->pWeightsX,
                               nullptr, nullptr);
  const int taps_y = FillTable({p->fInvScaleY, p->fSourceTop, p->nSourceHeight, p->nGeometryHeight, p->nSourceStride},
                               p->pWeightsY, &p->nFirstSourceRow, &p->nLastSourceRow);
  p->nLastSourceRow = std::min(p->nLastSourceRow, p->nSourceHeight - 1);
  const SizerAlpha alpha = AlphaModeOf(*p);
  const SizerSet set = UsesVectorKernels() ? SizerSet::kVector : SizerSet::kPlain;
  *horizontal = Kernel(SizerAxis::kX, taps_x, alpha, set);
  *vertical = Kernel(SizerAxis::kY, taps_y, alpha, set);
  BenchmarkStop(label);
}

// The intermediate picture keeps a resampled row at the destination rectangle's columns
// counted from its left edge, so a rectangle anywhere in the frame fits the picture's width.
HRESULT CFastImageSizer::Resize(const CSlideshowRect<double>& source, const RECT& destination,
                                const SizerFrame& frame, float alpha, const float* alpha_pixels, int even_rows,
                                int all_rows) {
  if (m_pSource == nullptr) return E_UNEXPECTED;
  SFastImageSizerParams p{};
  p.pSource = m_pSource;
  p.pIntermediate = m_pIntermediate;
  p.nSourceWidth = m_nWidth;
  p.nSourceHeight = m_nHeight;
  p.nSourceStride = m_nWidth * 4;
  p.fSourceLeft = static_cast<float>(source.left);
  p.fSourceTop = static_cast<float>(source.top);
  p.fSourceRight = static_cast<float>(source.right);
  p.fSourceBottom = static_cast<float>(source.bottom);
  p.fSourceWidth = p.fSourceRight - p.fSourceLeft;
  p.fSourceHeight = p.fSourceBottom - p.fSourceTop;
  p.pWeightsX = m_pWeightsX;
  p.pWeightsY = m_pWeightsY;
  p.nGeometryLeft = p.nJobLeft = destination.left;
  p.nGeometryTop = p.nJobTop = destination.top;
  p.nGeometryRight = p.nJobRight = destination.right;
  p.nGeometryBottom = p.nJobBottom = destination.bottom;
  p.nGeometryWidth = p.nJobWidth = RectWidth(destination);
  p.nGeometryHeight = p.nJobHeight = RectHeight(destination);
  p.nOutputStride = frame.width * 4;
  p.pOutput = frame.pixels;
  p.fConstAlpha = alpha;
  p.pAlpha = alpha_pixels;
  p.fInvScaleX = p.fSourceWidth / static_cast<float>(p.nGeometryWidth);
  p.fInvScaleY = p.fSourceHeight / static_cast<float>(p.nGeometryHeight);
  if (p.fInvScaleX < 0 || p.fInvScaleX > 16 || p.fInvScaleY < 0 || p.fInvScaleY > 16) return E_INVALIDARG;
  if (p.nGeometryWidth <= 0 || p.nGeometryHeight <= 0) return S_OK;  // nothing on either axis
  const bool source_inside = p.fSourceLeft >= 0 && p.fSourceTop >= 0 && p.fSourceRight <= m_nWidth &&
                             p.fSourceBottom <= m_nHeight;
  const bool fits_tables = p.nGeometryWidth <= m_nWidth && p.nGeometryHeight <= m_nHeight;
  const bool inside_frame = frame.pixels != nullptr && destination.left >= 0 && destination.top >= 0 &&
                            destination.right < frame.width && destination.bottom < frame.height;
  if (!source_inside || !fits_tables || !inside_frame) return E_INVALIDARG;
  p.fHalfStepX = p.fInvScaleX * 0.5f;
  p.fHalfStepY = p.fInvScaleY * 0.5f;
  p.nFirstSourceRow = static_cast<int>(p.fSourceTop);
  const int bottom_row = static_cast<int>(p.fSourceBottom);
  p.nLastSourceRow = p.fSourceBottom - bottom_row < 0.01f ? bottom_row - 1 : bottom_row;
  p.pRowMarks = m_pRowMarks;

  SizerKernel horizontal = nullptr;
  SizerKernel vertical = nullptr;
  _PrepareWeights(&p, &horizontal, &vertical);
  std::memset(m_pRowMarks, 0, m_nHeight);
  p.nFirstRow = even_rows ? 0 : 1;
  p.nRowStep = even_rows && all_rows ? 1 : 2;
  if (horizontal != nullptr) horizontal(&p);
  if (vertical != nullptr) vertical(&p);
  return S_OK;
}

HRESULT CFastImageSizer::Resize(const CSlideshowRect<double>& source, const RECT& destination, CSlideshowBuffer* frame,
                                float alpha, CSlideshowBuffer* alpha_buffer, int even_rows, int all_rows) {
  if (frame == nullptr) return E_INVALIDARG;
  float* pixels = frame->GetFloatForWrite();
  const float* alpha_pixels = nullptr;
  if (alpha_buffer != nullptr) {
    if (alpha_buffer->GetWidth() != frame->GetWidth() || alpha_buffer->GetHeight() != frame->GetHeight()) {
      return E_INVALIDARG;
    }
    alpha_pixels = alpha_buffer->GetFloatForWrite();
    if (alpha_pixels == nullptr) return E_OUTOFMEMORY;
  }
  return Resize(source, destination, SizerFrame{pixels, frame->GetWidth(), frame->GetHeight()}, alpha, alpha_pixels,
                even_rows, all_rows);
}
