// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/buffer_operations.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "kba/kim/fast_memory.h"
#include "kba/tie/aligned_memory.h"
#include "kba/tie/lookup_tables.h"
#include "platform/ipp/ippi.h"
#include "platform/ipp/ippi_arithmetic.h"
#include "platform/ipp/ippi_filter_pattern.h"
#include "platform/ipp/ippi_set_mirror_not.h"

namespace {

template <typename T>
T* Row(T* first, int stride, int y) {
  using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(first) + static_cast<ptrdiff_t>(y) * stride);
}

// Visits every pixel of an image and its alpha buffer (and an optional second pair), calling
// `visit(in, alpha, out, out_alpha)` with pointers to the pixel's first channel.
template <typename T, int Channels, typename Visit>
void ForEachPixel(const void* image, int image_stride, const void* alpha, int alpha_stride, void* out, int out_stride,
                  void* out_alpha, int out_alpha_stride, int width, int height, Visit visit) {
  for (int y = 0; y < height; ++y) {
    const T* in = Row(static_cast<const T*>(image), image_stride, y);
    const T* a = Row(static_cast<const T*>(alpha), alpha_stride, y);
    T* o = Row(static_cast<T*>(out), out_stride, y);
    T* oa = out_alpha ? Row(static_cast<T*>(out_alpha), out_alpha_stride, y) : nullptr;
    for (int x = 0; x < width; ++x) visit(in + x * Channels, a[x], o + x * Channels, oa ? oa + x : nullptr);
  }
}

// The colour channels of each format (the spare float of 0x2004 is never touched).
template <typename T, int Channels, int Colours, typename ValueOp>
void ApplyWithAlpha(const void* image, int image_stride, const void* alpha, int alpha_stride, void* out, int out_stride,
                    void* out_alpha, int out_alpha_stride, int width, int height, ValueOp op) {
  ForEachPixel<T, Channels>(image, image_stride, alpha, alpha_stride, out, out_stride, out_alpha, out_alpha_stride,
                            width, height, [&op](const T* in, T a, T* o, T* oa) {
                              for (int c = 0; c < Colours; ++c) o[c] = op(in[c], a);
                              if (oa) *oa = a;
                            });
}

// One operation per depth applied to every format: 8 and 16 bits as one or three channels,
// floats as one or four (three of them colour).
template <typename Op8, typename Op16, typename OpF>
void ApplyByType(TIEImageBufferType type, const void* image, int image_stride, const void* alpha, int alpha_stride,
                 void* out, int out_stride, void* out_alpha, int out_alpha_stride, int width, int height, Op8 op8,
                 Op16 op16, OpF op_float) {
  const auto run = [&](auto tag, auto channels, auto colours, auto op) {
    using T = decltype(tag);
    ApplyWithAlpha<T, decltype(channels)::value, decltype(colours)::value>(
        image, image_stride, alpha, alpha_stride, out, out_stride, out_alpha, out_alpha_stride, width, height, op);
  };
  using One = std::integral_constant<int, 1>;
  using Three = std::integral_constant<int, 3>;
  using Four = std::integral_constant<int, 4>;
  switch (type) {
    case TIEImageBufferType_Gray8: return run(uint8_t{}, One{}, One{}, op8);
    case TIEImageBufferType_BGR8: return run(uint8_t{}, Three{}, Three{}, op8);
    case TIEImageBufferType_Gray16: return run(uint16_t{}, One{}, One{}, op16);
    case TIEImageBufferType_BGR16: return run(uint16_t{}, Three{}, Three{}, op16);
    case TIEImageBufferType_GrayF: return run(float{}, One{}, One{}, op_float);
    case TIEImageBufferType_RGBAF: return run(float{}, Four{}, Three{}, op_float);
    default: return;
  }
}

