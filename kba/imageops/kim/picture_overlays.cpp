// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/picture_overlays.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kba/imageops/convolutions.h"
#include "kba/imageops/geometric_transforms.h"
#include "kba/imageops/grey_palette.h"
#include "kba/imageops/ipl/block_copy.h"
#include "kba/imageops/kim/batch_resize.h"
#include "kba/imageops/kim/colour_depth.h"
#include "kba/imageops/kim/image_rotation.h"
#include "kba/imageops/kim/transparent_blits.h"
#include "kba/imageops/kim/true_color.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/image_object.h"
#include "kba/kim_equalize.h"
#include "kba/kim_settings.h"
#include "kba/runtime/last_error.h"

namespace {

constexpr int kFailed = -1;
constexpr int kNoCopy = -2;
constexpr int kBadArgument = -3;

struct Code {
  int status;
};

const int kEmbossKernels[9][3][3] = {
    {{-1, 0, -1}, {0, 4, 0}, {-1, 0, -1}},   {{2, 1, 0}, {1, 0, -1}, {0, -1, -2}},
    {{1, 2, 1}, {0, 0, 0}, {-1, -2, -1}},    {{0, 1, 2}, {-1, 0, 1}, {-2, -1, 0}},
    {{0, -1, -2}, {1, 0, -1}, {2, 1, 0}},    {{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}},
    {{-2, -1, 0}, {-1, 0, 1}, {0, 1, 2}},    {{1, 0, -1}, {2, 0, -2}, {1, 0, -1}},
    {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}}};

// An image in use: the caller's, or a temporary owned here.
class Working {
 public:
  explicit Working(HIMAGE image) : image_(image) {}
  HIMAGE Get() const { return image_; }
  bool Owned() const { return static_cast<bool>(owned_); }
  void Replace(HIMAGE image) {
    owned_.Reset(image);
    image_ = image;
  }
  void Borrow(HIMAGE image) {
    owned_.Reset();
    image_ = image;
  }
  // Makes the image a private copy (the caller's is never changed); false without memory.
  bool MakePrivate() {
    if (Owned() || !image_) return true;
    const HIMAGE copy = KimCreateImageFromEx(image_, 1);
    if (!copy) return false;
    Replace(copy);
    return true;
  }

 private:
  HIMAGE image_;
  KimImageRef owned_;
};

struct Offset {
  int x;
  int y;
};

Offset AnchorOffset(uint32_t anchor, int W, int H, int w, int h) {
  switch (anchor) {
    case 1: return {0, 0};
    case 2: case 9: return {(W - w) / 2, 0};
    case 3: return {W - w, 0};
    case 4: return {0, H - h};
    case 5: case 10: return {(W - w) / 2, H - h};
    case 6: return {W - w, H - h};
    case 7: case 11: return {0, (H - h) / 2};
    case 8: case 12: return {W - w, (H - h) / 2};
    default: return {(W - w) / 2, (H - h) / 2};
  }
}

void Emboss(Working& overlay, Working& alpha, uint32_t direction) {
  if (!overlay.MakePrivate()) throw Code{kNoCopy};
  KimAIPMakeGrey24(overlay.Get());
  const KimImageRef copy(KimCreateImageFromEx(overlay.Get(), 1));
  if (!copy) throw Code{kNoCopy};
  const int w = KIMWidth(overlay.Get()), h = KIMHeight(overlay.Get());
  const int (*kernel)[3] = kEmbossKernels[direction >= 1 && direction <= 8 ? direction : 0];
  KimConvolve3x3(copy.Get(), overlay.Get(), RECT{0, 0, w - 1, h - 1}, kernel, 127, 127, 127, 1.0f, 1, nullptr,
                 nullptr);
  if (!alpha.Get()) {
    alpha.Replace(KimCreateImageEx(w, h, 8, 0, 1));
    if (!alpha.Get()) throw Code{kFailed};
    KimInitAlphaPalette(alpha.Get());
    std::memset(KIMGetBits(alpha.Get()), 255, KIMSizeImage(alpha.Get()));
  } else if (!alpha.MakePrivate()) {
    throw Code{kNoCopy};
  }
  const int stride = KIMGetScanBytes(overlay.Get()), alpha_stride = KIMGetScanBytes(alpha.Get());
  for (int y = 0; y < h; ++y) {
    const BYTE* row = KIMGetBits(overlay.Get()) + static_cast<int64_t>(y) * stride;
    BYTE* a = KIMGetBits(alpha.Get()) + static_cast<int64_t>(y) * alpha_stride;
    for (int x = 0; x < w; ++x) {
      if (row[3 * x] == 127) a[x] = 0;
    }
  }
}

