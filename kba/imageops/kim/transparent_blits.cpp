// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/transparent_blits.h"

#include "kba/imageops/ipl/alpha_composite.h"
#include "kba/imageops/ipl/export_codes.h"
#include "kba/imageops/ipl/export_frame.h"
#include "kba/imageops/ipl/float_mode.h"
#include "kba/imageops/kim/blit_rectangles.h"
#include "kba/imageops/kim/colour_depth.h"
#include "kba/imageops/kim/fills.h"
#include "kba/imageops/kim/transparent_blit_dispatch.h"
#include "kba/kim/fast_memory.h"
#include "kba/kim/image_object.h"
#include "kba/kim_settings.h"

namespace {

// Outcomes of the general path: 0 nothing to do, below 0 failures.
constexpr int kNothingToDo = 0;
constexpr int kBadArguments = -1;
constexpr int kNoHeader = -2;
constexpr int kCompositeFailed = -3;
constexpr int kNoPixels = -4;

// The pictures of one blit; the backdrop is 0 in the two-picture form, where the destination
// is its own backdrop.
struct Blit {
  HIMAGE source, backdrop, destination, source_alpha, backdrop_alpha, destination_alpha, mask;
  RECT d, s, b;
  int mode;
};

// An 8-bit alpha image widened to 16 bits (kept in `owner`); any other stays as it is.
HIMAGE Widened16(HIMAGE alpha, KimImageRef& owner) {
  if (!alpha || KIMbpp(alpha) != 8) return alpha;
  owner.Reset(KimCreateImageEx(KIMWidth(alpha), KIMHeight(alpha), 16, 0, 1));
  if (!owner || !KimConvertAlpha(alpha, owner.Get())) return alpha;
  return owner.Get();
}

bool Readable(HIMAGE image) {
  int channels = 0, depth = 0;
  return !image || KimBppToIplFormat(KIMbpp(image), &channels, &depth);
}

bool SameSize(HIMAGE a, HIMAGE b) { return KIMWidth(a) == KIMWidth(b) && KIMHeight(a) == KIMHeight(b); }

// A header with a region for a picture (none for an absent one): the code of a failure, or 0.
int Frame(IplImageFrame& frame, HIMAGE image, const RECT& region) {
  if (!image) return 0;
  if (!KIMGetBits(image)) return kNoPixels;
  if (!frame.Get() || !frame.SetRegion(region)) return kNoHeader;
  return 0;
}

int Composite(Blit& blit) {
  const bool three = blit.backdrop != 0;
  if (!blit.source || !blit.destination) return kBadArguments;
  const int bits = KIMbpp(blit.destination);
  KimImageRef converted, wide_source_alpha, wide_backdrop_alpha, wide_destination_alpha;
  if (three) {
    if (KIMbpp(blit.source) != bits || KIMbpp(blit.backdrop) != bits) return kBadArguments;
  } else if (KIMbpp(blit.source) != bits && (bits == 48 || bits == 24)) {
    converted.Reset(KimConvertColors(blit.source, 0, static_cast<unsigned long>(bits), nullptr, 0));
    if (converted) blit.source = converted.Get();
  }
  if (KIMbpp(blit.source) != bits || (blit.mask && KIMbpp(blit.mask) != 1)) return kBadArguments;
  int channels = 0, depth = 0;
  if (!KimBppToIplFormat(bits, &channels, &depth) || !Readable(blit.source_alpha) ||
      !Readable(blit.backdrop_alpha) || !Readable(blit.destination_alpha)) {
    return kBadArguments;
  }
  if (depth == IPL_DEPTH_16U) {
    blit.source_alpha = Widened16(blit.source_alpha, wide_source_alpha);
    blit.backdrop_alpha = Widened16(blit.backdrop_alpha, wide_backdrop_alpha);
    blit.destination_alpha = Widened16(blit.destination_alpha, wide_destination_alpha);
  }
  RECT d = KimSortedRect(blit.d), s = KimSortedRect(blit.s), b = KimSortedRect(blit.b);
  const int width = KIMWidth(blit.destination), height = KIMHeight(blit.destination);
  if (d.left > width - 1 || d.top > height - 1 || d.right < 0 || d.bottom < 0) return kNothingToDo;
  if (!KimRectInside(s, blit.source) || (three && !KimRectInside(b, blit.backdrop))) return kBadArguments;
  KimClipBlitRects(d, width, height, {&s, &b});

  const RECT& mask_region = blit.mask && SameSize(blit.mask, blit.source)                    ? s
                            : blit.mask && three && SameSize(blit.mask, blit.backdrop) ? b
                                                                                           : d;
  IplImageFrame mask(blit.mask, 1), source(blit.source, 1), backdrop(blit.backdrop, 1),
      destination(blit.destination, 1), source_alpha(blit.source_alpha, 1, true),
      backdrop_alpha(blit.backdrop_alpha, 1, true), destination_alpha(blit.destination_alpha, 1, true);
  for (const int code : {Frame(mask, blit.mask, mask_region), Frame(source, blit.source, s),
                         Frame(backdrop, blit.backdrop, b), Frame(destination, blit.destination, d),
                         Frame(source_alpha, blit.source_alpha, s), Frame(backdrop_alpha, blit.backdrop_alpha, b),
                         Frame(destination_alpha, blit.destination_alpha, d)}) {
    if (code != 0) return code;
  }
  destination.Get()->maskROI = mask.Get();
  if (IplImage* alpha = destination_alpha.Get()) alpha->alphaChannel = 1, alpha->maskROI = mask.Get();
  IplImage* under = three ? backdrop.Get() : destination.Get();
  // A status left by an earlier operation must not fail this one.
  iplSetErrStatus(0);
  if (source_alpha.Get()) {
    iplAlphaComposite(source.Get(), under, destination.Get(), blit.mode, source_alpha.Get(),
                      three ? backdrop_alpha.Get() : destination_alpha.Get(), destination_alpha.Get(), 0, 1);
  } else {
    iplAlphaCompositeC(source.Get(), under, destination.Get(), blit.mode, 255, 0, 0, three || blit.mode != 0 ? 1 : 0);
  }
  destination.Get()->maskROI = nullptr;
  if (IplImage* alpha = destination_alpha.Get()) alpha->maskROI = nullptr;
  return ownGetErrStatus() != 0 ? kCompositeFailed : 0;
}

// The general path: 1 when done or nothing to do, else 0 with the layer's status cleared.
int GeneralPath(Blit blit) {
  const IplFloatingPointScope floating_point;
  const IplErrorModeScope error_mode(2);
  int code = kBadArguments;
  try {
    code = Composite(blit);
  } catch (...) {
    code = kBadArguments;
  }
  if (code == kNothingToDo) return 1;
  iplSetErrStatus(0);
  return 0;
}

}  // namespace