uint8_t Premultiply8(uint8_t v, uint8_t a) { return TIELookupTables.MulTable[v][a]; }
uint16_t Premultiply16(uint16_t v, uint16_t a) { return static_cast<uint16_t>(uint32_t{a} * v / 65535u); }
float PremultiplyF(float v, float a) { return v * a; }
uint8_t Demultiply8(uint8_t v, uint8_t a) { return TIELookupTables.RatioTable[v][a]; }
uint16_t Demultiply16(uint16_t v, uint16_t a) {
  if (a == 0) return 0;
  return static_cast<uint16_t>(std::min<uint32_t>(uint32_t{v} * 65535u / a, 65535u));
}
float DemultiplyF(float v, float a) { return a == 0.0f ? 0.0f : v / a; }
// In place the float formats are left as they are.
float KeepF(float v, float) { return v; }

IppiSize Size(int width, int height) { return {width, height}; }

template <typename T>
void CountPixel(SHistogramData& histogram, const T* pixel, bool colour) {
  constexpr int kHigh = sizeof(T) == 2 ? 8 : 0;
  ++histogram.pixelCount;
  if (!colour) {
    histogram.luminance[pixel[0] >> kHigh] += 1.0;
    return;
  }
  const uint32_t b = pixel[0], g = pixel[1], r = pixel[2];
  histogram.blue[b >> kHigh] += 1.0;
  histogram.green[g >> kHigh] += 1.0;
  histogram.red[r >> kHigh] += 1.0;
  histogram.luminance[(r * 9798 + g * 19234 + b * 3736) >> (15 + kHigh)] += 1.0;
}

template <typename T, int Channels>
void CountHistogram(const void* image, int image_stride, const void* alpha, int alpha_stride, const void* mask,
                    int mask_stride, int width, int height, SHistogramData& histogram, bool demultiply) {
  for (int y = 0; y < height; ++y) {
    const T* in = Row(static_cast<const T*>(image), image_stride, y);
    const T* a = alpha ? Row(static_cast<const T*>(alpha), alpha_stride, y) : nullptr;
    const uint8_t* m = mask ? Row(static_cast<const uint8_t*>(mask), mask_stride, y) : nullptr;
    for (int x = 0; x < width; ++x) {
      if (m && m[x] < 128) continue;
      if (a && a[x] == 0) continue;
      T pixel[Channels];
      for (int c = 0; c < Channels; ++c) {
        pixel[c] = in[x * Channels + c];
        if (!a || !demultiply) continue;
        if constexpr (sizeof(T) == 1) pixel[c] = Demultiply8(pixel[c], a[x]);
        else pixel[c] = Demultiply16(pixel[c], a[x]);
      }
      CountPixel(histogram, pixel, Channels == 3);
    }
  }
}

template <typename T, typename Product>
void MultiplyRows(const void* source, int source_stride, void* target, int target_stride, int width, int height,
                  Product product) {
  for (int y = 0; y < height; ++y) {
    const T* in = Row(static_cast<const T*>(source), source_stride, y);
    T* out = Row(static_cast<T*>(target), target_stride, y);
    for (int x = 0; x < width; ++x) out[x] = product(out[x], in[x]);
  }
}

template <typename T>
int AllEqual(const void* buffer, int width, int height, int stride, T value) {
  for (int y = 0; y < height; ++y) {
    const T* row = Row(static_cast<const T*>(buffer), stride, y);
    for (int x = 0; x < width; ++x) {
      if (!(row[x] == value)) return 0;
    }
  }
  return 1;
}

}  // namespace

