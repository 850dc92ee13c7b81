// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/library/library_helpers.h"

#include <cstdlib>

#include "kba/image_scaling.h"
#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"
#include "kba/strings.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/ui/sysmetrics.h"

namespace {

// Palette images at least this large (as 24-bit pixels) are stretched directly: a resampled
// copy would take more memory than their drawing is worth.
constexpr int64_t kLargestResampledBytes = 8388608;

// A 24-bit copy of the image resampled to the size, or 0.
HIMAGE ResampledCopy(HIMAGE image, int width, int height) {
  HIMAGE resampled = KIMCreateImage(width, height, 24);
  if (!resampled) return 0;
  // A palette image is converted before the resize, so source and target are both 24-bit.
  const bool convert = KIMbpp(image) != 24;
  HIMAGE source = convert ? KIMColorConvert(image, 24, 0, 0, 0, nullptr, nullptr) : image;
  // A failed conversion leaves source at 0, which skips the resize and takes the failure path
  // below.
  const bool done = source && IPLResize(source, resampled, width, height, 3, 1);
  // Only the converted copy is deleted: without conversion, source is the caller's own handle.
  if (convert && source) KIMDeleteImage(source);
  if (done) return resampled;
  KIMDeleteImage(resampled);
  return 0;
}

void FillMargins(HDC dc, const RECT& outer, const RECT& inner) {
  const HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  // The top and bottom bands span the full width and the side bands only the height between them,
  // so no corner is painted twice.
  const RECT bands[] = {{outer.left, outer.top, outer.right, inner.top},
                        {outer.left, inner.bottom, outer.right, outer.bottom},
                        {outer.left, inner.top, inner.left, inner.bottom},
                        {inner.right, inner.top, outer.right, inner.bottom}};
  for (const RECT& band : bands) {
    if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, face);
  }
}

}  // namespace

int FormatFileSizeText(int64_t bytes, wchar_t* buffer, int size, int unit_set) {
  const int length = Kba::GenerateFileSizeTextW(bytes, buffer, size, 1, Kba::FileSizeAutomatic, unit_set, nullptr);
  // A 1536-byte size in a buffer of 4 gives a text of 6 characters; the terminator goes to index
  // 3, leaving "1.4" and the result 3.
  if (size <= 0 || length < size) return length;
  buffer[size - 1] = L'\0';
  return size - 1;
}

BOOL FitRectToImage(RECT* rect, int imageWidth, int imageHeight, BOOL mayEnlarge) {
  if (!rect || imageWidth <= 0 || imageHeight <= 0) return FALSE;
  // Without this early return, a 100x50 image in {0, 0, 99, 49} would measure 99x49 below and be
  // scaled down by a pixel.
  if (rect->right - rect->left == imageWidth - 1 && rect->bottom - rect->top == imageHeight - 1) return FALSE;
  const int width = std::abs(rect->right - rect->left);
  const int height = std::abs(rect->bottom - rect->top);
  if (!mayEnlarge && width >= imageWidth && height >= imageHeight) {
    rect->left += (width - imageWidth) / 2;
    rect->top += (height - imageHeight) / 2;
    rect->right = rect->left + imageWidth;
    rect->bottom = rect->top + imageHeight;
    return FALSE;
  }
  const double across = static_cast<double>(width) / imageWidth;
  const double down = static_cast<double>(height) / imageHeight;
  // The smaller ratio decides which side fills the frame. A 200x100 image in 100x60 has ratios 0.5
  // and 0.6, so the width fills, the height becomes 50 and the top moves down by 5.
  if (down > across) {
    const int fitted = static_cast<int>(imageHeight * across);
    rect->top += (height - fitted) / 2;
    rect->bottom = rect->top + fitted;
    rect->right = rect->left + width;
  } else {
    const int fitted = static_cast<int>(down * imageWidth);
    rect->left += (width - fitted) / 2;
    rect->right = rect->left + fitted;
    rect->bottom = rect->top + height;
  }
  return TRUE;
}

void DrawImageFitted(HDC dc, HIMAGE image, const RECT* rect) {
  if (!dc || !rect) return;
  RECT fitted = *rect;
  const int width = KIMWidth(image);
  const int height = KIMHeight(image);
  // The result is not needed: fitted holds the picture's place whether or not it was scaled.
  FitRectToImage(&fitted, width, height, FALSE);
  if (image && width > 0 && height > 0) {
    // Images deeper than 8 bits are resampled whatever their size. A 2000x1500 palette image
    // counts 9,000,000 bytes and is stretched directly. The product is formed in 64 bits so large
    // dimensions cannot overflow an int.
    if (KIMbpp(image) > 8 || int64_t{width} * height * 3 <= kLargestResampledBytes) {
      if (HIMAGE resampled = ResampledCopy(image, fitted.right - fitted.left, fitted.bottom - fitted.top)) {
        KIMStretchBlt(dc, &fitted, resampled, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
        KIMDeleteImage(resampled);
      }
    } else {
      KIMStretchBlt(dc, &fitted, image, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
    }
  }
  FillMargins(dc, *rect, fitted);
}
