// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the image operations with small pictures of every depth and arbitrary sizes,
// rectangles, modes and alpha images taken from the input: resizing in all its forms, the
// transparent blits with their dispatcher, true-colour copies, fills and flood fills, depth
// conversions and palette utilities, and the IPL layer's copy, scaled multiplication and
// Porter-Duff composites over headers with regions and masks. No call may touch memory outside
// an image.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kba/imageops/fuzz/fuzz_input.h"
#include "kba/imageops/ipl/alpha_composite.h"
#include "kba/imageops/ipl/export_frame.h"
#include "kba/imageops/kim/colour_depth.h"
#include "kba/imageops/kim/fills.h"
#include "kba/imageops/ipl/multiply_scale.h"
#include "kba/imageops/ipl/resize.h"
#include "kba/imageops/kim/transparent_blit_dispatch.h"
#include "kba/imageops/kim/transparent_blits.h"
#include "kba/imageops/kim/true_color.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/image_object.h"

namespace {

using imageops_fuzz::Input;
using imageops_fuzz::Picture;

void Resizes(Input& in, HIMAGE source, HIMAGE target) {
  const int mode = in.Between(-2, 40);
  IPLResize(source, target, in.Between(-2, 20), in.Between(-2, 20), in.Between(-2, 20), in.Between(-2, 20), mode,
            in.Byte() & 1);
  IPLResize(source, target, in.Between(-2, 20), in.Between(-2, 20), mode, 0);
  IPLResizeAlpha(source, target, in.Between(-2, 20), in.Between(-2, 20), mode);
  const float scales[] = {0.0f, 0.5f, 2.0f, 0.01f, 7.0f};
  IPLResizeROI(source, target, in.Rect(), mode, 0, scales[in.Byte() % 5]);
  KIMDeleteImage(IPLResizeTransparent(source, in.Between(-1, 20), in.Between(-1, 20), mode));
}

void Blits(Input& in, HIMAGE source, HIMAGE target, HIMAGE backdrop) {
  const KimImageRef alpha(Picture(in, in.Byte() & 1 ? 0 : source));
  const KimImageRef other_alpha(Picture(in, alpha.Get()));
  const KimImageRef mask(Picture(in));
  const RECT d = in.Rect(), s = in.Rect(), b = in.Rect();
  const int mode = in.Between(-1, 34);
  KimTransparentBltFast(source, backdrop, target, alpha.Get(), in.Byte() & 1 ? other_alpha.Get() : 0,
                        in.Byte() & 1 ? other_alpha.Get() : 0, in.Byte() & 1 ? mask.Get() : 0, d, s, b, mode);
  KimTransparentBlt2Fast(source, target, alpha.Get(), in.Byte() & 1 ? other_alpha.Get() : 0,
                         in.Byte() & 1 ? mask.Get() : 0, d, s, mode);
  IPLTransparentBlt2(source, target, in.Byte() & 1 ? alpha.Get() : 0, in.Byte() & 1 ? other_alpha.Get() : 0,
                     in.Byte() & 1 ? mask.Get() : 0, d, s, mode);
  IPLTransparentBlt3(source, backdrop, target, in.Byte() & 1 ? alpha.Get() : 0, in.Byte() & 1 ? other_alpha.Get() : 0,
                     in.Byte() & 1 ? other_alpha.Get() : 0, in.Byte() & 1 ? mask.Get() : 0, d, s, b, mode);
  IPLSoftShadow(static_cast<DWORD>(in.Byte() * 0x10101), target, alpha.Get(), in.Byte() & 1 ? other_alpha.Get() : 0,
                in.Byte() & 1 ? mask.Get() : 0, d);
}

void Layer(Input& in, HIMAGE source, HIMAGE target) {
  IplImageFrame from(source, 0, in.Byte() & 1);
  IplImageFrame to(target);
  if (in.Byte() & 1) from.SetRegion(in.Rect());
  if (in.Byte() & 1) to.SetRegion(in.Rect());
  if (from.Get() && from.Get()->roi) from.Get()->roi->coi = in.Between(0, 4);
  if (from.Get() && to.Get()) {
    iplCopy(from.Get(), to.Get());
    iplMultiplySScale(from.Get(), to.Get(), in.Between(-5, 300));
    iplMultiplyScale(from.Get(), to.Get(), to.Get());
    const KimImageRef mask_image(KimCreateImageEx(in.Between(1, 17), in.Between(1, 17), 1, 0, 0));
    IplImageFrame mask(mask_image.Get());
    if (in.Byte() & 1) mask.SetRegion(in.Rect());
    if (in.Byte() & 1) to.Get()->maskROI = mask.Get();
    const int type = in.Between(-1, 6), premul = in.Between(0, 2), divide = in.Between(0, 2);
    iplAlphaCompositeC(from.Get(), to.Get(), to.Get(), type, in.Between(-2, 300), in.Between(-2, 300), premul, divide);
    iplAlphaComposite(from.Get(), to.Get(), to.Get(), type, in.Byte() & 1 ? from.Get() : nullptr,
                      in.Byte() & 1 ? to.Get() : nullptr, in.Byte() & 1 ? to.Get() : nullptr, premul, divide);
    to.Get()->maskROI = nullptr;
  }
  iplSetErrStatus(0);
}

void Conversions(Input& in, HIMAGE source, HIMAGE target, HIMAGE mask) {
  static constexpr unsigned long kTargets[] = {0, 1, 4, 8, 15, 16, 24, 32, 35, 48};
  const unsigned long depth = kTargets[in.Byte() % 10];
  KIMDeleteImage(KimConvertColors(source, in.Byte() & 1 ? mask : 0, depth, nullptr, 0));
  const BYTE fixed[16] = {static_cast<BYTE>(in.Byte()), 1, 2, 3, 255, 255, 255, 0, 9, 9, 9, 0, 0, 0, 0, 0};
  const tagKimConvertColorsStruct options{static_cast<uint32_t>(in.Between(0, 300)), static_cast<uint32_t>(in.Between(0, 9)),
                                          static_cast<uint32_t>(in.Between(0, 4)), fixed};
  KimConvertColors(source, target, in.Byte() & 1 ? mask : 0, depth, static_cast<unsigned long>(in.Byte() & 3),
                   in.Byte() & 1 ? &options : nullptr, nullptr, 0);
  KimPasteImageAligned(source, target, static_cast<unsigned>(in.Byte()), static_cast<unsigned>(in.Between(0, 20)),
                       static_cast<unsigned>(in.Between(0, 20)));
  KimMultiplyGrey8(target, source);
  KIMRGB2GrayScaleRGB(target, source);
  KIMSetNewColorPaletteFrom(target, source);
}

void Fills(Input& in, HIMAGE image) {
  const auto colour = static_cast<COLORREF>(in.Byte() | in.Byte() << 8 | in.Byte() << 16);
  const RECT r = in.Rect();
  KIMFillImageByRGBColor2(image, colour, r.left, r.top, r.right, r.bottom);
  KIMFillImageByChessBoard(image, in.Between(-3, 9), in.Between(-3, 9), in.Between(-20, 20), in.Between(-20, 20),
                           colour, ~colour);
  const tagKimTransparentKey key{in.Byte(), in.Byte(), in.Byte(), in.Between(0, 40), 2, in.Between(-2, 18),
                                 in.Between(-2, 18)};
  KIMDeleteImage(KIMFloodFillMask(image, &key));
  RECT content{};
  KIMGetOptimalRect(&content, image, static_cast<unsigned>(in.Byte()));
  KIMFillImageByIndexColor(image, in.Byte());
  KIMFillImageByRGBColor(image, colour);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const KimImageRef source(Picture(in));
  const KimImageRef target(Picture(in, source.Get()));
  const KimImageRef backdrop(Picture(in, source.Get()));
  if (in.Byte() & 1) {
    const HIMAGE transparency = Picture(in);
    if (!KIMSetImageTransparentEx(source.Get(), transparency)) KIMDeleteImage(transparency);
  }
  Resizes(in, source.Get(), target.Get());
  Blits(in, source.Get(), target.Get(), backdrop.Get());
  KIMDeleteImage(KimMakeTrueColor(source.Get(), in.Between(-1, 3)));
  Layer(in, source.Get(), target.Get());
  Fills(in, target.Get());
  Conversions(in, source.Get(), target.Get(), backdrop.Get());
  return 0;
}
