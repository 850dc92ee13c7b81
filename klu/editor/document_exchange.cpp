// SPDX-License-Identifier: GPL-3.0-or-later
// How pixels cross between the bitmap-core images of the document's file and its tiled
// engine document: buffer descriptors, writing the edited page back into the file, copying
// the background, a region or the selection out, and replacing the background.
#include "kba/kim_batch_steps.h"
#include "kba/kim_depth.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_pages.h"
#include "kba/kim_prepare.h"
#include "kba/kim_transparency.h"
#include "klu/editor/image_document.h"

namespace {

// The pixel depth alone decides the engine's buffer type. A depth outside the four listed, 1, 4 or
// 32 bits for instance, gives None, and MakeBufferDescriptor then refuses the image.
// ConvertPagesForEditing brings pages of up to 8 bits to a depth listed here.
TIEImageBufferType BufferTypeFor(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8: return TIEImageBufferType_Gray8;
    case 16: return TIEImageBufferType_Gray16;
    case 24: return TIEImageBufferType_BGR8;
    case 48: return TIEImageBufferType_BGR16;
    default: return TIEImageBufferType_None;
  }
}

// Keeps the second byte of the type and sets the lowest byte to 1. New alpha images are made with
// this type and SetBackground demands it of an alpha passed in, so both follow from this one rule.
TIEImageBufferType AlphaTypeFor(TIEImageBufferType type) {
  return static_cast<TIEImageBufferType>((type & 0xFF00) | 1);
}

int BitsPerPixel(TIEImageBufferType type) { return TIEBytesPerPixel(type) * 8; }

// A new image of the size and type, 8-bit ones with the grey ramp; 0 without memory.
HIMAGE NewImage(SIZE size, TIEImageBufferType type, int plainMemory) {
  const HIMAGE image = KimCreateImageEx(size.cx, size.cy, BitsPerPixel(type), 0, plainMemory);
  if (image && type == TIEImageBufferType_Gray8) KimInitAlphaPalette(image);
  return image;
}

// The page's transparency as an alpha image with a reference of the caller's own.
HIMAGE TransparencyReference(HIMAGE page) {
  int owned = 0;
  const HIMAGE alpha = KimGetTransparencyAsAlpha(page, 1, &owned);
  // An image reported as owned is already the caller's to delete. Otherwise it still belongs to
  // the page, and a further reference is made so that deleting the result leaves the page's own
  // alpha in place.
  if (!alpha || owned) return alpha;
  return KIMCreateImageFrom(alpha, 1);
}

}  // namespace

// The descriptor points into the image's own pixels, so it is usable only while the image lives,
// and an engine copy into it writes straight into the image. An 8-bit image has its palette
// rewritten by the call. On false the buffer is left blank.
bool CKluImageDocument::MakeBufferDescriptor(HIMAGE image, STIEImageDataBufferEx& buffer) {
  buffer = STIEImageDataBufferEx{};
  if (!image) return false;
  const TIEImageBufferType type = BufferTypeFor(KIMbpp(image));
  if (type == TIEImageBufferType_None) return false;
  if (type == TIEImageBufferType_Gray8) KimInitAlphaPalette(image);
  const int width = KIMWidth(image), height = KIMHeight(image), scan = KIMGetScanBytes(image);
  buffer.nWidth = width;
  buffer.nHeight = height;
  buffer.eType = type;
  buffer.nStride = -scan;  // the bitmap core keeps the bottom row first
  // The start is the last stored row, which is the top of the picture, and the negative stride
  // walks back from there. With 100 rows of 300 bytes it begins at byte 29700, and the bottom row
  // ends up at byte 0.
  buffer.pData = KIMGetBits(image) + static_cast<ptrdiff_t>(height - 1) * scan;
  // The right and bottom edges are inclusive: a width of 640 gives a right edge of 639.
  buffer.rcROI = RECT{0, 0, width - 1, height - 1};
  return true;
}

