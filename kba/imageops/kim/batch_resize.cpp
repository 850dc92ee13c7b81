// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/batch_resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kba/imageops/grey_palette.h"
#include "kba/imageops/ipl/resize.h"
#include "kba/imageops/kim/colour_depth.h"
#include "kba/imageops/kim/fills.h"
#include "kba/imageops/kim/transparent_blits.h"
#include "kba/imageops/kim/true_color.h"
#include "kba/imageops/transparency.h"
#include "kba/imageops/transparency_masks.h"
#include "kba/kim/extended_data.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_depth.h"
#include "kba/kim_fills.h"
#include "kba/kim_transparency.h"
#include "kba/runtime/last_error.h"

namespace {

// Resizes pictures by a numbered rule, carries their transparency along, and places a picture on a
// new canvas. A rule is first turned into an output size and an optional crop; the whole source is
// then resampled, through a temporary picture when the destination cannot hold the uncut result.
// Opacity goes through the same steps in a pass of its own, with the same request, so that it
// lines up with the colours. The request arrives in two reference arguments that are overwritten
// with the resulting size. Failures travel as negative statuses, which the outer resize calls turn
// into 0.
constexpr int kFailed = -1;
constexpr int kBadArgument = -3;
constexpr int kUnsupported = -5;

// Rounds halves up for the non-negative sizes used here: 66.5 gives 67, 66.4 gives 66.
int64_t Near(double x) { return static_cast<int64_t>(std::trunc(x + 0.5)); }

struct Plan {
  int status = 0;
  // Crop sides of 0 mean that the output stays whole; a crop counts only when both are non-zero.
  int64_t width = 0, height = 0, crop_width = 0, crop_height = 0;
};

// Every rule needs a non-zero w, even rule 3, whose size comes from h alone. Rules in the default
// branch accept h = 0.
bool Needs(uint32_t mode, uint32_t w, uint32_t h) {
  if (w == 0) return false;
  switch (mode) {
    case 1: case 7: case 8: case 11: return h != 0;
    case 3: case 10: return h != 0;
    default: return true;
  }
}

// The output and crop sizes of a rule for a W x H source and a w x h request.
Plan PlanOf(uint32_t mode, double W, double H, uint32_t w, uint32_t h) {
  Plan p;
  // Tested ahead of the sizes, so rule 5 reports this status even for a zero request.
  if (mode == 5) return {kUnsupported};
  if (!Needs(mode, w, h)) return {kBadArgument};
  const auto by_width = [&] { p.width = w, p.height = Near(w / W * H); };
  const auto by_height = [&] { p.width = Near(h / H * W), p.height = h; };
  switch (mode) {
    case 1: {
      const double r = std::min(w / W, h / H);
      p.width = std::min<int64_t>(Near(W * r), w);
      p.height = std::min<int64_t>(Near(H * r), h);
      // Closes a gap of one pixel to the requested box: 300 x 200 into 100 x 68 scales by 1/3 to a
      // height of 67, which becomes 68.
      if (p.width == int64_t{w} - 1) p.width = w;
      if (p.height == int64_t{h} - 1) p.height = h;
      break;
    }
    case 2: by_width(); break;
    case 3: by_height(); break;
    case 4: p.width = w, p.height = h; break;
    case 6: {
      // Here w is a number of pixels: 4000 x 3000 with w = 3000000 gives a ratio of 0.5, hence
      // 2000 x 1500.
      const double r = std::sqrt(w / (W * H));
      p.width = Near(W * r), p.height = Near(H * r);
      break;
    }
    case 7: p.width = Near(w / 100.0 * W), p.height = Near(h / 100.0 * H); break;
    // The side is picked by the source's orientation alone, so the result may be smaller than the
    // request: 400 x 300 for 200 x 100 is scaled by height to 133 x 100, and the crop is 133 x 100
    // as well.
    case 8:
      (H < W) ? by_height() : by_width();
      p.crop_width = std::min<int64_t>(w, p.width), p.crop_height = std::min<int64_t>(h, p.height);
      break;
    case 9:
      by_width();
      // With h = 0 the crop height is 0, which switches the crop off and keeps the full scaled
      // height.
      p.crop_width = w, p.crop_height = std::min<int64_t>(h, p.height);
      break;
    case 10:
      by_height();
      p.crop_width = std::min<int64_t>(w, p.width), p.crop_height = h;
      break;
    // Comparing proportions makes the scaled picture cover the request: 400 x 300 for 200 x 100 is
    // scaled by width to 200 x 150, then cut to 200 x 100.
    case 11:
      (W / H > static_cast<double>(w) / h) ? by_height() : by_width();
      p.crop_width = std::min<int64_t>(w, p.width), p.crop_height = std::min<int64_t>(h, p.height);
      break;
    default: p.width = static_cast<int64_t>(W), p.height = static_cast<int64_t>(H); break;
  }
  // Extreme proportions can round a side to 0: 1000 x 1 at width 100 has a height of 0.1, kept as
  // one pixel.
  p.width = std::max<int64_t>(p.width, 1);
  p.height = std::max<int64_t>(p.height, 1);
  if (p.width > 65535 || p.height > 65535) p.status = kBadArgument;
  return p;
}

// Success is stored too, so an error from an earlier call does not linger after one that worked.
int Store(int status) {
  KbaSetLastError(status);
  return status;
}

// A picture of 1 or 4 bits as 8-bit grey (the grey ramp).
HIMAGE GreyOf(HIMAGE source) { return KimConvertColors(source, 0, 35, nullptr, 0); }

// The resize of one of the three kinds into `target`: 1 done.
int Resample(HIMAGE source, HIMAGE target, uint32_t width, uint32_t height, uint32_t interpolation, bool one_channel) {
  const int mode = static_cast<int>(interpolation);
  if (one_channel) return IPLResizeAlpha(source, target, static_cast<int>(width), static_cast<int>(height), mode);
  return IPLResize(source, target, static_cast<int>(width), static_cast<int>(height), mode, 1);
}

int ResizeInto(HIMAGE source, HIMAGE destination, uint32_t width, uint32_t height, uint32_t crop_width,
               uint32_t crop_height, uint32_t interpolation, uint32_t alignment, int alpha) {
  if (!source || !destination || width == 0 || height == 0) return kBadArgument;
  const bool crop = crop_width != 0 && crop_height != 0;
  const uint32_t need_w = crop ? crop_width : width, need_h = crop ? crop_height : height;
  const int dw = KIMWidth(destination), dh = KIMHeight(destination);
  // Negative sizes are refused before the casts, since as unsigned values they would look huge and
  // pass the comparison.
  if (dw < 0 || dh < 0 || static_cast<uint32_t>(dw) < need_w || static_cast<uint32_t>(dh) < need_h) return kBadArgument;
  const int source_bits = KIMbpp(source), bits = KIMbpp(destination);
  // An opacity picture is resampled as a single channel and keeps 8 or 16 bits; everything else
  // goes through the colour path, whose destination must have 24 or 48 bits.
  const bool one_channel = alpha && (source_bits <= 8 || source_bits == 16);
  KimImageRef converted;
  if (one_channel) {
    if (bits != (source_bits == 16 ? 16 : 8)) return kBadArgument;
    if (source_bits < 8) {
      converted.Reset(GreyOf(source));
      if (!converted) return kFailed;
      source = converted.Get();
    }
  } else {
    if (bits != 24 && bits != 48) return kBadArgument;
    if (source_bits != bits) {
      converted.Reset(source_bits == 24 || source_bits == 48 ? KimConvertColors(source, 0, bits, nullptr, 0)
                                                             : KimMakeTrueColor(source, -1));
      // The true-colour step does not take the destination's depth, so a second conversion follows
      // when the two differ, as for a 48-bit destination and a 24-bit result.
      if (converted && KIMbpp(converted.Get()) != bits) {
        converted.Reset(KimConvertColors(converted.Get(), 0, bits, nullptr, 0));
      }
      if (!converted) return kFailed;
      source = converted.Get();
    }
  }
  KimImageRef temporary;
  HIMAGE target = destination;
  // The crop is cut after resampling, so the full scaled picture needs room somewhere; the
  // destination itself serves when it is large enough.
  if (static_cast<uint32_t>(dw) < width || static_cast<uint32_t>(dh) < height) {
    temporary.Reset(KimCreateImageEx(static_cast<int>(width), static_cast<int>(height), bits, 0, 1));
    if (!temporary) return kFailed;
    target = temporary.Get();
  }
  // A refused resize (the filter resampler's interpolation codes) is a failure, not a success.
  if (!Resample(source, target, width, height, interpolation, one_channel)) return kFailed;
  int status = 0;
  if (crop) status = KimPasteImageAligned(target, destination, alignment, crop_width, crop_height);
  if (one_channel && bits == 8) KimInitAlphaPalette(destination);
  KimTransferExtendedData(source, destination, 0, 0, 0, 0, 0);
  return status;
}

// The source's transparency as an alpha picture owned by `owner`, or 0.
HIMAGE AlphaOf(HIMAGE source, KimImageRef& owner) {
  const HIMAGE attached = KIMGetImageTransparentImageEx(source);
  if (attached && (KIMbpp(attached) == 8 || KIMbpp(attached) == 16)) return attached;
  KimImageRef mask(KIMGetImageTransparentImage(source));
  if (!mask) {
    int count = 0;
    const tagKimTransparentKey* keys = KIMGetImageTransparentData(source, &count);
    if (count > 0) mask.Reset(KIMCreateMaskImageFrom(source, keys, count));
  }
  if (!mask) return 0;
  owner.Reset(KimCreateImageFromEx(mask.Get(), 1));
  // Masks and opacity have opposite senses, so the copy is inverted and the mask itself stays
  // unchanged.
  if (owner) KIMInvert(owner.Get());
  return owner.Get();
}

struct Offsets {
  int x;
  int y;
};

// How far the block moves for an anchor: the whole `room`, half of it, or none.
Offsets AnchorShare(uint32_t anchor, int room_x, int room_y) {
  // Codes 2, 3 lie on the top edge, 4, 5, 6 on the bottom one, 7 and 8 at mid-height, 0 in the
  // centre; others mean the top left corner. An odd room of 5 halves to 2.
  switch (anchor) {
    case 0: return {room_x / 2, room_y / 2};
    case 2: return {room_x / 2, 0};
    case 3: return {room_x, 0};
    case 4: return {0, room_y};
    case 5: return {room_x / 2, room_y};
    case 6: return {room_x, room_y};
    case 7: return {0, room_y / 2};
    case 8: return {room_x, room_y / 2};
    default: return {0, 0};
  }
}

// Both pictures must have the same depth, as only that of `from` sets the number of entries: 2 for
// 1 bit, 256 for 8 bits.
void CopyColorTable(HIMAGE from, HIMAGE to) {
  const int bits = KIMbpp(from);
  if (bits > 8) return;
  std::memcpy(KimColorTable(KIMGetBitmapInfoHeader(to)), KimColorTable(KIMGetBitmapInfoHeader(from)),
              sizeof(RGBQUAD) << bits);
  KIMFillDIBColorTable(to);
}

}  // namespace

