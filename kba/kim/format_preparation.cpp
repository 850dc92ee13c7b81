// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/format_preparation.h"

#include <algorithm>
#include <initializer_list>

#include "kba/imageops/transparency.h"
#include "kba/kim/extended_data.h"
#include "kba/kim/format_data.h"
#include "kba/kim/format_table.h"
#include "kba/kim/image_object.h"
#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"
#include "kba/kim_pages.h"
#include "kba/kim_settings.h"

namespace {

constexpr UINT kUnknownCompressionTextId = 2069;
// Background of flattened pages and colour of their transparent palette entry.
constexpr COLORREF kFlattenBackground = 0xFFFFFF;
constexpr COLORREF kTransparentEntryColor = 0xFFFFFF;

bool IsOneOf(int value, std::initializer_list<int> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

bool HasGreyRamp(const tagKimImage& object) {
  if (object.header->biBitCount != 8 || KimColorTableRoom(object) < 256) return false;
  const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(object.header) +
                                                       object.header->biSize);
  for (int i = 0; i < 256; ++i) {
    if (table[i].rgbRed != i || table[i].rgbGreen != i || table[i].rgbBlue != i) return false;
  }
  return true;
}

HIMAGE ColorConvert(HIMAGE source, WORD bits, int grey) {
  return KIMColorConvert(source, bits, KIM_DITHER_NONE, KIM_PALETTE_FIXED, grey, nullptr, nullptr);
}

// Makes the palette entry of the image's first colour key white.
void WhitenTransparentEntry(HIMAGE image) {
  WORD index = 0;
  {
    const KimImageLock object(image, kKimLockRead);
    if (!object || object->color_key_count <= 0) return;
    index = static_cast<WORD>(object->color_keys[0].blue);
  }
  KIMSetColorToPalette(image, index, kTransparentEntryColor);
  KIMFillDIBColorTable(image);
}

// An 8-bit image with an optimised palette of 256 entries. With a mask (a 1-bit image of the
// source's size whose clear bits mark transparent pixels) the palette gets a transparent entry,
// which is made white.
HIMAGE Quantize(HIMAGE source, HIMAGE mask) {
  KimImageRef true_color(KIMbpp(source) == 24 ? 0 : ColorConvert(source, 24, 0));
  const HIMAGE colors = true_color ? true_color.Get() : source;
  if (KIMbpp(colors) != 24) return 0;
  KimImageRef target(KIMCreateImageFast(KIMWidth(colors), KIMHeight(colors), 8, 1, nullptr));
  if (!target || !KIMFineColorConvert(target.Get(), colors, mask, 256, 0, 0, nullptr, 0)) return 0;
  if (mask) WhitenTransparentEntry(target.Get());
  KimTransferExtendedData(source, target.Get());
  return target.Detach();
}

// The transparency image of a page when it has pixels, else 0 (no reference is taken).
HIMAGE MaskOf(HIMAGE page) {
  const HIMAGE mask = KIMGetImageTransparentImageEx(page);
  return mask && KIMbpp(mask) != 0 ? mask : 0;
}

// Whether a format stores a page of this depth together with its mask.
bool KeepsMask(UINT format_id, int depth) {
  if (format_id == kKimFormatTIFF) return IsOneOf(depth, {24, 48});
  return format_id == kKimFormatPNG;
}

// A 16-bit copy of a 1- or 8-bit mask (value x 257), or 0.
HIMAGE WidenMask(HIMAGE mask) {
  KimImageRef eight(KIMbpp(mask) == 8 ? 0 : ColorConvert(mask, 8, 1));
  const HIMAGE source = eight ? eight.Get() : mask;
  KimImageRef wide(KimCreateImageEx(KIMWidth(mask), KIMHeight(mask), 16, 0, 1));
  if (!wide || !KimConvertAlpha(source, wide.Get())) return 0;
  return wide.Detach();
}

// Attaches a copy of the mask; false when it cannot be copied or attached.
bool AttachMaskCopy(HIMAGE image, HIMAGE mask) {
  KimImageRef copy(KIMCreateImageFrom(mask, 0));
  if (!copy || !KIMSetImageTransparentEx(image, copy.Get())) return false;
  copy.Detach();
  return true;
}

// 16- and 48-bit images carry 16-bit masks.
bool MatchMaskDepth(HIMAGE image) {
  if (!IsOneOf(KIMbpp(image), {16, 48})) return true;
  const HIMAGE mask = MaskOf(image);
  if (!mask || KIMbpp(mask) == 16) return true;
  KimImageRef wide(WidenMask(mask));
  if (!wide || !KIMSetImageTransparentEx(image, wide.Get())) return false;
  wide.Detach();
  return true;
}

// A page composed over white through its mask, with the page's extended data; `opaque`
// receives the 1-bit mask of its opaque pixels.
HIMAGE FlattenPage(HIMAGE page, HIMAGE mask, HIMAGE& opaque) {
  KimImageRef flat(KimDisplayTransparentImageEx(page, mask, opaque, kFlattenBackground, 0));
  if (flat) KimTransferExtendedData(page, flat.Get());
  return flat.Detach();
}

// The depth conversion of a flattened GIF page: 8-bit pages keep their depth code and take
// their palette from the opaque pixels.
HIMAGE ConvertFlattened(HIMAGE flat, UINT format_id, HIMAGE palette_mask) {
  const int depth = KimSaveDepthCode(flat);
  const int target = KimSaveDepthTarget(format_id, depth);
  if (!palette_mask) return target ? KimConvertToSaveDepth(flat, target) : KIMCreateImageFrom(flat, 0);
  const int code = target ? target : depth;
  return code == 8 ? Quantize(flat, palette_mask) : KimConvertToSaveDepth(flat, code);
}

// One page made fit for the format, or 0. Pages with a mask that the format cannot keep are
// composed over white (GIF pages then take their palette from the opaque pixels); PNG keeps
// every mask and takes palette and 32-bit pages as true colour.
HIMAGE PreparePage(HIMAGE page, UINT format_id) {
  const HIMAGE mask = MaskOf(page);
  const bool keep_mask = mask && KeepsMask(format_id, KimSaveDepthCode(page));
  if (mask && !keep_mask && format_id != kKimFormatPNG) {
    HIMAGE opaque = 0;
    const KimImageRef flat(FlattenPage(page, mask, opaque));
    const KimImageRef opaque_mask(opaque);
    if (!flat) return 0;
    KimImageRef result(ConvertFlattened(flat.Get(), format_id, format_id == kKimFormatGIF ? opaque : 0));
    if (!result || !KIMSetImageTransparentEx(result.Get(), 0) || !MatchMaskDepth(result.Get())) return 0;
    return result.Detach();
  }
  const bool to_true_color =
      keep_mask && format_id == kKimFormatPNG && !IsOneOf(KimSaveDepthCode(page), {16, 24, 48, kKimDepthGrey8});
  KimImageRef working(to_true_color ? ColorConvert(page, 24, 0) : 0);
  if (to_true_color && !working) return 0;
  const HIMAGE source = working ? working.Get() : page;
  const int target = KimSaveDepthTarget(format_id, KimSaveDepthCode(source));
  KimImageRef result(target       ? KimConvertToSaveDepth(source, target)
                     : working    ? working.Detach()
                                  : KIMCreateImageFrom(page, 0));
  if (!result) return 0;
  if (keep_mask ? !AttachMaskCopy(result.Get(), mask) : !KIMSetImageTransparentEx(result.Get(), 0)) return 0;
  if (!MatchMaskDepth(result.Get())) return 0;
  return result.Detach();
}

HIMAGE PrepareImage(HIMAGE image, UINT format_id) {
  KimImageRef result(PreparePage(image, format_id));
  if (!result || format_id != kKimFormatTIFF) return result.Detach();
  const int count = KimGetPageCount(image);
  for (int index = 2; index <= count; ++index) {
    KimImageRef page(PreparePage(KimGetPage(image, index), format_id));
    if (!page || !KimAddPage(result.Get(), page.Get(), index - 1)) return 0;
    page.Detach();
  }
  return result.Detach();
}

}  // namespace