void BufferOp_SetC(const STIEColor& color, void* destination, int stride, int width, int height,
                   TIEImageBufferType type) {
  const IppiSize size = Size(width, height);
  switch (type) {
    case TIEImageBufferType_Gray8: ippiSet_8u_C1R(*color.pGray8, static_cast<Ipp8u*>(destination), stride, size); break;
    case TIEImageBufferType_BGR8: ippiSet_8u_C3R(color.pBGR8, static_cast<Ipp8u*>(destination), stride, size); break;
    case TIEImageBufferType_Gray16:
      ippiSet_16u_C1R(*color.pGray16, static_cast<Ipp16u*>(destination), stride, size);
      break;
    case TIEImageBufferType_BGR16: ippiSet_16u_C3R(color.pBGR16, static_cast<Ipp16u*>(destination), stride, size); break;
    case TIEImageBufferType_GrayF: ippiSet_32f_C1R(*color.pGrayF, static_cast<Ipp32f*>(destination), stride, size); break;
    case TIEImageBufferType_RGBAF: ippiSet_32f_C4R(color.pRGBAF, static_cast<Ipp32f*>(destination), stride, size); break;
    default: break;
  }
}

void BufferOp_Copy(const void* source, int sourceStride, void* destination, int destinationStride, int width,
                   int height, TIEImageBufferType type) {
  const IppiSize size = Size(width, height);
  const auto* in8 = static_cast<const Ipp8u*>(source);
  auto* out8 = static_cast<Ipp8u*>(destination);
  const auto* in16 = static_cast<const Ipp16s*>(source);  // 16-bit copies move the bits as they are
  auto* out16 = static_cast<Ipp16s*>(destination);
  const auto* inF = static_cast<const Ipp32f*>(source);
  auto* outF = static_cast<Ipp32f*>(destination);
  switch (type) {
    case TIEImageBufferType_Gray8: ippiCopy_8u_C1R(in8, sourceStride, out8, destinationStride, size); break;
    case TIEImageBufferType_BGR8: ippiCopy_8u_C3R(in8, sourceStride, out8, destinationStride, size); break;
    case TIEImageBufferType_Gray16: ippiCopy_16s_C1R(in16, sourceStride, out16, destinationStride, size); break;
    case TIEImageBufferType_BGR16: ippiCopy_16s_C3R(in16, sourceStride, out16, destinationStride, size); break;
    case TIEImageBufferType_GrayF: ippiCopy_32f_C1R(inF, sourceStride, outF, destinationStride, size); break;
    case TIEImageBufferType_RGBAF: ippiCopy_32f_C4R(inF, sourceStride, outF, destinationStride, size); break;
    default: break;
  }
}

void BufferOp_Mirror(const void* source, int sourceStride, void* destination, int destinationStride, int width,
                     int height, TIEImageBufferType type, int mirrorLeftRight, int mirrorTopBottom) {
  if (!mirrorLeftRight && !mirrorTopBottom) {
    BufferOp_Copy(source, sourceStride, destination, destinationStride, width, height, type);
    return;
  }
  const IppiAxis axis = !mirrorTopBottom ? ippAxsVertical : !mirrorLeftRight ? ippAxsHorizontal : ippAxsBoth;
  const IppiSize size = Size(width, height);
  const auto* in8 = static_cast<const Ipp8u*>(source);
  auto* out8 = static_cast<Ipp8u*>(destination);
  const auto* in16 = static_cast<const Ipp16u*>(source);
  auto* out16 = static_cast<Ipp16u*>(destination);
  const auto* inF = static_cast<const Ipp32f*>(source);
  auto* outF = static_cast<Ipp32f*>(destination);
  switch (type) {
    case TIEImageBufferType_Gray8: ippiMirror_8u_C1R(in8, sourceStride, out8, destinationStride, size, axis); break;
    case TIEImageBufferType_BGR8: ippiMirror_8u_C3R(in8, sourceStride, out8, destinationStride, size, axis); break;
    case TIEImageBufferType_Gray16: ippiMirror_16u_C1R(in16, sourceStride, out16, destinationStride, size, axis); break;
    case TIEImageBufferType_BGR16: ippiMirror_16u_C3R(in16, sourceStride, out16, destinationStride, size, axis); break;
    case TIEImageBufferType_GrayF: ippiMirror_32f_C1R(inF, sourceStride, outF, destinationStride, size, axis); break;
    case TIEImageBufferType_RGBAF: ippiMirror_32f_C4R(inF, sourceStride, outF, destinationStride, size, axis); break;
    default: break;
  }
}