int KimResizeInto(HIMAGE source, HIMAGE destination, uint32_t width, uint32_t height, uint32_t crop_width,
                  uint32_t crop_height, uint32_t interpolation, uint32_t alignment, int alpha) {
  return Store(ResizeInto(source, destination, width, height, crop_width, crop_height, interpolation, alignment, alpha));
}

// With a null destination this only measures. The request must be set again before the real call:
// 50 and 50 per cent of 400 x 300 come back as 200 and 150, which rule 7 would then read as per
// cents.
int KimConvertResizeCore(HIMAGE source, HIMAGE destination, uint32_t& width, uint32_t& height, uint32_t mode,
                         uint32_t interpolation, uint32_t alignment, int alpha) {
  const int W = KIMWidth(source), H = KIMHeight(source);
  if (!source || W < 1 || H < 1) return Store(kBadArgument);
  const Plan p = PlanOf(mode, W, H, width, height);
  if (p.status != 0) return Store(p.status);
  int status = 0;
  if (destination) {
    status = KimResizeInto(source, destination, static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height),
                           static_cast<uint32_t>(p.crop_width), static_cast<uint32_t>(p.crop_height), interpolation,
                           alignment, alpha);
  }
  const bool crop = p.crop_width > 0 && p.crop_height > 0;
  width = static_cast<uint32_t>(crop ? p.crop_width : p.width);
  height = static_cast<uint32_t>(crop ? p.crop_height : p.height);
  return Store(status);
}