// Turns one image by the rotation code into `image`; throws -1 on failure.
void Turn(Working& image, uint32_t rotation) {
  if (!image.Get()) return;
  if (rotation == 2) {
    if (!image.MakePrivate() || !KIMFlipImage(image.Get(), 3)) throw Code{kFailed};
    return;
  }
  const HIMAGE turned = KIMRotateImage(image.Get(), rotation == 1 ? 90 : 270, 0, nullptr);
  if (!turned) throw Code{kFailed};
  image.Replace(turned);
}

// The fit-inside size of an overlay larger than the picture, by resize rule 1.
void Fit(Working& overlay, Working& alpha, int W, int H) {
  uint32_t w = static_cast<uint32_t>(W), h = static_cast<uint32_t>(H);
  if (KimConvertResizeCore(overlay.Get(), 0, w, h, 1, 3, 0, 0) < 0) return;
  KimImageRef fitted(KimCreateImageEx(static_cast<int>(w), static_cast<int>(h), KIMbpp(overlay.Get()), 0, 1));
  if (!fitted || KimResizeInto(overlay.Get(), fitted.Get(), w, h, 0, 0, 3, 0, 0) < 0) return;
  overlay.Replace(fitted.Detach());
  if (!alpha.Get()) return;
  KimImageRef fitted_alpha(KimCreateImageEx(static_cast<int>(w), static_cast<int>(h), KIMbpp(alpha.Get()), 0, 1));
  if (!fitted_alpha) return;
  if (KIMbpp(alpha.Get()) == 8) KimInitAlphaPalette(fitted_alpha.Get());
  if (KimResizeInto(alpha.Get(), fitted_alpha.Get(), w, h, 0, 0, 3, 0, 1) >= 0) alpha.Replace(fitted_alpha.Detach());
}

// The alpha at the sample size of the picture: 16 bits for 48-bit pictures, else 8.
void MatchAlphaDepth(Working& alpha, int base_bits) {
  if (!alpha.Get()) return;
  const int bits = KIMbpp(alpha.Get()), want = base_bits == 48 ? 16 : 8;
  if (bits == want) return;
  KimImageRef converted(KimCreateImageEx(KIMWidth(alpha.Get()), KIMHeight(alpha.Get()), want, 0, 1));
  if (!converted || !KimConvertAlpha(alpha.Get(), converted.Get())) {
    KbaSetLastError(kFailed);
    return;
  }
  alpha.Replace(converted.Detach());
}

int Overlay(HIMAGE base, HIMAGE base_alpha, HIMAGE overlay_image, int use_transparency, HIMAGE overlay_alpha, int x,
            int y, uint32_t anchor, uint32_t rotation, int fit, int emboss, uint32_t direction, uint32_t blend_mode) {
  if (!base || !overlay_image) return kBadArgument;
  if (overlay_alpha && (KIMbpp(overlay_alpha) != 8 || KIMWidth(overlay_alpha) != KIMWidth(overlay_image) ||
                        KIMHeight(overlay_alpha) != KIMHeight(overlay_image))) {
    return kBadArgument;
  }
  const int base_bits = KIMbpp(base);
  if (base_bits != 24 && base_bits != 48) return kBadArgument;
  Working overlay(overlay_image), alpha(overlay_alpha);
  if (use_transparency) {
    int owned = 0;
    const HIMAGE transparency = KimGetTransparencyAsAlpha(overlay_image, 0, &owned);
    if (transparency) {
      owned ? alpha.Replace(transparency) : alpha.Borrow(transparency);
      if (overlay_alpha) {
        if (!alpha.MakePrivate()) return kFailed;
        KimMultiplyGrey8(alpha.Get(), overlay_alpha);
      }
    }
  }
  if (KIMbpp(overlay.Get()) != 24 && (KIMbpp(overlay.Get()) != 48 || emboss)) {
    const HIMAGE colour = KimMakeTrueColor(overlay.Get(), -1);
    if (!colour) return kFailed;
    overlay.Replace(colour);
  }
  if (emboss) Emboss(overlay, alpha, direction);
  if (rotation >= 1 && rotation <= 3) {
    Turn(overlay, rotation);
    Turn(alpha, rotation);
  }
  const int W = KIMWidth(base), H = KIMHeight(base);
  if (fit && (KIMWidth(overlay.Get()) > W || KIMHeight(overlay.Get()) > H)) Fit(overlay, alpha, W, H);
  const int w = KIMWidth(overlay.Get()), h = KIMHeight(overlay.Get());
  const Offset o = AnchorOffset(anchor, W, H, w, h);
  if (KIMbpp(overlay.Get()) != base_bits) {
    KimImageRef converted(KimCreateImageEx(w, h, base_bits, 0, 1));
    if (converted && KimConvertColorsCore(overlay.Get(), converted.Get(), 0, base_bits, 0, nullptr, nullptr, 0) >= 0) {
      overlay.Replace(converted.Detach());
    }
  }
  const int mode = blend_mode >= 1 && blend_mode <= 21 ? static_cast<int>(blend_mode) + 11 : 0;
  // The blend modes are composited through an alpha image: an opaque one when there is none.
  if (mode != 0 && !alpha.Get()) {
    alpha.Replace(KimCreateImageEx(w, h, 8, 0, 1));
    if (!alpha.Get()) return kFailed;
    std::memset(KIMGetBits(alpha.Get()), 255, KIMSizeImage(alpha.Get()));
  }
  MatchAlphaDepth(alpha, base_bits);
  const RECT to{o.x + x, o.y + y, o.x + x + w - 1, o.y + y + h - 1}, from{0, 0, w - 1, h - 1};
  return IPLTransparentBlt2(overlay.Get(), base, alpha.Get(), base_alpha, 0, to, from, mode) ? 0 : kFailed;
}

}  // namespace