void BufferOp_PremultiplyCopy(const void* image, int imageStride, const void* alpha, int alphaStride,
                              void* destinationImage, int destinationImageStride, void* destinationAlpha,
                              int destinationAlphaStride, int width, int height, TIEImageBufferType type) {
  ApplyByType(type, image, imageStride, alpha, alphaStride, destinationImage, destinationImageStride,
              destinationAlpha, destinationAlphaStride, width, height, Premultiply8, Premultiply16, PremultiplyF);
}

void BufferOp_Premultiply(void* image, int imageStride, const void* alpha, int alphaStride, int width, int height,
                          TIEImageBufferType type) {
  ApplyByType(type, image, imageStride, alpha, alphaStride, image, imageStride, nullptr, 0, width, height,
              Premultiply8, Premultiply16, PremultiplyF);
}

void BufferOp_DemultiplyCopy(const void* image, int imageStride, const void* alpha, int alphaStride,
                             void* destinationImage, int destinationImageStride, void* destinationAlpha,
                             int destinationAlphaStride, int width, int height, TIEImageBufferType type) {
  ApplyByType(type, image, imageStride, alpha, alphaStride, destinationImage, destinationImageStride,
              destinationAlpha, destinationAlphaStride, width, height, Demultiply8, Demultiply16, DemultiplyF);
}

void BufferOp_Demultiply(void* image, int imageStride, const void* alpha, int alphaStride, int width, int height,
                         TIEImageBufferType type) {
  ApplyByType(type, image, imageStride, alpha, alphaStride, image, imageStride, nullptr, 0, width, height,
              Demultiply8, Demultiply16, KeepF);
}

void BufferOp_CountHistogramData(const void* image, int imageStride, const void* alpha, int alphaStride,
                                 const void* mask, int maskStride, int width, int height, TIEImageBufferType type,
                                 SHistogramData& histogram, int demultiply) {
  const bool demultiplied = demultiply != 0;
  switch (type) {
    case TIEImageBufferType_Gray8:
      return CountHistogram<uint8_t, 1>(image, imageStride, alpha, alphaStride, mask, maskStride, width, height,
                                        histogram, demultiplied);
    case TIEImageBufferType_BGR8:
      return CountHistogram<uint8_t, 3>(image, imageStride, alpha, alphaStride, mask, maskStride, width, height,
                                        histogram, demultiplied);
    case TIEImageBufferType_Gray16:
      return CountHistogram<uint16_t, 1>(image, imageStride, alpha, alphaStride, mask, maskStride, width, height,
                                         histogram, demultiplied);
    case TIEImageBufferType_BGR16:
      return CountHistogram<uint16_t, 3>(image, imageStride, alpha, alphaStride, mask, maskStride, width, height,
                                         histogram, demultiplied);
    default: return;
  }
}

void BufferOp_Mul(const void* source, int sourceStride, void* target, int targetStride, int width, int height,
                  TIEImageBufferType type) {
  const bool positive = sourceStride > 0 && targetStride > 0;
  const IppiSize size = Size(width, height);
  switch (type) {
    case TIEImageBufferType_Gray8:
      if (positive) {
        ippiMulScale_8u_C1R(static_cast<const Ipp8u*>(source), sourceStride, static_cast<Ipp8u*>(target), targetStride,
                            static_cast<Ipp8u*>(target), targetStride, size);
        return;
      }
      return MultiplyRows<uint8_t>(source, sourceStride, target, targetStride, width, height,
                                   [](uint8_t t, uint8_t s) { return TIELookupTables.MulTable[t][s]; });
    case TIEImageBufferType_Gray16:
      if (positive) {
        ippiMulScale_16u_C1R(static_cast<const Ipp16u*>(source), sourceStride, static_cast<Ipp16u*>(target),
                             targetStride, static_cast<Ipp16u*>(target), targetStride, size);
        return;
      }
      return MultiplyRows<uint16_t>(source, sourceStride, target, targetStride, width, height, Premultiply16);
    case TIEImageBufferType_GrayF:
      ippiMul_32f_C1IR(static_cast<const Ipp32f*>(source), sourceStride, static_cast<Ipp32f*>(target), targetStride,
                       size);
      return;
    default: return;
  }
}

