// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/postcards/envelope_library.h"

#include "kba/kim_depth.h"
#include "kba/kim_loading.h"
#include "kba/kim_transparency.h"
#include "platform/win/files.h"

namespace {

constexpr int kMaskDepth = 35;
constexpr int kPaletteDepth = 8;

}  // namespace

HIMAGE LoadEnvelopeImage(const std::wstring& previewPath) {
  const std::wstring file = EnvelopeFrameOfPreview(previewPath);
  // A missing frame file ends here, without a call to the loader.
  if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  HIMAGE image = KdaLoadImageW(file.c_str(), nullptr, 0, 1, 0, nullptr, nullptr);
  // Covers both a failed load, returned as 0, and a picture that brings its own transparency.
  if (!image || KIMGetImageTransparentImageEx(image)) return image;
  // The mask from the picture's own grey levels: white opaque, black transparent.
  const HIMAGE mask = KIMCreateGrayScaleImage(KIMWidth(image), KIMHeight(image));
  // Without a mask the picture is still returned, only opaque.
  if (!mask || !KimConvertColors(image, mask, 0, kMaskDepth, 0, nullptr, nullptr, 0)) {
    KIMDeleteImage(mask);
    return image;
  }
  // Done after the mask was made from the original colours. If the grey copy fails, the picture
  // stays as it was.
  if (KIMbpp(image) <= kPaletteDepth) {
    const HIMAGE grey = KIMCreateGrayScaleImage(KIMWidth(image), KIMHeight(image));
    if (grey && KimConvertColors(image, grey, 0, kMaskDepth, 0, nullptr, nullptr, 0)) {
      KIMDeleteImage(image);
      image = grey;
    } else {
      KIMDeleteImage(grey);
    }
  }
  // Once attached, the mask belongs to the image; it is deleted here only when attaching fails.
  if (!KIMSetImageTransparentEx(image, mask)) KIMDeleteImage(mask);
  return image;
}