int KimConvertResize(HIMAGE source, HIMAGE destination, uint32_t& width, uint32_t& height, uint32_t mode,
                     uint32_t interpolation, uint32_t alignment, int alpha) {
  return KimConvertResizeCore(source, destination, width, height, mode, interpolation, alignment, alpha) >= 0 ? 1 : 0;
}

int KimConvertResizeTransparent(HIMAGE source, HIMAGE destination, uint32_t& width, uint32_t& height, uint32_t mode,
                                uint32_t interpolation, uint32_t alignment, int alpha) {
  if (!source) return 0;
  if (!destination) return KimConvertResize(source, 0, width, height, mode, interpolation, alignment, alpha);
  KimImageRef owned_alpha, alpha_destination;
  if (const HIMAGE transparency = AlphaOf(source, owned_alpha)) {
    // One-bit masks resize into 8-bit opacity.
    const WORD bits = KIMbpp(transparency) == 16 ? 16 : 8;
    alpha_destination.Reset(KIMCreateImageFast(KIMWidth(destination), KIMHeight(destination), bits, 0, nullptr));
    // Copies, because the call overwrites its size arguments and the colour pass below still needs
    // the original request.
    uint32_t w = width, h = height;
    if (!alpha_destination ||
        KimConvertResizeCore(transparency, alpha_destination.Get(), w, h, mode, interpolation, alignment, 1) < 0) {
      return 0;
    }
  }
  if (KimConvertResizeCore(source, destination, width, height, mode, interpolation, alignment, alpha) < 0) return 0;
  // Ownership passes to the destination only when it accepts the picture; otherwise the reference
  // still frees it.
  if (alpha_destination && KIMSetImageTransparentEx(destination, alpha_destination.Get())) alpha_destination.Detach();
  return 1;
}