void BufferOp_NotCopy(const void* source, int sourceStride, void* destination, int destinationStride, int width,
                      int height, TIEImageBufferType type) {
  // 16-bit values are inverted as twice as many bytes.
  const IppiSize size = Size(width * TIEBytesPerChannel(type), height);
  const auto* in = static_cast<const Ipp8u*>(source);
  auto* out = static_cast<Ipp8u*>(destination);
  switch (type) {
    case TIEImageBufferType_Gray8:
    case TIEImageBufferType_Gray16: ippiNot_8u_C1R(in, sourceStride, out, destinationStride, size); break;
    case TIEImageBufferType_BGR8:
    case TIEImageBufferType_BGR16: ippiNot_8u_C3R(in, sourceStride, out, destinationStride, size); break;
    default: break;
  }
}

void BufferOp_Not(void* target, int stride, int width, int height, TIEImageBufferType type) {
  const IppiSize size = Size(width * TIEBytesPerChannel(type), height);
  auto* bytes = static_cast<Ipp8u*>(target);
  switch (type) {
    case TIEImageBufferType_Gray8:
    case TIEImageBufferType_Gray16: ippiNot_8u_C1IR(bytes, stride, size); break;
    case TIEImageBufferType_BGR8:
    case TIEImageBufferType_BGR16: ippiNot_8u_C3IR(bytes, stride, size); break;
    default: break;
  }
}

int BufferOp_IsMonotone(const void* buffer, int width, int height, int stride, TIEImageBufferType type,
                        STIEColor& color) {
  // An empty buffer has no first pixel to read.
  if (width < 1 || height < 1) return 0;
  switch (type) {
    case TIEImageBufferType_Gray8:
      color.Set(*static_cast<const uint8_t*>(buffer), uint8_t{255});
      return AllEqual(buffer, width, height, stride, color.gray8);
    case TIEImageBufferType_Gray16:
      color.Set(*static_cast<const uint16_t*>(buffer), uint16_t{65535});
      return AllEqual(buffer, width, height, stride, color.gray16);
    case TIEImageBufferType_GrayF:
      color.Set(*static_cast<const float*>(buffer), 1.0f);
      return AllEqual(buffer, width, height, stride, color.grayF);
    default: return 0;
  }
}