// A page that does not match is replaced by a new image, and its old pixels are not carried over;
// WriteBackPage fills them in with CopyEngineToPage. Both source_ and pageImage_ may change here,
// so handles and buffer descriptors taken before the call must be fetched again.
HRESULT CKluImageDocument::ReshapePageImage(SIZE size, TIEImageBufferType type, int withAlpha) {
  // Having nothing to reshape counts as success, which is why WriteBackPage checks the page again
  // after this call.
  if (!source_ || !pageImage_ || !pageNumber_ || size.cx <= 0 || size.cy <= 0 || !type) return S_OK;
  const bool transparent = KIMGetImageTransparentImageEx(pageImage_) != 0;
  if (KIMWidth(pageImage_) == size.cx && KIMHeight(pageImage_) == size.cy &&
      BufferTypeFor(KIMbpp(pageImage_)) == type && transparent == (withAlpha != 0)) {
    return S_OK;
  }
  KimImageRef image(NewImage(size, type, 0));
  if (!image) return E_OUTOFMEMORY;
  if (withAlpha) {
    KimImageRef alpha(NewImage(size, AlphaTypeFor(type), 0));
    if (!alpha || !KIMSetImageTransparentEx(image.Get(), alpha.Get())) return E_OUTOFMEMORY;
    // Once attached, the alpha belongs to the page image; keeping it in the reference as well
    // would delete it twice.
    alpha.Detach();
  }
  const HIMAGE replaced = KimReplacePage(source_, image.Get(), pageNumber_, 1, 1);
  if (!replaced) return E_OUTOFMEMORY;
  // The file holds the image from here on. Until this point a failing return lets the reference
  // delete it, alpha included.
  image.Detach();
  source_ = replaced;
  // The old handle named the page that was just replaced, so it is looked up again in the file
  // image that the replacement returned.
  pageImage_ = KimGetPage(source_, pageNumber_);
  return S_OK;
}

// Fills pageImage_ from the engine without changing its size, depth or alpha. The page must
// already have the engine's shape: WriteBackPage reshapes it first, while CopyOutBackground relies
// on it matching.
HRESULT CKluImageDocument::CopyEngineToPage() {
  STIEImageDataBufferEx page;
  if (!MakeBufferDescriptor(pageImage_, page)) return E_FAIL;
  if (const HRESULT status = engine_->BackgroundImage_CopyToBuffer(&page); FAILED(status)) return status;
  TIEImageBufferType type{};
  int has_alpha = 0;
  // Without alpha the status is a success here, and the colour copy above was the whole job.
  if (const HRESULT status = engine_->Document_GetType(type, has_alpha); FAILED(status) || !has_alpha) return status;
  KimImageRef alpha(TransparencyReference(pageImage_));
  STIEImageDataBufferEx alpha_buffer;
  if (!alpha || !MakeBufferDescriptor(alpha.Get(), alpha_buffer)) return S_OK;  // a page without room for alpha
  if (const HRESULT status = engine_->BackgroundAlpha_CopyToBuffer(&alpha_buffer); FAILED(status)) return status;
  // The page lets go of its transparency before the filled alpha is set on it again. The reference
  // taken above keeps the alpha alive in between.
  KIMSetImageTransparentEx(pageImage_, 0);
  return KIMSetImageTransparentEx(pageImage_, alpha.Detach()) ? S_OK : E_OUTOFMEMORY;
}

// Save runs this before it writes the file and gives up if it fails. The order matters: reshape
// the page, check it, copy the pixels, and only then put the metadata and format information on
// the file image.
HRESULT CKluImageDocument::WriteBackPage() {
  if (!source_ || !engine_ || !pageNumber_ || !pageImage_) return E_UNEXPECTED;
  STIEImageDataBufferEx page;
  // A page whose depth has no buffer type is turned down here, before anything in the file is
  // replaced.
  if (!MakeBufferDescriptor(pageImage_, page)) return E_FAIL;
  SIZE size{};
  TIEImageBufferType type{};
  int has_alpha = 0;
  if (const HRESULT status = engine_->Document_GetSize(size); FAILED(status)) return status;
  if (const HRESULT status = engine_->Document_GetType(type, has_alpha); FAILED(status)) return status;
  if (const HRESULT status = ReshapePageImage(size, type, has_alpha); FAILED(status)) return status;
  // The first descriptor may point into a page that has been replaced, so it is made anew. Size,
  // type and presence of alpha must now all agree with the engine, or the copy would not fit the
  // page.
  if (!MakeBufferDescriptor(pageImage_, page) || page.eType != type || page.nWidth != size.cx ||
      page.nHeight != size.cy || (KIMGetImageTransparentImageEx(pageImage_) != 0) != (has_alpha != 0)) {
    return E_FAIL;
  }
  if (const HRESULT status = CopyEngineToPage(); FAILED(status)) return status;
  // This has to follow the reshaping, which may have exchanged source_ for another handle.
  if (!KimTransferExtendedData(extendedData_, source_, 0, 0, 0, 0, 0)) return E_OUTOFMEMORY;
  KbaSetFormatInfo(source_, formatInfo_);
  return S_OK;
}

