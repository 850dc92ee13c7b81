// SPDX-License-Identifier: GPL-3.0-or-later
// The document's temporary tool layer (made, forwarded to, committed into the background or
// discarded) and the settings of its zoomed display image.
#include <cstdint>
#include <new>

#include "kba/kim.h"
#include "kba/tie/document.h"
#include "platform/com/hresult.h"

// ---- Temporary layer ----

template <typename Call>
HRESULT CTIEDocument::WithTemporaryLayer(Call call) {
  // The lock is held while the callback runs, so no other method that takes it can replace or
  // release the layer in the meantime.
  std::lock_guard guard(lock_);
  if (!temporary_layer_) return E_UNEXPECTED;
  return call(temporary_layer_);
}

// Narrows WithTemporaryLayer to one kind of layer. A layer of another kind gives the same
// E_UNEXPECTED as no layer at all, so callers cannot tell the two apart by the result.
template <typename Layer, typename Call>
HRESULT CTIEDocument::WithTemporaryLayerOf(Call call) {
  return WithTemporaryLayer([&](CTIETemporaryLayer* layer) {
    auto* kind = dynamic_cast<Layer*>(layer);
    return kind ? call(kind) : E_UNEXPECTED;
  });
}

// The constructor receives just the document, and the arguments go to Init. Layers whose
// constructor needs more call KeepTemporaryLayer directly.
template <typename Layer, typename... Arguments>
HRESULT CTIEDocument::InitTemporaryLayer(const Arguments&... arguments) {
  return KeepTemporaryLayer(new (std::nothrow) Layer(this), arguments...);
}

// Takes over the caller's reference to the layer: it is either stored or released here, so callers
// must not touch the pointer afterwards. A null pointer is accepted and reported as E_OUTOFMEMORY,
// which lets callers pass the result of a nothrow new unchecked.
template <typename Layer, typename... Arguments>
HRESULT CTIEDocument::KeepTemporaryLayer(Layer* layer, const Arguments&... arguments) {
  std::lock_guard guard(lock_);
  if (!layer) return E_OUTOFMEMORY;
  // An existing layer is not replaced. It has to be committed or discarded first, and the newcomer
  // is dropped.
  if (temporary_layer_) {
    layer->Release();
    return E_UNEXPECTED;
  }
  const HRESULT status = layer->Init(arguments...);
  if (FAILED(status)) {
    layer->Release();
    return status;
  }
  // Stored only after Init has succeeded, so the other methods do not find a half-initialised
  // layer under the lock.
  temporary_layer_ = layer;
  return status;
}

HRESULT CTIEDocument::TemporaryLayer_InitAsBrushTool(STIEBrushToolConfig config) {
  return InitTemporaryLayer<CTIETemporaryLayer_BrushTool>(config);
}

HRESULT CTIEDocument::TemporaryLayer_InitAsFilterResult() {
  return InitTemporaryLayer<CTIETemporaryLayer_FilterResult>();
}

HRESULT CTIEDocument::TemporaryLayer_InitAsFillAndStroke(STIEFillConfig config) {
  return InitTemporaryLayer<CTIETemporaryLayer_Fill>(config);
}

HRESULT CTIEDocument::TemporaryLayer_InitAsFloatingImage() {
  return InitTemporaryLayer<CTIETemporaryLayer_FloatingImage>();
}

// Text and symbol layers share one class and differ in the constructor's second argument, 0 here
// and 1 for symbols. The TemporaryLayer_FloatingText_ methods therefore accept both.
HRESULT CTIEDocument::TemporaryLayer_InitAsFloatingText() {
  return KeepTemporaryLayer(new (std::nothrow) CTIETemporaryLayer_FloatingText(this, 0));
}

HRESULT CTIEDocument::TemporaryLayer_InitAsFloatingSymbol() {
  return KeepTemporaryLayer(new (std::nothrow) CTIETemporaryLayer_FloatingText(this, 1));
}

HRESULT CTIEDocument::TemporaryLayer_FloatingText_UpdateTextInfo(const STIELayer_FloatingText_TextInfo& info) {
  return WithTemporaryLayerOf<CTIETemporaryLayer_FloatingText>(
      [&](CTIETemporaryLayer_FloatingText* layer) { return layer->UpdateTextInfo(info); });
}