namespace {

// Runs the image form of an arithmetic operation for the buffer's format.
template <typename Op8C1, typename Op8C3, typename Op16C1, typename Op16C3, typename OpFC1, typename OpFC4>
void ImageArithmetic(const void* source, int sourceStride, void* target, int targetStride, int width, int height,
                     TIEImageBufferType type, Op8C1 op8c1, Op8C3 op8c3, Op16C1 op16c1, Op16C3 op16c3, OpFC1 opfc1,
                     OpFC4 opfc4) {
  const IppiSize size = Size(width, height);
  switch (type) {
    case TIEImageBufferType_Gray8:
      op8c1(static_cast<const Ipp8u*>(source), sourceStride, static_cast<Ipp8u*>(target), targetStride, size, 0);
      break;
    case TIEImageBufferType_BGR8:
      op8c3(static_cast<const Ipp8u*>(source), sourceStride, static_cast<Ipp8u*>(target), targetStride, size, 0);
      break;
    case TIEImageBufferType_Gray16:
      op16c1(static_cast<const Ipp16u*>(source), sourceStride, static_cast<Ipp16u*>(target), targetStride, size, 0);
      break;
    case TIEImageBufferType_BGR16:
      op16c3(static_cast<const Ipp16u*>(source), sourceStride, static_cast<Ipp16u*>(target), targetStride, size, 0);
      break;
    case TIEImageBufferType_GrayF:
      opfc1(static_cast<const Ipp32f*>(source), sourceStride, static_cast<Ipp32f*>(target), targetStride, size);
      break;
    case TIEImageBufferType_RGBAF:
      opfc4(static_cast<const Ipp32f*>(source), sourceStride, static_cast<Ipp32f*>(target), targetStride, size);
      break;
    default: break;
  }
}

// Runs the constant form, with the colour read in the buffer's format as a fill reads it.
template <typename Op8C1, typename Op8C3, typename Op16C1, typename Op16C3, typename OpFC1, typename OpFC4>
void ConstantArithmetic(const STIEColor& color, void* target, int stride, int width, int height,
                        TIEImageBufferType type, Op8C1 op8c1, Op8C3 op8c3, Op16C1 op16c1, Op16C3 op16c3,
                        OpFC1 opfc1, OpFC4 opfc4) {
  const IppiSize size = Size(width, height);
  switch (type) {
    case TIEImageBufferType_Gray8: op8c1(*color.pGray8, static_cast<Ipp8u*>(target), stride, size, 0); break;
    case TIEImageBufferType_BGR8: op8c3(color.pBGR8, static_cast<Ipp8u*>(target), stride, size, 0); break;
    case TIEImageBufferType_Gray16: op16c1(*color.pGray16, static_cast<Ipp16u*>(target), stride, size, 0); break;
    case TIEImageBufferType_BGR16: op16c3(color.pBGR16, static_cast<Ipp16u*>(target), stride, size, 0); break;
    case TIEImageBufferType_GrayF: opfc1(*color.pGrayF, static_cast<Ipp32f*>(target), stride, size); break;
    case TIEImageBufferType_RGBAF: opfc4(color.pRGBAF, static_cast<Ipp32f*>(target), stride, size); break;
    default: break;
  }
}

}  // namespace

void BufferOp_Add(const void* source, int sourceStride, void* target, int targetStride, int width, int height,
                  TIEImageBufferType type) {
  ImageArithmetic(source, sourceStride, target, targetStride, width, height, type, ippiAdd_8u_C1IRSfs,
                  ippiAdd_8u_C3IRSfs, ippiAdd_16u_C1IRSfs, ippiAdd_16u_C3IRSfs, ippiAdd_32f_C1IR, ippiAdd_32f_C4IR);
}

void BufferOp_Sub(const void* source, int sourceStride, void* target, int targetStride, int width, int height,
                  TIEImageBufferType type) {
  ImageArithmetic(source, sourceStride, target, targetStride, width, height, type, ippiSub_8u_C1IRSfs,
                  ippiSub_8u_C3IRSfs, ippiSub_16u_C1IRSfs, ippiSub_16u_C3IRSfs, ippiSub_32f_C1IR, ippiSub_32f_C4IR);
}

void BufferOp_AddC(const STIEColor& color, void* target, int stride, int width, int height, TIEImageBufferType type) {
  ConstantArithmetic(color, target, stride, width, height, type, ippiAddC_8u_C1IRSfs, ippiAddC_8u_C3IRSfs,
                     ippiAddC_16u_C1IRSfs, ippiAddC_16u_C3IRSfs, ippiAddC_32f_C1IR, ippiAddC_32f_C4IR);
}

void BufferOp_SubC(const STIEColor& color, void* target, int stride, int width, int height, TIEImageBufferType type) {
  ConstantArithmetic(color, target, stride, width, height, type, ippiSubC_8u_C1IRSfs, ippiSubC_8u_C3IRSfs,
                     ippiSubC_16u_C1IRSfs, ippiSubC_16u_C3IRSfs, ippiSubC_32f_C1IR, ippiSubC_32f_C4IR);
}

