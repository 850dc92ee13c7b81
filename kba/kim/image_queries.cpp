// SPDX-License-Identifier: GPL-3.0-or-later
// The basic queries of an image, the caller's user data, the plain pixel view and the grey
// palette of transparency masks.
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim/palettes.h"

namespace {

// Reads from the header of a valid image under its lock; Result{} without one.
template <typename Result, typename Read>
Result QueryHeader(HIMAGE image, Read read) {
  KimImageLock object(image, kKimLockRead);
  if (!object || !object->header) return Result{};
  return read(*object.Get());
}

int ScanBytes(const BITMAPINFOHEADER& header) {
  return static_cast<int>(CalcDibScanBytes(header.biWidth, header.biBitCount));
}

QIMAGE WholeView(HIMAGE image, tagKimImage& object) {
  BITMAPINFOHEADER& header = *object.header;
  QIMAGE view{};
  view.width = header.biWidth;
  view.height = header.biHeight;
  view.stride = ScanBytes(header);
  view.row_gap = view.stride - static_cast<int32_t>((int64_t{header.biBitCount} * header.biWidth + 7) / 8);
  view.bits = object.bits;
  view.palette = header.biBitCount <= 8 ? KimColorTable(&header) : nullptr;
  view.bits_per_pixel = header.biBitCount;
  view.source = image;
  return view;
}

bool IsInside(const RECT& rect, const QIMAGE& view) {
  return rect.left <= rect.right && rect.top <= rect.bottom && rect.left >= 0 && rect.top >= 0 &&
         rect.right < view.width && rect.bottom < view.height;
}

}  // namespace

HBITMAP KIMGetBitmap(HIMAGE image) {
  return QueryHeader<HBITMAP>(image, [](const tagKimImage& object) { return object.bitmap; });
}

int KIMWidth(HIMAGE image) {
  return QueryHeader<int>(image, [](const tagKimImage& object) { return object.header->biWidth; });
}

int KIMHeight(HIMAGE image) {
  return QueryHeader<int>(image, [](const tagKimImage& object) { return object.header->biHeight; });
}

int KIMbpp(HIMAGE image) {
  return QueryHeader<int>(image, [](const tagKimImage& object) { return object.header->biBitCount; });
}

DWORD KIMSizeImage(HIMAGE image) {
  return QueryHeader<DWORD>(image, [](const tagKimImage& object) { return object.header->biSizeImage; });
}

BITMAPINFOHEADER* KIMGetBitmapInfoHeader(HIMAGE image) {
  return QueryHeader<BITMAPINFOHEADER*>(image, [](const tagKimImage& object) { return object.header; });
}

BYTE* KIMGetBits(HIMAGE image) {
  return QueryHeader<BYTE*>(image, [](const tagKimImage& object) { return object.bits; });
}

int KIMGetScanBytes(HIMAGE image) {
  return QueryHeader<int>(image, [](const tagKimImage& object) { return ScanBytes(*object.header); });
}

void* KimSetImageUserData(HIMAGE image, void* user_data) {
  KimImageLock object(image, kKimLockWrite);
  if (!object) return nullptr;
  void* previous = object->user_data;
  object->user_data = user_data;
  return previous;
}

void* KimGetImageUserData(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  return object ? object->user_data : nullptr;
}

QIMAGE HIMAGE2QIMAGE(HIMAGE image) {
  return QueryHeader<QIMAGE>(image, [image](tagKimImage& object) { return WholeView(image, object); });
}

QIMAGE HIMAGE2QIMAGE(HIMAGE image, const RECT* rect) {
  QIMAGE view = HIMAGE2QIMAGE(image);
  if (!rect || !view.bits || !IsInside(*rect, view) || view.bits_per_pixel % 8 != 0) return view;
  const int32_t bytes_per_pixel = view.bits_per_pixel / 8;
  const int32_t full_width = view.width;
  const int32_t full_height = view.height;
  view.width = rect->right - rect->left + 1;
  view.height = rect->bottom - rect->top + 1;
  view.bits += static_cast<ptrdiff_t>(full_height - rect->bottom - 1) * view.stride + rect->left * bytes_per_pixel;
  view.row_gap += (full_width - view.width) * bytes_per_pixel;
  view.rect = *rect;
  return view;
}

void KimInitAlphaPalette(HIMAGE image) {
  {
    KimImageLock object(image, kKimLockWrite);
    if (!object || !object->header || object->header->biBitCount != 8 || KimColorTableRoom(*object.Get()) < 256) return;
    KimWriteGreyRamp(KimColorTable(object->header), 256);
  }
  KIMFillDIBColorTable(image);
}
