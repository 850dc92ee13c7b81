// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/effect_elements.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "kba/image_crop.h"
#include "kba/image_rotation.h"
#include "kba/kim_artistic_effects.h"
#include "kba/kim_compute_shader.h"
#include "kba/kim_convolutions.h"
#include "kba/kim_fills.h"
#include "kba/kim_ipl_filters.h"
#include "kba/kim_transparency.h"
#include "kba/transparent_blits.h"
#include "klu/filters/element_support.h"
#include "klu/filters/filter_element_factories.h"
#include "platform/win/text.h"

namespace {

const sFilterIntDefault kOilifyInts[] = {{L"OilifyIntensity", 1}, {L"OilifyMaskSize", 10}, {L"", 0}};
// Counted in tenths: Process divides by 10.
const sFilterIntDefault kPencilInts[] = {{L"PencilDrawThin", 10}, {L"", 0}};
const sFilterIntDefault kPixelizeInts[] = {{L"PixelizeWidth", 5}, {L"", 0}};
const sFilterIntDefault kWavesInts[] = {{L"WavesAmplitude", 10}, {L"WavesLength", 15},    {L"WavesPhase", 0},
                                        {L"WavesSmear", 0},      {L"WavesReflective", 0}, {L"", 0}};
const sFilterIntDefault kRotateInts[] = {{L"Color", 0xFFFFFF}, {L"AutoCrop", 0}, {L"", 0}};
// With the default angle of 0 a new element only copies the page.
const sFilterFloatDefault kRotateFloats[] = {{L"Angle", 0.0f}, {L"", 0}};
const sFilterIntDefault kShadowInts[] = {{L"ShiftX", 20},          {L"ShiftY", 20},
                                         {L"Blur", 20},            {L"Transparency", 0},
                                         {L"ShadowColor", 0x808080}, {L"BackgroundColor", 0xFFFFFF},
                                         {L"", 0}};
// The default shader writes the negative of the page.
const sFilterStringDefault kHlslStrings[] = {
    {L"SourceCode",
     L"cbuffer Constants : register(b0)\r\n"
     L"{\r\n"
     L"  int nWidth; int nHeight; int nTexWidth; int nTexHeight;\r\n"
     L"  int nBorderX; int nBorderY; int nMaxVal; int nReserved;\r\n"
     L"  float fParam1; float fParam2; float fParam3; float fParam4;\r\n"
     L"};\r\n"
     L"StructuredBuffer<uint3> Buffer0 : register(t0);\r\n"
     L"RWStructuredBuffer<uint3> BufferOut : register(u0);\r\n"
     L"[numthreads(16, 16, 1)]\r\n"
     L"void CSMain(uint3 id : SV_DispatchThreadID)\r\n"
     L"{\r\n"
     L"  int index = id.x + id.y * nTexWidth;\r\n"
     L"  BufferOut[index] = nMaxVal - Buffer0[index];\r\n"
     L"}\r\n"},
    {L"", L""}};

// The weights add up to zero, so a flat area gives no response (4 * 100 - 4 * 100 = 0) and only
// differences between neighbours remain.
constexpr int kPencilKernel[3][3] = {{0, -1, 0}, {-1, 4, -1}, {0, -1, 0}};
constexpr int kBlackBeyond = 2;

// The source composited over the canvas at (x, y) through the alpha mask (the whole rectangle
// without one).
void PaintAt(HIMAGE picture, HIMAGE canvas, HIMAGE alpha, int x, int y) {
  // Right and bottom name the last pixel covered, not the one after it: a picture 100 wide at x =
  // 20 spans 20 to 119.
  const RECT place{x, y, x + KIMWidth(picture) - 1, y + KIMHeight(picture) - 1};
  IPLTransparentBlt(picture, canvas, alpha, 0, 0, place, 0);
}

}  // namespace

// The three tables are the integer, float and string defaults, in this order; null stands for a
// kind the element does not have.
CFE_Oilify::CFE_Oilify() : CFilterBaseClass(kOilifyInts, nullptr, nullptr) {}