int KimAddOverlayCore(HIMAGE base, HIMAGE base_alpha, HIMAGE overlay, int use_transparency, HIMAGE overlay_alpha,
                      int x, int y, uint32_t anchor, uint32_t rotation, int fit, int emboss, uint32_t direction,
                      uint32_t blend_mode) {
  int status = kFailed;
  try {
    status = Overlay(base, base_alpha, overlay, use_transparency, overlay_alpha, x, y, anchor, rotation, fit, emboss,
                     direction, blend_mode);
  } catch (const Code& code) {
    status = code.status;
  } catch (...) {
    status = kFailed;
  }
  KbaSetLastError(status);
  return status;
}

int KimConvertAddOverlayImage(HIMAGE base, HIMAGE base_alpha, HIMAGE overlay, int use_transparency,
                              HIMAGE overlay_alpha, int x, int y, uint32_t anchor, uint32_t rotation, int fit,
                              int emboss, uint32_t direction, uint32_t blend_mode) {
  return KimAddOverlayCore(base, base_alpha, overlay, use_transparency, overlay_alpha, x, y, anchor, rotation, fit,
                           emboss, direction, blend_mode) >= 0
             ? 1
             : 0;
}

int KimConvertAddOverlayText(HIMAGE base, HIMAGE base_alpha, const wchar_t* text, const LOGFONTW* font, int opacity,
                             int x, int y, uint32_t anchor, uint32_t rotation, uint32_t colour, int kerning,
                             int anti_alias, int box, uint32_t box_colour, int alignment, float line_spacing,
                             KimTextProgress progress, void* user) {
  if (!text) return 0;
  if (!*text) return 1;
  if (!base || (KIMbpp(base) != 24 && KIMbpp(base) != 48)) return 0;
  const KimImageRef picture(KimCreateTextImage(text, font, 0, 0, kerning, anti_alias, colour, box_colour, alignment,
                                               line_spacing, progress, user));
  if (!picture) return 0;
  const int w = KIMWidth(picture.Get()), h = KIMHeight(picture.Get());
  KimImageRef opacity_image;
  if (box || opacity != 100) {
    opacity_image.Reset(KimCreateImageEx(w, h, 8, 0, 1));
    if (!opacity_image) return 0;
    KimInitAlphaPalette(opacity_image.Get());
    IPLImageFillByColor(opacity_image.Get(), 0, static_cast<COLORREF>(std::clamp(opacity, 0, 100) * 255 / 100));
  }
  if (!box) {
    return KimAddOverlayCore(base, base_alpha, picture.Get(), 1, opacity_image.Get(), x, y, anchor, rotation, 0, 0, 0,
                             0) >= 0
               ? 1
               : 0;
  }
  const KimImageRef panel(KimCreateImageEx(w, h, 24, 0, 1));
  if (!panel) return 0;
  IPLImageFillByColor(panel.Get(), 0, box_colour & 0xFFFFFF);
  if (KimAddOverlayCore(panel.Get(), 0, picture.Get(), 1, 0, 0, 0, 1, 0, 0, 0, 0, 0) < 0) return 0;
  return KimAddOverlayCore(base, base_alpha, panel.Get(), 0, opacity_image.Get(), x, y, anchor, rotation, 0, 0, 0, 0) >=
                 0
             ? 1
             : 0;
}