int KimSaveDepthCode(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  if (!object || !object->header) return 0;
  return HasGreyRamp(*object.Get()) ? kKimDepthGrey8 : object->header->biBitCount;
}

int KimSaveDepthTarget(UINT format_id, int depth) {
  switch (format_id) {
    case kKimFormatGIF:
      if (depth == 16) return kKimDepthGrey8;
      return IsOneOf(depth, {24, 48}) ? 8 : 0;
    case kKimFormatTIFF:
    case kKimFormatPNG:
      return 0;
    case kKimFormatWPG:
      if (depth == 16) return kKimDepthGrey8;
      return depth <= 8 || depth == kKimDepthGrey8 ? 0 : 8;
    case kKimFormatJPEG:
      if (depth == 16) return kKimDepthGrey8;
      return IsOneOf(depth, {1, 4, 8, 48}) ? 24 : 0;
    case kKimFormatHDP:
    case kKimFormatJXR:
      return IsOneOf(depth, {1, 4, 8}) ? 24 : 0;
    default:
      if (depth == 16) return kKimDepthGrey8;
      return depth == 48 ? 24 : 0;
  }
}

HIMAGE KimConvertToSaveDepth(HIMAGE source, int depth_code) {
  if (depth_code == kKimDepthGrey8) return ColorConvert(source, 8, 1);
  if (depth_code == 8) return Quantize(source, 0);
  return depth_code == 24 ? ColorConvert(source, 24, 0) : 0;
}

UINT KbaGetCompressionTextId(UINT code) {
  const UINT text_id = KimCompressionTextId(code);
  return text_id ? text_id : kUnknownCompressionTextId;
}

HIMAGE KimConvertImageToProperDepth(HIMAGE image, tagKbaFormatInfo settings) {
  try {
    return PrepareImage(image, settings.format_id);
  } catch (...) {
    return 0;
  }
}