// Paints into the image already in *target and returns 0; elements that put a new image there
// return 1.
int CFE_Oilify::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const int mask = Int(L"OilifyMaskSize");
  // Any value other than 0 selects the intensity variant. Both functions need the same signature
  // for this choice to compile.
  const auto paint = Int(L"OilifyIntensity") ? OilifyIntensity : OilifyRGB;
  paint(source, *target, WholePage(source), mask, GetProgressFn(), GetProgressData());
  return 0;
}

CFE_Pencil::CFE_Pencil() : CFilterBaseClass(kPencilInts, nullptr, nullptr) {}

int CFE_Pencil::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  // The default of 10 gives a strength of 0.25 and 5 gives 0.125; dividing by 10.0f keeps the
  // fraction that an integer division would drop.
  const float strength = Int(L"PencilDrawThin") / 10.0f * 0.25f;
  KimConvolve3x3(source, *target, WholePage(source), kPencilKernel, 255, 255, 255, strength, kBlackBeyond,
                 GetProgressFn(), GetProgressData());
  return 0;
}

CFE_Pixelize::CFE_Pixelize() : CFilterBaseClass(kPixelizeInts, nullptr, nullptr) {}

int CFE_Pixelize::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  // One setting serves as both width and height, so the cells are square.
  const int cell = Int(L"PixelizeWidth");
  KimPixelize(source, *target, WholePage(source), cell, cell, GetProgressFn(), GetProgressData());
  return 0;
}

CFE_Waves::CFE_Waves() : CFilterBaseClass(kWavesInts, nullptr, nullptr) {}

int CFE_Waves::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  // The smear setting is passed inverted: 0 becomes 1 and any other value becomes 0.
  Wave(source, *target, WholePage(source), Int(L"WavesAmplitude"), Int(L"WavesLength"), Int(L"WavesPhase"),
       Int(L"WavesSmear") == 0 ? 1 : 0, Int(L"WavesReflective"), GetProgressFn(), GetProgressData());
  return 0;
}

CFE_Rotate::CFE_Rotate() : CFilterBaseClass(kRotateInts, kRotateFloats, nullptr) {}

int CFE_Rotate::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  const double angle = Float(L"Angle");
  // Nothing to turn: the page is copied, and the return value tells whether that filled the given
  // target or replaced it.
  if (angle == 0) return CopyIntoTarget(source, target);
  HIMAGE rotated = KIMRotateImageEx(source, -angle, UInt(L"Color"), 0);
  if (!rotated) return 1;
  KIMSetImageTransparentEx(rotated, 0);
  // The mask is turned by the same negated angle as the picture so that the two stay aligned, but
  // with 0 as its colour argument instead of the user's colour.
  HIMAGE mask = info && info->alphaMask ? KIMRotateImageEx(info->alphaMask, -angle, 0, 0) : 0;
  if (Int(L"AutoCrop")) {
    // The crop is given the size before the rotation, which can no longer be read from the rotated
    // image.
    const int width = KIMWidth(source), height = KIMHeight(source);
    const HIMAGE cropped = KimAutoCropRotatedImage(rotated, -angle, width, height);
    KIMDeleteImage(rotated);
    rotated = cropped;
    // The mask gets the same crop as the picture, or the two would no longer match in size.
    if (mask) {
      const HIMAGE croppedMask = KimAutoCropRotatedImage(mask, -angle, width, height);
      KIMDeleteImage(mask);
      mask = croppedMask;
    }
  }
  *target = rotated;
  // A mask exists only if info was given, so info needs no test of its own here.
  if (mask) info->alphaMask = mask;
  return 1;
}

CFE_SoftShadow::CFE_SoftShadow() : CFilterBaseClass(kShadowInts, nullptr, nullptr) {}

// For a blur of at least 0 both offsets lie between 0 and growth, so shadow and picture fit on the
// canvas. With blur 20, shift 20 gives shadow 30, picture 0, growth 40; shift 5 gives 15, 5 and
// 25; shift -20 gives 10, 30 and 30. A negative shift thus moves the picture away from the origin
// instead of giving the shadow a negative position.
CFE_SoftShadow::Layout CFE_SoftShadow::LayoutAlong(int shift, int blur) {
  const int h = blur / 2;
  if (shift >= 0) return {shift + h, h - shift > 0 ? h - shift : 0, shift + 2 * h};
  return {h, -shift + h, -shift + h};
}