// The page inside the file is refreshed from the engine first, so the call changes the document's
// own page too, though not its metadata. The result is the caller's and can be given back through
// ReleaseImage.
HRESULT CKluImageDocument::CopyOutBackground(HIMAGE* out) {
  if (!out) return E_INVALIDARG;
  *out = 0;
  if (!source_ || !engine_ || !pageNumber_ || !pageImage_) return E_UNEXPECTED;
  if (const HRESULT status = CopyEngineToPage(); FAILED(status)) return status;
  *out = KIMCreateImageFrom(pageImage_, 1);
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The rectangle is in document pixels with inclusive corners: {10, 20, 109, 69} yields an image of
// 100 by 50. Only the engine is read and the file's page stays untouched. On failure *out remains
// 0.
HRESULT CKluImageDocument::CopyOutRegion(HIMAGE* out, const RECT& rect, int plainMemory) {
  if (!out) return E_INVALIDARG;
  *out = 0;
  if (!engine_) return E_UNEXPECTED;
  SIZE size{};
  TIEImageBufferType type{};
  int has_alpha = 0;
  if (const HRESULT status = engine_->Document_GetSize(size); FAILED(status)) return status;
  if (const HRESULT status = engine_->Document_GetType(type, has_alpha); FAILED(status)) return status;
  if (rect.left < 0 || rect.top < 0 || rect.right >= size.cx || rect.bottom >= size.cy || rect.right < rect.left ||
      rect.bottom < rect.top) {
    return E_INVALIDARG;
  }
  const SIZE region{rect.right - rect.left + 1, rect.bottom - rect.top + 1};
  KimImageRef image(NewImage(region, type, plainMemory));
  STIEImageDataBufferEx buffer;
  if (!image || !MakeBufferDescriptor(image.Get(), buffer)) return E_OUTOFMEMORY;
  // The position tells the engine which document pixel the buffer's top left corner stands for.
  // Left at zero, the copy would start at the document's corner whatever the rectangle.
  buffer.ptPosition = POINT{rect.left, rect.top};
  if (const HRESULT status = engine_->BackgroundImage_CopyToBuffer(&buffer); FAILED(status)) return status;
  if (has_alpha) {
    KimImageRef alpha(NewImage(region, AlphaTypeFor(type), plainMemory));
    STIEImageDataBufferEx alpha_buffer;
    if (!alpha || !MakeBufferDescriptor(alpha.Get(), alpha_buffer)) return E_OUTOFMEMORY;
    // A fresh descriptor starts at position zero, so the alpha needs the same offset or it would
    // be shifted against the colours.
    alpha_buffer.ptPosition = buffer.ptPosition;
    if (const HRESULT status = engine_->BackgroundAlpha_CopyToBuffer(&alpha_buffer); FAILED(status)) return status;
    if (!KIMSetImageTransparentEx(image.Get(), alpha.Get())) return E_OUTOFMEMORY;
    alpha.Detach();
  }
  *out = image.Detach();
  return S_OK;
}

// The mask has the size of the whole document, not of the selection, so its pixels line up with
// the document's.
HRESULT CKluImageDocument::CopyOutSelectionMask(HIMAGE* out) {
  if (!out) return E_INVALIDARG;
  *out = 0;
  if (!source_ || !engine_ || !pageNumber_) return E_UNEXPECTED;
  SIZE size{};
  POINT position{};
  if (const HRESULT status = engine_->Document_GetSize(size); FAILED(status)) return status;
  if (const HRESULT status = engine_->Selection_GetPosition(position); FAILED(status)) return status;
  KimImageRef mask(NewImage(size, TIEImageBufferType_Gray8, 0));
  STIEImageDataBufferEx buffer;
  if (!mask || !MakeBufferDescriptor(mask.Get(), buffer)) return E_OUTOFMEMORY;
  // The buffer position counts from the selection's own corner, hence the minus signs. For a
  // selection at (30, 40) the mask starts at (-30, -40), and the selection's first pixel lands in
  // column 30, row 40.
  buffer.ptPosition = POINT{-position.x, -position.y};
  if (const HRESULT status = engine_->Selection_CopyToBuffer(&buffer); FAILED(status)) return status;
  *out = mask.Detach();
  return S_OK;
}

// Gives an image of the caller's the same extended data and format information that WriteBackPage
// puts on the file.
HRESULT CKluImageDocument::CopyExtendedDataTo(HIMAGE image) {
  if (!source_ || !extendedData_) return E_UNEXPECTED;
  if (!image) return E_INVALIDARG;
  if (!KimTransferExtendedData(extendedData_, image, 0, 0, 0, 0, 0)) return E_OUTOFMEMORY;
  KbaSetFormatInfo(image, formatInfo_);
  return S_OK;
}

HRESULT CKluImageDocument::SetBackground(ITIEImage* image, ITIEAlpha* alpha, int resizeAllowed, int* sizeChanged,
                                         int* sizeChanged2) {
  if (sizeChanged) *sizeChanged = 0;
  if (sizeChanged2) *sizeChanged2 = 0;
  if (!engine_) return E_UNEXPECTED;
  SIZE image_size{}, alpha_size{};
  TIEImageBufferType image_type{}, alpha_type{};
  // Both inputs are checked before the update begins, so these early returns owe no EndUpdate.
  if (FAILED(TIEGetGeometry(image, image_size, image_type))) return E_INVALIDARG;
  if (alpha && (FAILED(TIEGetGeometry(alpha, alpha_size, alpha_type)) || alpha_size.cx != image_size.cx ||
                alpha_size.cy != image_size.cy || alpha_type != AlphaTypeFor(image_type))) {
    return E_INVALIDARG;
  }
  // After a successful begin nothing returns early: a failed step makes the later ones fall
  // through, and EndUpdate is reached in every case.
  HRESULT status = engine_->Document_BeginUpdate();
  if (FAILED(status)) return status;
  SIZE size{};
  TIEImageBufferType type{};
  int has_alpha = 0;
  status = engine_->Document_GetSize(size);
  if (SUCCEEDED(status)) status = engine_->Document_GetType(type, has_alpha);
  const bool resize = size.cx != image_size.cx || size.cy != image_size.cy;
  if (SUCCEEDED(status) && resize) {
    status = resizeAllowed ? engine_->Document_SetSize(image_size) : E_ACCESSDENIED;
    // The flags tell that the engine's size has changed. They stay set even if a later step fails.
    if (SUCCEEDED(status) && sizeChanged) *sizeChanged = 1;
    if (SUCCEEDED(status) && sizeChanged2) *sizeChanged2 = 1;
  }
  if (SUCCEEDED(status) && (type != image_type || resize || (has_alpha != 0) != (alpha != nullptr))) {
    status = engine_->Document_SetType(image_type, alpha != nullptr);
  }
  if (SUCCEEDED(status)) status = engine_->Background_Replace(image, alpha);
  // The file's page only takes on the new shape here; the engine's pixels reach it with the next
  // CopyEngineToPage.
  if (SUCCEEDED(status)) status = ReshapePageImage(image_size, image_type, alpha != nullptr);
  engine_->Document_EndUpdate();
  return status;
}

// Pages above 8 bits and true grey 8-bit pages stay as they are. One-bit pages become 8-bit, other
// palette pages 24-bit.
bool CKluImageDocument::ConvertPagesForEditing(HIMAGE* source) {
  if (!source || !*source) return false;
  const int pages = KimGetPageCount(*source);
  for (int i = 1; i <= pages; ++i) {
    const HIMAGE page = KimGetPage(*source, i);
    const int bits = KIMbpp(page);
    if (bits > 8 || (bits == 8 && KimIsGrey8(page))) continue;
    KimImageRef converted;
    if (bits == 1) {
      converted.Reset(KIMCreateImage(KIMWidth(page), KIMHeight(page), 8));
      if (converted && !KimConvertColors(page, converted.Get(), 0, 35, 0, nullptr, nullptr, 0)) converted.Reset();
    } else {
      converted.Reset(KIMColorConvert(page, 24, 0, 0, 0, nullptr, nullptr));
    }
    if (!converted) return false;
    // The transparency has to move to the converted image before the old page is replaced, as it
    // hangs on that page.
    if (KIMGetImageTransparentImageEx(page) || KIMIsImageTransparent(page)) {
      if (const HIMAGE alpha = TransparencyReference(page)) KIMSetImageTransparentEx(converted.Get(), alpha);
    }
    // The replacement may return another file handle, so the caller's handle is renewed page by
    // page. If a later page fails, the caller still holds a usable handle, with the earlier pages
    // already converted.
    const HIMAGE replaced = KimReplacePage(*source, converted.Get(), i, 1, 1);
    if (!replaced) return false;
    converted.Detach();
    *source = replaced;
  }
  return true;
}

HRESULT CKluImageDocument::SetMergeValue(EditTransaction* transaction, int value) {
  if (!transaction) return E_INVALIDARG;
  transaction->mergeId = value;
  return S_OK;
}

// A null pointer and a zero handle are both accepted. The handle is zeroed after deletion, so a
// second call does nothing.
HRESULT CKluImageDocument::ReleaseImage(HIMAGE* image) {
  if (image && *image) KIMDeleteImage(*image);
  if (image) *image = 0;
  return S_OK;
}

// This and the plain forwarders below answer E_UNEXPECTED while there is no engine document.
HRESULT CKluImageDocument::GetSize(SIZE& size) { return engine_ ? engine_->Document_GetSize(size) : E_UNEXPECTED; }
HRESULT CKluImageDocument::GetType(TIEImageBufferType& type, int& hasAlpha) {
  return engine_ ? engine_->Document_GetType(type, hasAlpha) : E_UNEXPECTED;
}
HRESULT CKluImageDocument::BeginUpdate() { return engine_ ? engine_->Document_BeginUpdate() : E_UNEXPECTED; }
HRESULT CKluImageDocument::EndUpdate() { return engine_ ? engine_->Document_EndUpdate() : E_UNEXPECTED; }
HRESULT CKluImageDocument::CopyBackgroundTo(STIEImageDataBufferEx* buffer) {
  return engine_ ? engine_->BackgroundImage_CopyToBuffer(buffer) : E_UNEXPECTED;
}
HRESULT CKluImageDocument::CopyBlendedTo(STIEImageDataBufferEx* buffer, int demultiply) {
  return engine_ ? engine_->BlendedImage_CopyToBuffer(buffer, demultiply) : E_UNEXPECTED;
}
HRESULT CKluImageDocument::TemporaryLayerExists() {
  return engine_ && source_ ? engine_->TemporaryLayer_Exists() : E_UNEXPECTED;
}
// There is no room for an error in the result, so a missing engine looks the same as having no
// temporary layer.
ETIETemporaryLayerType CKluImageDocument::GetTemporaryLayerType() {
  return engine_ ? engine_->TemporaryLayer_GetType() : TIETemporaryLayer_None;
}
HRESULT CKluImageDocument::GetTemporaryLayerSize(SIZE& size) {
  return engine_ ? engine_->TemporaryLayer_GetSize(size) : E_UNEXPECTED;
}
HRESULT CKluImageDocument::GetLayerEffects(STIELayer_EffectsInfo& info) {
  return engine_ ? engine_->TemporaryLayer_GetEffectsInfo(info) : E_UNEXPECTED;
}
HRESULT CKluImageDocument::GetFloatingWarp(STIELayer_FloatingImage_WarpInfo& info) {
  return engine_ ? engine_->TemporaryLayer_FloatingImage_GetWarpInfo(info) : E_UNEXPECTED;
}
HRESULT CKluImageDocument::GetFloatingText(STIELayer_FloatingText_TextInfo& info) {
  return engine_ ? engine_->TemporaryLayer_FloatingText_GetTextInfo(info) : E_UNEXPECTED;
}
HRESULT CKluImageDocument::CheckFloatingTextTool(const STIEDoubleSize& unused, STIEDoubleSize& size, int& fontHeight,
                                                 int fitWidth, int fitHeight) {
  return engine_ ? engine_->TemporaryLayer_FloatingText_CheckNewToolSize(unused, size, fontHeight, fitWidth, fitHeight)
                 : E_UNEXPECTED;
}
HRESULT CKluImageDocument::GetGradient(STIELayer_GradualFilter_GradientInfo& info) {
  return engine_ ? engine_->TemporaryLayer_GradualFilter_GetGradientInfo(info) : E_UNEXPECTED;
}
HRESULT CKluImageDocument::GetSelectionPosition(POINT& position) {
  return engine_ ? engine_->Selection_GetPosition(position) : E_UNEXPECTED;
}
// Both members of the copy are replaced whatever the engine answers, so the caller has to look at
// the status before using them.
HRESULT CKluImageDocument::QueryBackgroundCopy(TIEImageAndAlphaRef& copy) {
  if (!engine_ || !source_) return E_UNEXPECTED;
  ITIEImage* image = nullptr;
  ITIEAlpha* alpha = nullptr;
  const HRESULT status = engine_->Background_QueryCopy(&image, &alpha, 1);
  // Adopt takes over the reference that the engine handed out; adding another one would leak the
  // image.
  copy.image = TIERef<ITIEImage>::Adopt(image);
  copy.alpha = TIERef<ITIEAlpha>::Adopt(alpha);
  return status;
}
HRESULT CKluImageDocument::QuerySelectionCopy(TIERef<ITIEAlpha>& copy, POINT& offset) {
  if (!engine_ || !source_) return E_UNEXPECTED;
  return engine_->Selection_QueryCopy(copy.Receive(), offset);
}