HIMAGE KimConvertResizeCanvas(HIMAGE image, int width, int height, uint32_t colour, uint32_t anchor) {
  if (!image || width < 1 || height < 1) return 0;
  const int W = KIMWidth(image), H = KIMHeight(image), bits = KIMbpp(image);
  if (W < 1 || H < 1) return 0;
  KimImageRef canvas(KIMCreateImageFast(width, height, static_cast<WORD>(bits), 0, nullptr));
  if (!canvas) return 0;
  if (bits == 8 && KimIsGrey8(image)) {
    KimInitAlphaPalette(canvas.Get());
  } else {
    CopyColorTable(image, canvas.Get());
  }
  // The colour table is filled in beforehand because an indexed canvas can show the fill colour
  // only through its entries. The mask drops the top byte of the COLORREF.
  KIMFillImageByRGBColor(canvas.Get(), colour & 0xFFFFFF);
  const int w = std::min(W, width), h = std::min(H, height);
  // On each axis at most one of the two offsets is non-zero: a larger canvas shifts the target, a
  // smaller one shifts the part read. A width of 100 centred on 60 reads columns 20 to 79 into 0
  // to 59.
  const Offsets d = AnchorShare(anchor, std::max(width - W, 0), std::max(height - H, 0));
  const Offsets s = AnchorShare(anchor, std::max(W - width, 0), std::max(H - height, 0));
  const RECT to{d.x, d.y, d.x + w - 1, d.y + h - 1}, from{s.x, s.y, s.x + w - 1, s.y + h - 1};
  IPLTransparentBlt2(image, canvas.Get(), 0, 0, 0, to, from, 0);
  return canvas.Detach();
}

int KimFillRectMask(HIMAGE mask, RECT r, int value) {
  const int width = KIMWidth(mask), height = KIMHeight(mask);
  if (!mask || !KIMGetBits(mask) || r.left < 0 || r.top < 0 || r.right > width - 1 || r.bottom > height - 1) return 0;
  const int64_t stride = KIMGetScanBytes(mask);
  for (LONG y = r.top; y <= r.bottom; ++y) {
    // Rows are stored bottom-up, so picture row 0 is the last one in memory.
    BYTE* row = KIMGetBits(mask) + (height - 1 - y) * stride;
    for (int byte = 0; byte < (width + 7) / 8; ++byte) {
      BYTE out = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int x = byte * 8 + bit;
        // Bits past the width are left 0 in `out`, so the padding of the last byte is cleared in
        // every row touched.
        if (x >= width) break;
        const bool inside = x >= r.left && x <= r.right;
        // The highest bit is the leftmost pixel. Setting columns 2 to 9 of an empty row 10 wide
        // gives the bytes 0x3F and 0xC0.
        const bool on = inside ? value != 0 : ((row[byte] >> (7 - bit)) & 1) != 0;
        if (on) out |= static_cast<BYTE>(0x80 >> bit);
      }
      row[byte] = out;
    }
  }
  return 1;
}