HRESULT CTIEDocument::TemporaryLayer_FloatingText_UpdateTextInfoFromCurrentSize(int draw) {
  return WithTemporaryLayerOf<CTIETemporaryLayer_FloatingText>(
      [&](CTIETemporaryLayer_FloatingText* layer) { return layer->UpdateTextInfoFromCurrentSize(draw); });
}

HRESULT CTIEDocument::TemporaryLayer_FloatingText_GetTextInfo(STIELayer_FloatingText_TextInfo& info) {
  return WithTemporaryLayerOf<CTIETemporaryLayer_FloatingText>(
      [&](CTIETemporaryLayer_FloatingText* layer) { return layer->GetTextInfo(info); });
}

HRESULT CTIEDocument::TemporaryLayer_FloatingText_CheckNewToolSize(const STIEDoubleSize& unused, STIEDoubleSize& size,
                                                                   int& fontHeight, int fitWidth, int fitHeight) {
  return WithTemporaryLayerOf<CTIETemporaryLayer_FloatingText>([&](CTIETemporaryLayer_FloatingText* layer) {
    return layer->CheckNewToolSize(unused, size, fontHeight, fitWidth, fitHeight);
  });
}

HRESULT CTIEDocument::TemporaryLayer_FloatingImage_SetAlphaBlur(int radius) {
  return WithTemporaryLayerOf<CTIETemporaryLayer_FloatingImage>(
      [&](CTIETemporaryLayer_FloatingImage* layer) { return layer->SetAlphaBlur(radius); });
}

HRESULT CTIEDocument::TemporaryLayer_FloatingImage_GetAlphaBlur(int& radius) {
  return WithTemporaryLayerOf<CTIETemporaryLayer_FloatingImage>(
      [&](CTIETemporaryLayer_FloatingImage* layer) { return layer->GetAlphaBlur(radius); });
}

HRESULT CTIEDocument::TemporaryLayer_FloatingImage_UpdateWarpInfo(STIELayer_FloatingImage_WarpInfo info) {
  return WithTemporaryLayerOf<CTIETemporaryLayer_FloatingImage>(
      [&](CTIETemporaryLayer_FloatingImage* layer) { return layer->UpdateWarpInfo(info); });
}

HRESULT CTIEDocument::TemporaryLayer_FloatingImage_GetWarpInfo(STIELayer_FloatingImage_WarpInfo& info) {
  return WithTemporaryLayerOf<CTIETemporaryLayer_FloatingImage>(
      [&](CTIETemporaryLayer_FloatingImage* layer) { return layer->GetWarpInfo(info); });
}

HRESULT CTIEDocument::TemporaryLayer_FloatingImage_ResetWarpInfo() {
  return WithTemporaryLayerOf<CTIETemporaryLayer_FloatingImage>(
      [](CTIETemporaryLayer_FloatingImage* layer) { return layer->ResetWarpInfo(); });
}

HRESULT CTIEDocument::TemporaryLayer_InitAsGradualFilter() {
  return InitTemporaryLayer<CTIETemporaryLayer_GradualFilter>();
}

HRESULT CTIEDocument::TemporaryLayer_GradualFilter_UpdateGradientInfo(STIELayer_GradualFilter_GradientInfo info) {
  return WithTemporaryLayerOf<CTIETemporaryLayer_GradualFilter>(
      [&](CTIETemporaryLayer_GradualFilter* layer) { return layer->UpdateGradientInfo(info); });
}

HRESULT CTIEDocument::TemporaryLayer_GradualFilter_GetGradientInfo(STIELayer_GradualFilter_GradientInfo& info) {
  return WithTemporaryLayerOf<CTIETemporaryLayer_GradualFilter>(
      [&](CTIETemporaryLayer_GradualFilter* layer) { return layer->GetGradientInfo(info); });
}

// S_FALSE is a success code, so SUCCEEDED is true in both cases. Callers have to compare the
// result with S_OK.
HRESULT CTIEDocument::TemporaryLayer_Exists() {
  std::lock_guard guard(lock_);
  return temporary_layer_ ? S_OK : S_FALSE;
}

// Having no layer is an ordinary answer here, not an error as in the forwarding methods.
ETIETemporaryLayerType CTIEDocument::TemporaryLayer_GetType() {
  std::lock_guard guard(lock_);
  return temporary_layer_ ? temporary_layer_->GetType() : TIETemporaryLayer_None;
}