void BufferOp_MulC(const STIEColor& color, void* target, int stride, int width, int height, TIEImageBufferType type) {
  ConstantArithmetic(color, target, stride, width, height, type, ippiMulC_8u_C1IRSfs, ippiMulC_8u_C3IRSfs,
                     ippiMulC_16u_C1IRSfs, ippiMulC_16u_C3IRSfs, ippiMulC_32f_C1IR, ippiMulC_32f_C4IR);
}

namespace {

// Runs the form of a test pattern for the buffer's format; `perSample` gives each depth's
// argument after the region size (none, or the ramp's offset, slope and axis).
template <typename Op8C1, typename Op8C3, typename Op16C1, typename Op16C3, typename OpFC1, typename OpFC4,
          typename... Rest>
void Pattern(void* destination, int stride, int width, int height, TIEImageBufferType type, Op8C1 op8c1,
             Op8C3 op8c3, Op16C1 op16c1, Op16C3 op16c3, OpFC1 opfc1, OpFC4 opfc4, Rest... rest) {
  const IppiSize size = Size(width, height);
  auto* out8 = static_cast<Ipp8u*>(destination);
  auto* out16 = static_cast<Ipp16u*>(destination);
  auto* outF = static_cast<Ipp32f*>(destination);
  switch (type) {
    case TIEImageBufferType_Gray8: op8c1(out8, stride, size, rest...); break;
    case TIEImageBufferType_BGR8: op8c3(out8, stride, size, rest...); break;
    case TIEImageBufferType_Gray16: op16c1(out16, stride, size, rest...); break;
    case TIEImageBufferType_BGR16: op16c3(out16, stride, size, rest...); break;
    case TIEImageBufferType_GrayF: opfc1(outF, stride, size, rest...); break;
    case TIEImageBufferType_RGBAF: opfc4(outF, stride, size, rest...); break;
    default: break;
  }
}

// The disc kernel of the weighted blur: weight 255 at the centre falling to 0 at the radius.
void FillDiscKernel(Ipp32s* kernel, int radius) {
  const int n = 2 * radius + 1;
  const float c = static_cast<float>(radius) + 0.5f;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const float dy = (static_cast<float>(i) + 0.5f - c) / c;
      const float dx = (static_cast<float>(j) + 0.5f - c) / c;
      const float d = std::sqrt(dx * dx + dy * dy);
      kernel[i * n + j] = d > 1.0f ? 0 : 255 - static_cast<Ipp32s>(d * 255.0f + 0.5f);
    }
  }
}

}  // namespace

void BufferOp_ImageJaehne(void* destination, int stride, int width, int height, TIEImageBufferType type) {
  Pattern(destination, stride, width, height, type, ippiImageJaehne_8u_C1R, ippiImageJaehne_8u_C3R,
          ippiImageJaehne_16u_C1R, ippiImageJaehne_16u_C3R, ippiImageJaehne_32f_C1R, ippiImageJaehne_32f_C4R);
}

void BufferOp_ImageRamp(void* destination, int stride, int width, int height, TIEImageBufferType type) {
  // The slope brings the ramp to the top of the range at the 64th pixel, a tile's width.
  const float slope = TIEBytesPerChannel(type) == 1   ? 256.0f / 63.0f
                      : TIEBytesPerChannel(type) == 2 ? 65536.0f / 63.0f
                                                      : 1.0f / 63.0f;
  Pattern(destination, stride, width, height, type, ippiImageRamp_8u_C1R, ippiImageRamp_8u_C3R,
          ippiImageRamp_16u_C1R, ippiImageRamp_16u_C3R, ippiImageRamp_32f_C1R, ippiImageRamp_32f_C4R, 0.0f, slope,
          ippAxsHorizontal);
}

