// SPDX-License-Identifier: GPL-3.0-or-later
// The per-pixel kernels of the transparent blits: one source pixel with its alpha composited
// with a backdrop pixel (and its alpha, when given) into a destination pixel (and its alpha).
// Colour is 24-bit (bytes blue, green, red) or 48-bit (16-bit words blue, green, red); alpha
// is one byte (full scale 255) or one 16-bit word (65535). The destination may be the
// backdrop itself: every kernel reads what it needs of the backdrop before it writes.
#pragma once

#include <cstdint>

// Rewrites the source and backdrop weights (in: the two alphas in 0..1).
using KimAlphaWeight = void (*)(float& source_weight, float& backdrop_weight);
// Porter-Duff over: the backdrop weight becomes (1 - source weight) x backdrop weight.
void KimAlphaWeightOver(float& source_weight, float& backdrop_weight);
// Atop: source weight x backdrop weight, and (1 - source weight) x backdrop weight.
void KimAlphaWeightAtop(float& source_weight, float& backdrop_weight);
// Plus: both weights as they are.
void KimAlphaWeightPlus(float& source_weight, float& backdrop_weight);

// Arguments: source pixel, backdrop pixel, destination pixel, source alpha sample (always
// given), backdrop alpha sample (may be null), destination alpha sample (may be null), the
// channel count and the weighting.
using KimBlendKernel = void (*)(const void* source, const void* backdrop, void* destination, const void* source_alpha,
                                const void* backdrop_alpha, void* destination_alpha, int32_t channels,
                                KimAlphaWeight weight);

// The source colour composited by the weighting; channels and alpha truncated, alpha at most
// full scale. T is the channel type, A the alpha type.
template <typename T, typename A>
void KimBlendNormal(const void* source, const void* backdrop, void* destination, const void* source_alpha,
                    const void* backdrop_alpha, void* destination_alpha, int32_t channels, KimAlphaWeight weight);
inline constexpr KimBlendKernel KimBlendNormal8 = KimBlendNormal<uint8_t, uint8_t>;
inline constexpr KimBlendKernel KimBlendNormal16A8 = KimBlendNormal<uint16_t, uint8_t>;
inline constexpr KimBlendKernel KimBlendNormal16A16 = KimBlendNormal<uint16_t, uint16_t>;
// Over without backdrop or destination alpha: source x alpha + backdrop x (1 - alpha), rounded
// to nearest in integer arithmetic; the weighting is not called, no alpha is written.
void KimBlendNormalFast16A8(const void*, const void*, void*, const void*, const void*, void*, int32_t,
                            KimAlphaWeight);
void KimBlendNormalFast16A16(const void*, const void*, void*, const void*, const void*, void*, int32_t,
                             KimAlphaWeight);
// After a blend-mode kernel where both a backdrop and a destination alpha exist: the source
// composited over the transparent part of the blended pixel.
template <typename T, typename A>
void KimBlendFinish(const void* source, const void* backdrop, void* destination, const void* source_alpha,
                    const void* backdrop_alpha, void* destination_alpha, int32_t channels, KimAlphaWeight weight);
inline constexpr KimBlendKernel KimBlendFinish8 = KimBlendFinish<uint8_t, uint8_t>;
inline constexpr KimBlendKernel KimBlendFinish16A8 = KimBlendFinish<uint16_t, uint8_t>;
inline constexpr KimBlendKernel KimBlendFinish16A16 = KimBlendFinish<uint16_t, uint16_t>;

// A row of `width` 24-bit pixels with 8-bit source alpha and neither backdrop nor destination
// alpha: mode 0 the normal kernel under the over weighting, 12 to 28 the separable blend-mode
// kernels under the atop weighting. The kernels' bytes, on the widest vector unit the
// processor has.
void KimBlendRow8(int mode, const uint8_t* source, const uint8_t* source_alpha, const uint8_t* backdrop,
                  uint8_t* destination, int width);
// The scalar form over pixels [begin, width): the reference every vector form equals.
void KimBlendRow8Scalar(int mode, const uint8_t* source, const uint8_t* source_alpha, const uint8_t* backdrop,
                        uint8_t* destination, int begin, int width);
// The last mode that has a row form.
constexpr int kKimLastSeparableMode = 28;

enum class KimBlendFormat { k24A8, k48A8, k48A16 };
constexpr int kKimFirstBlendMode = 12;
constexpr int kKimLastBlendMode = 32;
// The kernel of blend mode 12 (darken) to 32 (luminosity) in a format; null for other modes.
KimBlendKernel KimBlendModeKernel(int mode, KimBlendFormat format);
// The blend function of a separable mode (12 to 28) on 8-bit (full scale 255) or 16-bit
// (65535) channels; multiply answers a fraction, the others whole numbers.
float KimBlendChannel(int mode, uint32_t source, uint32_t backdrop, uint32_t full_scale);

// Hue, saturation and luma (0.299 R + 0.587 G + 0.114 B) of a colour in 0..1, and back; the
// way back keeps the luma and lowers the saturation where the colour would leave the cube.
void KimRGBToHSY(double red, double green, double blue, double& hue, double& saturation, double& luma);
void KimHSYToRGB(double hue, double saturation, double luma, double& red, double& green, double& blue);
