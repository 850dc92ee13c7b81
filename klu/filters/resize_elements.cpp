// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/resize_elements.h"

#include <cstring>

#include "kba/compositing.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_fills.h"
#include "kba/kim_prepare.h"
#include "kba/kim_sharpen.h"
#include "klu/filters/filter_element_factories.h"
#include "klu/filters/filter_helpers.h"

namespace {

// Resizes a page together with its transparency mask, in two elements built on the same resize
// routines. Each element turns its stored settings into a mode and a box, asks for the final size
// by a call without a target image, creates images of that size and then calls again to fill them.
// The width and height arguments are overwritten by these calls, so the box has to be set again
// before each one. The resized mask replaces the one in the process info, where the caller finds
// it beside the new target.
const sFilterIntDefault kSizeInts[] = {
    {L"PSRadio", 0},          {L"PSBNoCropWidth", 1}, {L"PSBNoCropHeight", 1}, {L"PSNoCropWidth", 1024},
    {L"PSNoCropHeight", 768}, {L"PSIResizeMode", 0},  {L"PSCropWidth", 1024},  {L"PSCropHeight", 768},
    {L"PSICropSizeMode", 0},  {L"PSICropMode", 0},    {L"PSPercent", 100},     {L"PSIQuality", 7},
    {L"PSBgColor", 0xFFFFFF}, {L"PSDropData", 0},     {L"", 0},
};

const sFilterIntDefault kSize2Ints[] = {
    {L"Resample", 1}, {L"KeepProportions", 1}, {L"Width", 1024}, {L"Height", 768}, {L"ScrUnit", 0},
    {L"Quality", 7},  {L"Sharpen", 0},         {L"LSharpen", 0}, {L"ResUnit", 0},  {L"DropData", 0},
    {L"", 0},
};
const sFilterFloatDefault kSize2Floats[] = {{L"Resolution", 72.0f}, {L"", 0}};

// The mode, box and crop anchor of CFE_Size's parameters; mode 0 only copies.
struct Fit {
  uint32_t mode = 0;
  uint32_t width = 0, height = 0;
  uint32_t anchor = 0;
};

// Any other PSRadio value leaves mode 0, and so does case 0 when neither the width nor the height
// is switched on.
Fit SizeFit(CFilterBaseClass& e) {
  Fit fit;
  switch (e.Int(L"PSRadio")) {
    case 0: {
      const bool w = e.Int(L"PSBNoCropWidth") != 0, h = e.Int(L"PSBNoCropHeight") != 0;
      fit.width = static_cast<uint32_t>(e.Int(L"PSNoCropWidth"));
      fit.height = static_cast<uint32_t>(e.Int(L"PSNoCropHeight"));
      // Resize modes 0 and 1 both give fit mode 1 here; Process tells them apart later, when 1
      // asks for the filled canvas.
      if (w && h) fit.mode = e.Int(L"PSIResizeMode") == 2 ? 4 : 1;
      else if (w) fit.mode = 2;
      else if (h) fit.mode = 3;
      break;
    }
    case 1: {
      fit.width = static_cast<uint32_t>(e.Int(L"PSCropWidth"));
      fit.height = static_cast<uint32_t>(e.Int(L"PSCropHeight"));
      const int sizeMode = e.Int(L"PSICropSizeMode");
      fit.mode = sizeMode == 1 ? 9 : sizeMode == 2 ? 10 : 8;
      static constexpr uint32_t kAnchors[] = {0, 1, 2, 4, 8};
      const int cropMode = e.Int(L"PSICropMode");
      // Crop modes 1 to 4 become single-bit codes, so 3 gives 4 and 4 gives 8. The range test
      // keeps the index inside the table, and other values give anchor 0.
      fit.anchor = cropMode >= 1 && cropMode <= 4 ? kAnchors[cropMode] : 0;
      break;
    }
    case 2:
      // In mode 7 the two box fields hold a percentage, not pixels: a setting of 50 puts 50 in
      // both.
      fit.mode = 7;
      fit.width = fit.height = static_cast<uint32_t>(e.Int(L"PSPercent"));
      break;
    default:
      break;
  }
  return fit;
}

// A new image of the size with the depth (grey ramp when 8-bit), or 0.
HIMAGE NewImage(uint32_t width, uint32_t height, int bits) {
  HIMAGE image = KimCreateImageEx(static_cast<int>(width), static_cast<int>(height), bits, 0, 1);
  if (image != 0 && bits == 8) KimInitAlphaPalette(image);
  return image;
}

// Copies the rows of `mask` into `canvas` at (x, y); both of one depth.
void PlaceMask(HIMAGE canvas, HIMAGE mask, int x, int y) {
  // Nothing is clipped here, so the mask must lie wholly inside the canvas at (x, y), and its
  // depth must be a whole number of bytes.
  const int bytes = KIMbpp(mask) / 8;
  const int cstride = KIMGetScanBytes(canvas), mstride = KIMGetScanBytes(mask);
  BYTE* c = KIMGetBits(canvas);
  const BYTE* m = KIMGetBits(mask);
  const int height = KIMHeight(mask), canvasHeight = KIMHeight(canvas);
  // Bitmap rows are stored bottom-up: row r from the top lies at (height - 1 - r).
  for (int r = 0; r < height; ++r) {
    // With a canvas 100 rows high, a mask of 60 and y = 20, the top row goes from stored row 59 to
    // stored row 79. Only pixel bytes are copied, because the padding of the two images can
    // differ.
    std::memcpy(c + (canvasHeight - 1 - (y + r)) * cstride + x * bytes, m + (height - 1 - r) * mstride,
                static_cast<size_t>(KIMWidth(mask)) * bytes);
  }
}

// The resized image put on the centre of an exact canvas of the colour; its mask on an
// opaque canvas beside it.
HIMAGE FillOut(HIMAGE resized, HIMAGE* mask, int width, int height, COLORREF colour) {
  // A grey picture gets a 24-bit canvas too, so that the fill colour need not be grey. The old
  // mask is deleted and replaced through the pointer, while the resized image remains the caller's
  // to delete.
  HIMAGE canvas = NewImage(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                           KIMbpp(resized) == 48 ? 48 : 24);
  if (canvas == 0) return 0;
  KIMFillImageByRGBColor(canvas, colour);
  KimConvertAddOverlayImage(canvas, 0, resized, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  if (*mask != 0) {
    HIMAGE opaque = NewImage(static_cast<uint32_t>(width), static_cast<uint32_t>(height), KIMbpp(*mask));
    if (opaque != 0) {
      // Every byte starts as opaque, so the coloured border shows in full and only the picture's
      // own area takes its transparency from the mask.
      std::memset(KIMGetBits(opaque), 0xFF, static_cast<size_t>(KIMGetScanBytes(opaque)) * height);
      PlaceMask(opaque, *mask, (width - KIMWidth(resized)) / 2, (height - KIMHeight(resized)) / 2);
    }
    KIMDeleteImage(*mask);
    *mask = opaque;
  }
  return canvas;
}

void FinishCopy(HIMAGE source, HIMAGE result, int dropData, const sFilterProcessInfo* info) {
  // The transfer has to come before the drop, or the dropped data would be copied back in. Data
  // stays when the source is marked as borrowed, whatever the setting says.
  KimTransferExtendedData(source, result, 0, 0, 0, 0, 0);
  if (dropData != 0 && info->sourceBorrowed == 0) KimDropExifAndSpecialData(result, 0);
}

}  // namespace

uint32_t ResizeMethodOfQuality(int quality) {
  static constexpr uint32_t kMethods[] = {0, 1, 2, 11, 13, 15, 16};
  // The stored default of 7 lies outside the table and so gives method 3; quality 4 gives 13.
  return quality >= 0 && quality <= 6 ? kMethods[quality] : 3;
}

CFE_Size::CFE_Size() : CFilterBaseClass(kSizeInts, nullptr, nullptr) {}

int CFE_Size::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  const int grey = KimIsGrey8(source) ? 1 : 0;
  const Fit fit = SizeFit(*this);
  if (fit.mode == 0) {
    *target = KIMCreateImageFrom(source, 0);
    return 1;
  }
  const uint32_t quality = ResizeMethodOfQuality(Int(L"PSIQuality"));
  uint32_t width = fit.width, height = fit.height;
  // With no target image this call only replaces the box by the final size. A 3000 by 1500 picture
  // fitted in proportion into 1024 by 768 gives 1024 by 512.
  if (KimConvertResizeTransparent(source, 0, width, height, fit.mode, quality, fit.anchor, grey) == 0) return 1;
  ReportProgress(1, 2);
  HIMAGE resized = NewImage(width, height, KIMbpp(source));
  if (resized == 0) return 1;
  HIMAGE oldMask = info->alphaMask;
  // The mask image is created before any pixels are resized, so a failure here has only one image
  // to release.
  HIMAGE mask = oldMask != 0 ? NewImage(width, height, KIMbpp(oldMask)) : 0;
  if (oldMask != 0 && mask == 0) {
    KIMDeleteImage(resized);
    return 1;
  }
  ReportProgress(2, 2);
  // The box is set afresh because width and height now hold the result's size. At 50 percent, a
  // result 800 pixels wide would otherwise be read as 800 percent.
  uint32_t w = fit.width, h = fit.height;
  bool done = KimConvertResizeTransparent(source, resized, w, h, fit.mode, quality, fit.anchor, grey) != 0;
  w = fit.width;
  h = fit.height;
  // The mask uses the same mode, quality and anchor as the picture, so that both keep the same
  // crop and stay aligned.
  if (done && mask != 0) done = KimConvertResize(oldMask, mask, w, h, fit.mode, quality, fit.anchor, 1) != 0;
  if (!done) {
    KIMDeleteImage(resized);
    if (mask != 0) KIMDeleteImage(mask);
    return 1;
  }
  if (fit.mode == 1 && Int(L"PSIResizeMode") == 1) {
    HIMAGE canvas = FillOut(resized, &mask, Int(L"PSNoCropWidth"), Int(L"PSNoCropHeight"), UInt(L"PSBgColor"));
    KIMDeleteImage(resized);
    resized = canvas;
    if (resized == 0) {
      if (mask != 0) KIMDeleteImage(mask);
      return 1;
    }
  }
  // The info receives the new mask only after the last failure return, so until then it still
  // names the old one.
  if (oldMask != 0) info->alphaMask = mask;
  FinishCopy(source, resized, Int(L"PSDropData"), info);
  *target = resized;
  return 1;
}