void BufferOp_BlurFast(int radius, const void* source, int sourceStride, void* destination, int destinationStride,
                       int width, int height, TIEImageBufferType type) {
  const IppiSize size = Size(width, height);
  const IppiSize mask{2 * radius + 1, 2 * radius + 1};
  const IppiPoint anchor{radius, radius};
  const auto* in8 = static_cast<const Ipp8u*>(source);
  const auto* in16 = static_cast<const Ipp16u*>(source);
  const auto* inF = static_cast<const Ipp32f*>(source);
  auto* out8 = static_cast<Ipp8u*>(destination);
  auto* out16 = static_cast<Ipp16u*>(destination);
  auto* outF = static_cast<Ipp32f*>(destination);
  switch (type) {
    case TIEImageBufferType_Gray8:
      ippiFilterBox_8u_C1R(in8, sourceStride, out8, destinationStride, size, mask, anchor);
      break;
    case TIEImageBufferType_BGR8:
      ippiFilterBox_8u_C3R(in8, sourceStride, out8, destinationStride, size, mask, anchor);
      break;
    case TIEImageBufferType_Gray16:
      ippiFilterBox_16u_C1R(in16, sourceStride, out16, destinationStride, size, mask, anchor);
      break;
    case TIEImageBufferType_BGR16:
      ippiFilterBox_16u_C3R(in16, sourceStride, out16, destinationStride, size, mask, anchor);
      break;
    case TIEImageBufferType_GrayF:
      ippiFilterBox_32f_C1R(inF, sourceStride, outF, destinationStride, size, mask, anchor);
      break;
    case TIEImageBufferType_RGBAF:
      ippiFilterBox_32f_AC4R(inF, sourceStride, outF, destinationStride, size, mask, anchor);
      break;
    default: break;
  }
}

void BufferOp_Blur(int radius, const void* source, int sourceStride, void* destination, int destinationStride,
                   int width, int height, TIEImageBufferType type) {
  const int n = 2 * radius + 1;
  const size_t weights = static_cast<size_t>(n) * static_cast<size_t>(n);
  auto* kernel = static_cast<Ipp32s*>(TIEAlignedAlloc(weights * sizeof(Ipp32s)));
  if (!kernel) return;
  KimFastMemSet(kernel, 0, weights * sizeof(Ipp32s));
  FillDiscKernel(kernel, radius);
  int64_t total = 0;
  for (size_t i = 0; i < weights; ++i) total += kernel[i];
  // The centre's own weight is left out of the divisor, as the selection's feathering does.
  const int divisor = static_cast<int>(std::max<int64_t>(total - 255, 1));
  const IppiSize size = Size(width, height);
  const IppiSize kernel_size{n, n};
  const IppiPoint anchor{radius, radius};
  const auto* in8 = static_cast<const Ipp8u*>(source);
  const auto* in16 = static_cast<const Ipp16u*>(source);
  auto* out8 = static_cast<Ipp8u*>(destination);
  auto* out16 = static_cast<Ipp16u*>(destination);
  switch (type) {
    case TIEImageBufferType_Gray8:
      ippiFilter_8u_C1R(in8, sourceStride, out8, destinationStride, size, kernel, kernel_size, anchor, divisor);
      break;
    case TIEImageBufferType_BGR8:
      ippiFilter_8u_C3R(in8, sourceStride, out8, destinationStride, size, kernel, kernel_size, anchor, divisor);
      break;
    case TIEImageBufferType_Gray16:
      ippiFilter_16u_C1R(in16, sourceStride, out16, destinationStride, size, kernel, kernel_size, anchor, divisor);
      break;
    case TIEImageBufferType_BGR16:
      ippiFilter_16u_C3R(in16, sourceStride, out16, destinationStride, size, kernel, kernel_size, anchor, divisor);
      break;
    default: break;
  }
  TIEAlignedFree(kernel);
}