HRESULT CTIEDocument::TemporaryLayer_SetSize(SIZE size) {
  return WithTemporaryLayer([&](CTIETemporaryLayer* layer) { return layer->SetSize(size); });
}

HRESULT CTIEDocument::TemporaryLayer_GetSize(SIZE& size) {
  return WithTemporaryLayer([&](CTIETemporaryLayer* layer) { return layer->GetSize(size); });
}

HRESULT CTIEDocument::TemporaryLayer_ResetSize() {
  return WithTemporaryLayer([](CTIETemporaryLayer* layer) { return layer->ResetSize(); });
}

HRESULT CTIEDocument::TemporaryLayer_SetPosition(POINT position) {
  return WithTemporaryLayer([&](CTIETemporaryLayer* layer) { return layer->SetPosition(position); });
}

HRESULT CTIEDocument::TemporaryLayer_GetPosition(POINT& position) {
  return WithTemporaryLayer([&](CTIETemporaryLayer* layer) { return layer->GetPosition(position); });
}

HRESULT CTIEDocument::TemporaryLayer_SetOpacity(float opacity) {
  return WithTemporaryLayer([&](CTIETemporaryLayer* layer) { return layer->SetOpacity(opacity); });
}

HRESULT CTIEDocument::TemporaryLayer_GetOpacity(float& opacity) {
  return WithTemporaryLayer([&](CTIETemporaryLayer* layer) { return layer->GetOpacity(opacity); });
}

HRESULT CTIEDocument::TemporaryLayer_SetImageBlendMode(ETIEImageBlendMode mode) {
  return WithTemporaryLayer([&](CTIETemporaryLayer* layer) { return layer->SetImageBlendMode(mode); });
}

HRESULT CTIEDocument::TemporaryLayer_GetImageBlendMode(ETIEImageBlendMode& mode) {
  return WithTemporaryLayer([&](CTIETemporaryLayer* layer) { return layer->GetImageBlendMode(mode); });
}

// The effects are kept by floating_ and not by the temporary layer itself, whose type only decides
// whether the call is allowed. Other layer types get E_UNEXPECTED.
HRESULT CTIEDocument::TemporaryLayer_SetEffectsInfo(STIELayer_EffectsInfo info) {
  return WithTemporaryLayer([&](CTIETemporaryLayer* layer) {
    return TIEIsFloatingTemporaryLayer(layer->GetType()) ? floating_->SetEffectsInfo(info) : E_UNEXPECTED;
  });
}

// Mirrors the setter's type check; info stays untouched when the layer is missing or not a
// floating one.
HRESULT CTIEDocument::TemporaryLayer_GetEffectsInfo(STIELayer_EffectsInfo& info) {
  return WithTemporaryLayer([&](CTIETemporaryLayer* layer) {
    return TIEIsFloatingTemporaryLayer(layer->GetType()) ? floating_->GetEffectsInfo(info) : E_UNEXPECTED;
  });
}

HRESULT CTIEDocument::TemporaryLayer_UpdateImageAndAlpha(STIEImageDataBufferEx* image, STIEImageDataBufferEx* alpha) {
  return WithTemporaryLayer([&](CTIETemporaryLayer* layer) { return layer->UpdateImageAndAlpha(image, alpha); });
}

// Having no layer is a valid state to record: the result is S_OK with a null copy.
// TemporaryLayer_ReplaceFromUndo reads that null as an order to discard, so the state survives the
// round trip.
HRESULT CTIEDocument::TemporaryLayer_QueryCopyForUndo(CTIETemporaryLayer** copy) {
  std::lock_guard guard(lock_);
  if (!copy) return E_INVALIDARG;
  *copy = nullptr;
  return temporary_layer_ ? temporary_layer_->QueryCopyForUndo(copy) : S_OK;
}

HRESULT CTIEDocument::TemporaryLayer_ReplaceFromUndo(CTIETemporaryLayer* copy) {
  std::lock_guard guard(lock_);
  if (!copy) return TemporaryLayer_Discard();
  // The copy receives the address of the member, so it can exchange the document's pointer itself.
  return copy->ReplaceFromUndo(&temporary_layer_);
}

HRESULT CTIEDocument::TemporaryLayer_DrawCirclesIntoAlpha(ETIEBrushShape shape,
                                                          const STIEBrushDrawer_DrawCircles_Circle* circles, int count,
                                                          int flag) {
  return WithTemporaryLayer(
      [&](CTIETemporaryLayer* layer) { return layer->DrawCirclesIntoAlpha(shape, circles, count, flag); });
}