// The order matters: background, shadow, blur, then the picture on top. Blurring the canvas after
// the picture was painted would soften the picture as well.
int CFE_SoftShadow::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  const int blur = Int(L"Blur"), transparency = Int(L"Transparency");
  const Layout x = LayoutAlong(Int(L"ShiftX"), blur), y = LayoutAlong(Int(L"ShiftY"), blur);
  const int width = KIMWidth(source), height = KIMHeight(source);
  const HIMAGE canvas = KIMCreateImage(width + x.growth, height + y.growth, 24);
  // The shadow is attempted only once the canvas exists, so the one test below covers both
  // failures and has at most the canvas to release.
  const HIMAGE shadow = canvas ? KIMCreateImage(width, height, 24) : 0;
  if (!shadow) {
    if (canvas) KIMDeleteImage(canvas);
    return 1;
  }
  const unsigned background = UInt(L"BackgroundColor"), colour = UInt(L"ShadowColor");
  // The transparency is worked into the shadow's colour, channel by channel: 0 gives the pure
  // shadow colour, 100 the background. At 50, a shadow channel of 128 over 255 gives 64 + 127 =
  // 191, as each division rounds down.
  unsigned mixed = 0;
  for (int shiftBits = 0; shiftBits < 24; shiftBits += 8) {
    const unsigned s = (colour >> shiftBits) & 0xFF, b = (background >> shiftBits) & 0xFF;
    mixed |= (s * (100 - transparency) / 100 + b * transparency / 100) << shiftBits;
  }
  KIMFillImageByRGBColor(canvas, background);
  KIMFillImageByRGBColor(shadow, mixed);
  // The same mask shapes the shadow and the picture, so the shadow follows the visible outline.
  const HIMAGE alpha = info ? info->alphaMask : 0;
  PaintAt(shadow, canvas, alpha, x.shadow, y.shadow);
  KIMDeleteImage(shadow);
  IPLBlurCenter(canvas, canvas, blur);
  // A weaker second pass, 5 for a blur of 20. Up to 3 the quarter would be 0, so the pass is left
  // out.
  if (blur > 3) IPLBlurCenter(canvas, canvas, blur / 4);
  PaintAt(source, canvas, alpha, x.picture, y.picture);
  *target = canvas;
  // The result is a new image, larger than the source by the two growths.
  return 1;
}

CFE_HLSL::CFE_HLSL() : CFilterBaseClass(nullptr, nullptr, kHlslStrings) {}

int CFE_HLSL::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  const std::wstring code = String(L"SourceCode");
  if (!code.empty()) {
    // The length of -1 makes the count include the terminating zero, so the converted text is a
    // complete C string.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, code.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // At least one zeroed character is allocated, so a failed conversion leaves an empty string
    // rather than an empty buffer.
    std::vector<char> text(static_cast<size_t>(bytes > 0 ? bytes : 1));
    WideCharToMultiByte(CP_ACP, 0, code.c_str(), -1, text.data(), bytes, nullptr, nullptr);
    // The default shader declares four float parameters but reads none of them.
    float constants[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    if (KimDXApplyComputeShader(source, *target, 64, 64, 16, 16, text.data(), constants, 4, 0, 1, GetProgressFn(),
                                GetProgressData()) > 0) {
      return 0;
    }
  }
  // Reached with empty code as well as when the shader did not run successfully; either way the
  // page passes through unchanged.
  return CopyIntoTarget(source, target);
}

// Each factory hands out a new object as a raw pointer and keeps no reference to it.
CFilterBaseClass* CreateFE_Oilify() { return new CFE_Oilify; }
CFilterBaseClass* CreateFE_Pencil() { return new CFE_Pencil; }
CFilterBaseClass* CreateFE_Pixelize() { return new CFE_Pixelize; }
CFilterBaseClass* CreateFE_Waves() { return new CFE_Waves; }
CFilterBaseClass* CreateFE_Rotate() { return new CFE_Rotate; }
CFilterBaseClass* CreateFE_SoftShadow() { return new CFE_SoftShadow; }
CFilterBaseClass* CreateFE_HLSL() { return new CFE_HLSL; }