CFE_Size2::CFE_Size2() : CFilterBaseClass(kSize2Ints, kSize2Floats, nullptr) {}

int CFE_Size2::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  const int bits = KIMbpp(source);
  // A 16-bit page counts as grey, although its result keeps 16 bits.
  const int grey = KimIsGrey8(source) || bits == 16 ? 1 : 0;
  HIMAGE result = 0;
  if (Int(L"Resample") == 0) {
    result = KIMCreateImageFrom(source, 0);
  } else {
    sFilterProgressRecord record;
    record.callback = GetProgressFn();
    record.data = GetProgressData();
    record.passCount = 3;
    // The percent unit is tested first, so KeepProportions has no effect with it.
    const uint32_t mode = Int(L"ScrUnit") == 1 ? 7 : Int(L"KeepProportions") != 0 ? 1 : 4;
    const uint32_t quality = ResizeMethodOfQuality(Int(L"Quality"));
    const uint32_t boxWidth = static_cast<uint32_t>(Int(L"Width")), boxHeight = static_cast<uint32_t>(Int(L"Height"));
    uint32_t width = boxWidth, height = boxHeight;
    if (KimConvertResize(source, 0, width, height, mode, quality, 0, grey) == 0) return 1;
    const bool changed = static_cast<int>(width) != KIMWidth(source) || static_cast<int>(height) != KIMHeight(source);
    // Depths other than 16, 48 and 8-bit grey become 24, because blending neighbouring pixels
    // makes colours that a palette need not contain.
    const int resultBits = bits == 16 ? 16 : grey != 0 ? 8 : bits == 48 ? 48 : 24;
    result = NewImage(width, height, resultBits);
    if (result == 0) return 1;
    HIMAGE oldMask = info->alphaMask;
    HIMAGE mask = oldMask != 0 ? NewImage(width, height, KIMbpp(oldMask)) : 0;
    if (oldMask != 0) info->alphaMask = mask;
    record.pass = 2;
    if (ForwardProgress(0, 1, &record) != 0) {
      *target = result;
      return 1;
    }
    HIMAGE input = source;
    // Colours are weighted by their opacity before resizing, so that hidden colours of transparent
    // pixels do not bleed into visible edges. This is done on a copy to leave the source
    // unchanged. CFE_Size declares NeedsPremultipliedAlpha instead.
    if (mask != 0 && changed) {
      input = KIMCreateImageFrom(source, 0);
      if (input != 0) Kba::InplacePremultiplyAlpha(input, oldMask);
    }
    uint32_t w = boxWidth, h = boxHeight;
    bool done = input != 0 && KimConvertResize(input, result, w, h, mode, quality, 0, grey) != 0;
    if (input != source && input != 0) KIMDeleteImage(input);
    w = boxWidth;
    h = boxHeight;
    if (done && mask != 0) done = KimConvertResize(oldMask, mask, w, h, mode, quality, 0, 1) != 0;
    // The weighting is undone with the resized mask, which matches the result in size, so this
    // must follow the resizing of both.
    if (done && mask != 0 && changed) Kba::InplaceDemultiplyAlpha(result, mask);
    if (!done) {
      KIMDeleteImage(result);
      return 1;
    }
    record.pass = 3;
    const int sharpen = Int(L"Sharpen");
    const int everyChannel = Int(L"LSharpen") == 0 ? 1 : 0;
    // The sign selects the effect and the amount is in hundredths: 40 sharpens by 0.4, -25 blurs
    // by 0.25 and 0 does neither.
    if (sharpen > 0) KimAIPSharpen(result, sharpen / 100.0, everyChannel, -1.0, ForwardProgress, &record);
    if (sharpen < 0) KimAIPBlur(result, -sharpen / 100.0, everyChannel, -1.0, ForwardProgress, &record);
    KimTransferExtendedData(source, result, 0, 0, 0, 0, 0);
    ForwardProgress(1, 1, &record);
  }
  const float resolution = Float(L"Resolution");
  // Set on both paths, so with Resample off the element still changes the stored resolution while
  // the pixels stay as they are.
  KimSetImageResolution(result, resolution, resolution, Int(L"ResUnit") == 1 ? 2 : 1);
  if (Int(L"DropData") != 0 && info->sourceBorrowed == 0) KimDropExifAndSpecialData(result, 0);
  *target = result;
  return 1;
}

CFilterBaseClass* CreateFE_Size() { return new CFE_Size; }
CFilterBaseClass* CreateFE_Size2() { return new CFE_Size2; }