// Blends the layer into copies of the background's content and then replaces the background from
// those copies. Working on copies means that a failure up to and including the blend has replaced
// neither pImage nor pAlpha. On success the layer is released and its rectangle marked for update.
HRESULT CTIEDocument::TemporaryLayer_Commit() {
  std::lock_guard guard(lock_);
  if (!background_->pImage || !temporary_layer_) return E_UNEXPECTED;
  // Comes before GetRect, so the rectangle reflects whatever the preparation changes about the
  // layer's extent.
  temporary_layer_->PrepareCommit();
  RECT rect{};
  temporary_layer_->GetRect(rect);
  // The background blends a painting layer into its combined image; the floating layer shows
  // a floating one, which the one-off blend below lays over the copies.
  HRESULT status = background_->PrepareForBlend(selection_origin_, selection_, nullptr);
  ITIEImage* image = nullptr;
  ITIEAlpha* alpha = nullptr;
  if (SUCCEEDED(status)) status = background_->ContentImage()->QueryCopy(&image, 1, nullptr, 0);
  // Without an alpha type or a content alpha, the alpha pointer stays null and the later alpha
  // steps are skipped.
  const bool with_alpha = alpha_type_ != TIEImageBufferType_None && background_->ContentAlpha();
  if (SUCCEEDED(status) && with_alpha) status = background_->ContentAlpha()->QueryCopy(&alpha, 1, nullptr, 0);
  CTIEDocumentBlender* blender = nullptr;
  if (SUCCEEDED(status)) {
    blender = new (std::nothrow) CTIEDocumentBlender(image, alpha, nullptr, 1);
    if (!blender) status = E_OUTOFMEMORY;
  }
  if (SUCCEEDED(status)) {
    // The order matters: the background comes first and the floating layer goes over it.
    ITIEBlendableLayer* layers[2] = {background_, floating_};
    status = blender->Blend(rect, layers, 2, &selection_origin_, selection_, 0, nullptr);
  }
  // The copy was taken from ContentImage() but goes back into pImage, the image that the check at
  // the top requires.
  if (SUCCEEDED(status)) status = background_->pImage->Replace(image);
  if (SUCCEEDED(status) && alpha && background_->pAlpha) status = background_->pAlpha->Replace(alpha, 1);
  if (SUCCEEDED(status) && selection_) {
    selection_->ShareUniformTiles();
    if (selection_option_ == 0) selection_->TrySetFakingFullyOpaque();
  }
  // The element type is spelled out because the three pointers differ in type and none could be
  // deduced. Entries are null when an earlier step failed or there was no alpha.
  for (ITIEReferenceable* object : std::initializer_list<ITIEReferenceable*>{blender, image, alpha}) {
    if (object) object->Release();
  }
  // A commit that failed keeps the user's layer: nothing of it was lost.
  if (FAILED(status)) return status;
  // The layer goes before the rectangle is marked, so an update triggered by the marking no longer
  // finds it. The rectangle had to be read earlier, while the layer still existed.
  _ReleaseTemporaryLayer();
  Document_Layers_MarkRectUpdated(&rect, 0);
  return status;
}

// Returns S_OK when there is nothing to discard. Selection_Stroke relies on this, as it also calls
// here when it failed before a layer was made.
HRESULT CTIEDocument::TemporaryLayer_Discard() {
  std::lock_guard guard(lock_);
  if (!temporary_layer_) return S_OK;
  RECT rect{};
  // Saved first, because the area to update can no longer be asked for once the layer is released.
  temporary_layer_->GetRect(rect);
  _ReleaseTemporaryLayer();
  Document_Layers_MarkRectUpdated(&rect, 0);
  return S_OK;
}

// ---- Zoomed image ----

int CTIEDocument::Zoomed_Exists() { return zoomed_image_ ? 1 : 0; }

// Returns the bare pointer without locking or adding a reference, unlike Zoomed_Query, so the
// caller must not release it. It is null while there is no zoomed image.
ITIETiled* CTIEDocument::ZoomedImage() const { return zoomed_image_; }

ITIETiled* CTIEDocument::ZoomedAlpha() const { return zoomed_alpha_; }

