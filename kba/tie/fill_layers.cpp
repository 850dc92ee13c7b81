// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/fill_layers.h"

#include <new>

#include "kba/tie/buffer_operations.h"
#include "kba/tie/color.h"
#include "kba/tie/document.h"

namespace {

// Supplies a document-size image and alpha for two kinds of temporary layer and hands both out
// through one shared GetBlendSource. A fill makes its objects once, in Init, from its
// configuration. A filter result takes only the size and compositing mode in Init and gets its
// pixels later through UpdateImageAndAlpha, which also decides whether the layer is active. The
// fields image_ and alpha_ each own one reference until ReleasePixels or a replacement gives it
// up, and state_.bActive decides whether a blend source carries any objects.
constexpr const wchar_t* kFillName = L"TIE\\TIETemporaryLayer_Fill";
constexpr const wchar_t* kFilterName = L"TIE\\TIETemporaryLayer_FilterResult";

}  // namespace

// ---- CTIETemporaryLayer_ImageAndAlpha ----

CTIETemporaryLayer_ImageAndAlpha::~CTIETemporaryLayer_ImageAndAlpha() { ReleasePixels(); }

// Clearing the fields lets this run repeatedly, as when Init is followed by the destructor,
// without releasing an object twice.
void CTIETemporaryLayer_ImageAndAlpha::ReleasePixels() {
  if (image_) image_->Release();
  if (alpha_) alpha_->Release();
  image_ = nullptr;
  alpha_ = nullptr;
}

HRESULT CTIETemporaryLayer_ImageAndAlpha::GetBlendSource(STIETemporaryBlendSource& source) {
  source = STIETemporaryBlendSource{};
  source.state.bActive = state_.bActive;
  if (!state_.bActive) return S_OK;
  source.state = state_;
  source.pImage = image_;
  source.pAlpha = alpha_;
  // The source gets references of its own, so its objects outlast a later ReleasePixels or a
  // replaced image.
  if (image_) image_->AddRef();
  if (alpha_) alpha_->AddRef();
  return S_OK;
}

// ---- CTIETemporaryLayer_Fill ----

CTIETemporaryLayer_Fill::CTIETemporaryLayer_Fill(CTIEDocument* document)
    : CTIETemporaryLayer_ImageAndAlpha(document, kFillName, 0) {}

HRESULT CTIETemporaryLayer_Fill::Init(const STIEFillConfig& config) {
  ReleasePixels();
  SIZE size{};
  Document()->Document_GetSize(size);
  state_.nComposition = config.nCompositionMode;
  state_.eBlendMode = config.eBlendMode;
  state_.fOpacity = config.fOpacity;
  if (config.bNoContent) return S_OK;
  TIEImageBufferType image_type, alpha_type;
  WorkingTypes(image_type, alpha_type);
  CTIEImage* image = NewImage(size, image_type, kFillName, 1);
  if (!image) return E_OUTOFMEMORY;
  image_ = image;
  // Colour 0 writes nothing and so relies on a new image's tiles reading as zero.
  if (config.crColor != 0) FillAllTiles(image_, STIEColor(config.crColor, uint8_t{255}));
  HRESULT status = S_OK;
  // -1 means no alpha object at all, while 0 makes one and leaves its tiles as created.
  if (config.nAlpha != -1) {
    alpha_ = NewAlpha(size, alpha_type, kFillName, 2);
    if (!alpha_) status = E_OUTOFMEMORY;
    if (alpha_ && config.nAlpha != 0) {
      // Only the low byte counts: 300 becomes 44.
      FillAllTiles(alpha_, STIEColor(static_cast<uint8_t>(config.nAlpha & 0xFF), uint8_t{255}));
    }
  }
  state_.size = SIZE{image_->GetWidth(), image_->GetHeight()};
  // When the requested alpha could not be made, the image stays in its field but the layer is
  // inactive.
  state_.bActive = SUCCEEDED(status) ? 1 : 0;
  return status;
}

// ---- CTIETemporaryLayer_FilterResult ----

CTIETemporaryLayer_FilterResult::CTIETemporaryLayer_FilterResult(CTIEDocument* document)
    : CTIETemporaryLayer_ImageAndAlpha(document, kFilterName, 0) {}

HRESULT CTIETemporaryLayer_FilterResult::Init() {
  ReleasePixels();
  // Later updates make their objects at the size recorded here, not at the size the document has
  // by then.
  Document()->Document_GetSize(state_.size);
  state_.nComposition = TIEComposition_Replace;
  return S_OK;
}

HRESULT CTIETemporaryLayer_FilterResult::UpdateImageAndAlpha(STIEImageDataBufferEx* image,
                                                              STIEImageDataBufferEx* alpha) {
  if (!image && !alpha) return E_INVALIDARG;
  if (state_.size.cx <= 0 || state_.size.cy <= 0) return E_UNEXPECTED;
  bool changed = false;
  // One buffer into a new object of its type, which replaces the field only when it took it.
  const auto take = [&](STIEImageDataBufferEx* buffer, auto* made, auto*& field) -> HRESULT {
    if (!made) return E_OUTOFMEMORY;
    // Copying comes before the field is touched, so a failed copy leaves the previous pixels in
    // place.
    if (const HRESULT copied = made->CopyRect(buffer, 1); FAILED(copied)) {
      made->Release();
      return copied;
    }
    if (field) field->Release();
    field = made;
    changed = true;
    return S_OK;
  };
  HRESULT status = S_OK;
  if (image) {
    status = TIEIsUsableBuffer(image)
                 ? take(image, NewImage(state_.size, image->eType, kFilterName, 1), image_)
                 : E_INVALIDARG;
  }
  if (SUCCEEDED(status) && alpha) {
    status = TIEIsUsableBuffer(alpha)
                 ? take(alpha, NewAlpha(state_.size, alpha->eType, kFilterName, 2), alpha_)
                 : E_INVALIDARG;
  }
  // An image with no alpha so far gets a full one. An alpha kept from an earlier call is reused
  // instead.
  if (SUCCEEDED(status) && image_ && !alpha_) {
    alpha_ = NewAlpha(state_.size, TIEImageBufferType_Gray8, kFilterName, 3);
    if (alpha_) alpha_->AssignAllTilesStorage(TIEStorage_Full);
    else status = E_OUTOFMEMORY;
  }
  // A refused buffer changes nothing; an object that could not be made leaves the layer hidden.
  if (FAILED(status) && status != E_INVALIDARG) state_.bActive = 0;
  else state_.bActive = image_ && alpha_ ? 1 : 0;
  // An image taken just before a refused alpha has already changed the layer, so the document is
  // marked in that case too.
  if (changed || SUCCEEDED(status)) Document()->Document_Layers_MarkRectUpdated(nullptr, 0);
  return status;
}

int64_t CTIETemporaryLayer_FilterResult::GetMemorySize() {
  if (!state_.bActive) return 0;
  return static_cast<int64_t>((image_ ? image_->GetMemorySize() : 0) + (alpha_ ? alpha_->GetMemorySize() : 0));
}