int IPLTransparentBlt2(HIMAGE source, HIMAGE destination, HIMAGE source_alpha, HIMAGE destination_alpha, HIMAGE mask,
                       const RECT& destination_rect, const RECT& source_rect, int mode) {
  if (KimTransparentBlt2Fast(source, destination, source_alpha, destination_alpha, mask, destination_rect, source_rect,
                             mode) == 1) {
    return 1;
  }
  if (mode >= 12) return 0;
  return GeneralPath({source, 0, destination, source_alpha, 0, destination_alpha, mask, destination_rect, source_rect,
                      destination_rect, mode});
}

int IPLTransparentBlt(HIMAGE source, HIMAGE destination, HIMAGE source_alpha, HIMAGE destination_alpha, HIMAGE mask,
                      const RECT& destination_rect, int mode) {
  const IplFloatingPointScope floating_point;
  if (!source) return 0;
  const RECT whole{0, 0, KIMWidth(source) - 1, KIMHeight(source) - 1};
  return IPLTransparentBlt2(source, destination, source_alpha, destination_alpha, mask, destination_rect, whole, mode);
}

int IPLTransparentBlt3(HIMAGE source, HIMAGE backdrop, HIMAGE destination, HIMAGE source_alpha, HIMAGE backdrop_alpha,
                       HIMAGE destination_alpha, HIMAGE mask, const RECT& destination_rect, const RECT& source_rect,
                       const RECT& backdrop_rect, int mode) {
  if (KimTransparentBltFast(source, backdrop, destination, source_alpha, backdrop_alpha, destination_alpha, mask,
                            destination_rect, source_rect, backdrop_rect, mode) == 1) {
    return 1;
  }
  if (!backdrop) return 0;
  return GeneralPath({source, backdrop, destination, source_alpha, backdrop_alpha, destination_alpha, mask,
                      destination_rect, source_rect, backdrop_rect, mode});
}

int IPLSoftShadow(DWORD colour, HIMAGE destination, HIMAGE shadow_alpha, HIMAGE destination_alpha, HIMAGE mask,
                  const RECT& destination_rect) {
  const IplFloatingPointScope floating_point;
  if (!destination || !shadow_alpha) return 0;
  const int bits = KIMbpp(destination);
  const KimImageRef solid(KimCreateImageEx(KIMWidth(shadow_alpha), KIMHeight(shadow_alpha), bits, 1, 1));
  if (!solid || !KIMGetBits(solid.Get())) return 0;
  if (bits == 24 || bits == 48) {
    KIMFillImageByRGBColor(solid.Get(), colour);
  } else if (bits == 16 || bits == 8 || bits == 1) {
    KimFastMemSet(KIMGetBits(solid.Get()), static_cast<int>(colour & 0xFF), KIMSizeImage(solid.Get()));
  }
  return IPLTransparentBlt(solid.Get(), destination, shadow_alpha, destination_alpha, mask, destination_rect, 0);
}