// On success the caller owns one reference to the image and, if there is one, to the alpha, and
// must release both. The alpha may be null even with S_OK. When there is no zoomed image, both
// outputs are null and the result is E_UNEXPECTED.
HRESULT CTIEDocument::Zoomed_Query(ITIETiled** image, ITIETiled** alpha) {
  std::lock_guard guard(lock_);
  if (!image || !alpha) return E_INVALIDARG;
  *image = zoomed_image_;
  *alpha = zoomed_alpha_;
  if (!zoomed_image_) {
    *alpha = nullptr;
    return E_UNEXPECTED;
  }
  zoomed_image_->AddRef();
  if (zoomed_alpha_) zoomed_alpha_->AddRef();
  return S_OK;
}

// Accepts sizes up to that of the document. For a document of 4000 by 3000, 2000 by 1500 is taken,
// while 4000 by 3001 gives E_NOTIMPL because one side is larger.
HRESULT CTIEDocument::Zoomed_SetZoom(SIZE size) {
  std::lock_guard guard(lock_);
  const SIZE document = Size();
  if (document.cx < 0 || document.cy < 0) return E_UNEXPECTED;
  if (size.cx > document.cx || size.cy > document.cy) return E_NOTIMPL;
  // An unchanged size returns early and spares the rebuild and the update.
  if (size.cx == zoom_size_.cx && size.cy == zoom_size_.cy) return S_OK;
  // The old zoomed images go first, and zoom_size_ is set before _CreateAll runs, so that the new
  // size is in place when things are created again.
  _ReleaseZoomed();
  zoom_size_ = size;
  _CreateAll();
  // The change affects the whole picture, so there is no rectangle to pass. The setters below do
  // the same.
  Document_Layers_MarkRectUpdated(nullptr, 0);
  return S_OK;
}

// The zoomed images keep their size, so unlike in Zoomed_SetZoom they are marked for update but
// not released.
HRESULT CTIEDocument::Zoomed_SetInterpolation(ETIEInterpolation interpolation) {
  std::lock_guard guard(lock_);
  if (interpolation == interpolation_) return S_OK;
  interpolation_ = interpolation;
  Document_Layers_MarkRectUpdated(nullptr, 0);
  return S_OK;
}

// The configuration is not compared with the old one, so even an identical one causes an update.
HRESULT CTIEDocument::Zoomed_SetBlowoutDetection(STIEBlowoutDetectionConfig config) {
  std::lock_guard guard(lock_);
  blowout_ = config;
  Document_Layers_MarkRectUpdated(nullptr, 0);
  return S_OK;
}

// Keeps its own duplicate of the profile image, so the caller's handle remains the caller's. The
// duplicate is deleted by ReleaseColourImage when the next accepted configuration arrives.
HRESULT CTIEDocument::Zoomed_SetColorManagement(STIEColorManagementConfig config) {
  std::lock_guard guard(lock_);
  // Checked before anything is released, so a rejected call leaves the previous settings in force.
  if (config.bEnabled && !config.hImage) return E_INVALIDARG;
  const uintptr_t counter = ReleaseColourImage();
  colour_.bEnabled = config.bEnabled;
  if (config.hImage) {
    colour_.hImage = KIMDuplicateDataImage(config.hImage);
    // The user data numbers successive images: the first gets 1, and one that directly replaces it
    // gets 2. Without a previous image the count starts from 0 again.
    if (colour_.hImage) KimSetImageUserData(colour_.hImage, reinterpret_cast<void*>(counter + 1));
  }
  colour_.bSoftProof = config.bSoftProof;
  colour_.hWnd = config.hWnd;
  Document_Layers_MarkRectUpdated(nullptr, 0);
  return S_OK;
}

// Returns the number stored with the image, or 0 if there was none, so that the caller can
// continue the count. It takes no lock itself; Zoomed_SetColorManagement already holds it.
uintptr_t CTIEDocument::ReleaseColourImage() {
  if (!colour_.hImage) return 0;
  // Must be read before the image is deleted. The user data is an integer stored as a pointer, not
  // an address to follow.
  const auto counter = reinterpret_cast<uintptr_t>(KimGetImageUserData(colour_.hImage));
  KimSetImageUserData(colour_.hImage, nullptr);
  KIMDeleteImage(colour_.hImage);
  // Clearing the handle makes a second call return 0 instead of deleting the image twice.
  colour_.hImage = 0;
  return counter;
}
