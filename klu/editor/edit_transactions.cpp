// SPDX-License-Identifier: GPL-3.0-or-later
// Edit transactions of the image document: claiming kinds of change, and the guarded
// operations through which every change reaches the engine document.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_ipl_filters.h"
#include "kba/kim_prepare.h"
#include "kba/kim_transparency.h"
#include "kba/tie_brush.h"
#include "kba/tie_fill_config.h"
#include "klu/editor/image_document.h"

namespace {

// The change flags a guarded operation notes on success.
void MarkChanged(CKluImageDocument::EditTransaction& transaction, int kinds) {
  // Flags add up over the transaction: a bit in kinds sets its flag to 1, and an absent bit leaves
  // the flag as an earlier operation left it.
  if (kinds & KluChange_Selection) transaction.selectionChanged = 1;
  if (kinds & KluChange_Image) transaction.imageChanged = 1;
  if (kinds & KluChange_TemporaryLayer) transaction.temporaryLayerChanged = 1;
  if (kinds & KluChange_ExtendedData) transaction.extendedDataChanged = 1;
}

}  // namespace

// Opens a transaction that claims kinds of change. A kind has one holder at a time, so asking for
// one still in held_ gives E_ACCESSDENIED. On a failure past the null check, *out is null and
// held_ is unchanged.
HRESULT CKluImageDocument::BeginEdit(EditTransaction** out, int kinds) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!IsOpen()) return E_UNEXPECTED;
  // Only the low eight bits exclude others. With held_ at 0x01, a request for 0x03 overlaps in
  // 0x01 and is refused, while a request for 0x02 passes.
  if (kinds & held_ & 0xFF) return E_ACCESSDENIED;
  auto* transaction = new (std::nothrow) EditTransaction();
  if (!transaction) return E_OUTOFMEMORY;
  transaction->kinds = kinds;
  // The parts of the current undo step are taken before any operation can run under this
  // transaction, so they hold the state the edit starts from.
  if (const HRESULT status = undo_.GetStepParts(undo_.Position(), transaction->before); FAILED(status)) {
    delete transaction;
    return status;
  }
  // The claim is recorded after the last step that can fail; set earlier, a failed start would
  // leave the kinds held with no transaction to go with them.
  held_ |= kinds & 0xFF;
  *out = transaction;
  return S_OK;
}

// The gate in front of the engine calls. The open document is tested first, because callers go on
// to use engine_ without a test of their own.
HRESULT CKluImageDocument::CheckEdit(EditTransaction* transaction, int kinds) const {
  if (!IsOpen()) return E_UNEXPECTED;
  if (!transaction) return E_INVALIDARG;
  // Every requested kind must be claimed, not just one of them: a transaction with 0x01 that is
  // asked for 0x05 yields 0x01, which differs from 0x05, and is refused.
  if ((transaction->kinds & kinds) != kinds) return E_ACCESSDENIED;
  return S_OK;
}

// Runs one call under a transaction. The call does not run when the check fails, and nothing is
// marked when the call fails. With a null flag the checked kinds are also the marked ones;
// otherwise *flag names the marked kinds. S_FALSE counts as success.
template <typename Call>
HRESULT CKluImageDocument::Guarded(EditTransaction* transaction, int kinds, int* flag, Call call) {
  if (const HRESULT status = CheckEdit(transaction, kinds); FAILED(status)) return status;
  const HRESULT status = call();
  // The flag is read after the call has run, so that the call can widen it through a captured
  // variable, as ReplaceBackground does.
  if (SUCCEEDED(status)) MarkChanged(*transaction, flag ? *flag : kinds);
  return status;
}

HRESULT CKluImageDocument::BackgroundImage_Update(EditTransaction* transaction, STIEImageDataBufferEx* buffer) {
  return Guarded(transaction, KluChange_Image, nullptr, [&] {
    return buffer ? engine_->BackgroundImage_Update(buffer) : E_INVALIDARG;
  });
}

HRESULT CKluImageDocument::ReplaceBackgroundFromImage(EditTransaction* transaction, HIMAGE image) {
  return Guarded(transaction, KluChange_Image, nullptr, [&] {
    STIEImageDataBufferEx buffer;
    if (!image || !MakeBufferDescriptor(image, buffer)) return E_INVALIDARG;
    return engine_->BackgroundImage_Update(&buffer);
  });
}

HRESULT CKluImageDocument::Document_ConvertToType(EditTransaction* transaction, TIEImageBufferType type,
                                                  int withAlpha) {
  return Guarded(transaction, KluChange_Image, nullptr, [&] {
    const HRESULT status = engine_->Document_ConvertToType(type, withAlpha);
    // A conversion can change the pixel type and the alpha, so the page image has to be reshaped
    // to match. After a failure it is left alone.
    if (SUCCEEDED(status)) SyncSourceImage();
    return status;
  });
}

HRESULT CKluImageDocument::ReplaceBackground(EditTransaction* transaction, ITIEImage* image, ITIEAlpha* alpha) {
  // Starts as the image alone and gains the selection bit when SetBackground reports a resize. The
  // claim demanded up front stays the image, so a transaction without the selection can still
  // replace the background.
  int changed = KluChange_Image;
  return Guarded(transaction, KluChange_Image, &changed, [&] {
    if (!image) return E_INVALIDARG;
    int resized = 0;
    const HRESULT status =
        SetBackground(image, alpha, transaction->kinds & KluChange_Selection, &resized, nullptr);
    if (resized) changed |= KluChange_Selection;
    return status;
  });
}

HRESULT CKluImageDocument::Background_Flatten(EditTransaction* transaction, int option, COLORREF colour) {
  return Guarded(transaction, KluChange_Image, nullptr, [&] { return engine_->Background_Flatten(option, colour); });
}

HRESULT CKluImageDocument::CommitTemporaryLayer(EditTransaction* transaction) {
  // Committing touches the image as well as the layer, so a transaction that holds just one of the
  // two kinds is refused before the engine is called.
  return Guarded(transaction, KluChange_Image | KluChange_TemporaryLayer, nullptr,
                 [&] { return engine_->TemporaryLayer_Commit(); });
}

// The common start of the operations that create a temporary layer. There is one such layer at a
// time, so a caller that wants another must discard the present one first, as
// ShowImageAsFilterResult does.
template <typename Init>
HRESULT CKluImageDocument::InitTemporaryLayer(EditTransaction* transaction, Init init) {
  return Guarded(transaction, KluChange_TemporaryLayer, nullptr, [&] {
    // The engine is asked inside the guarded call, when the document is known to be open. S_OK
    // alone means that a layer exists; any other answer lets init run.
    if (engine_->TemporaryLayer_Exists() == S_OK) return E_UNEXPECTED;
    return init();
  });
}

HRESULT CKluImageDocument::TemporaryLayer_InitAsFilterResult(EditTransaction* transaction) {
  return InitTemporaryLayer(transaction, [&] { return engine_->TemporaryLayer_InitAsFilterResult(); });
}
HRESULT CKluImageDocument::TemporaryLayer_InitAsFloatingImage(EditTransaction* transaction) {
  return InitTemporaryLayer(transaction, [&] { return engine_->TemporaryLayer_InitAsFloatingImage(); });
}
HRESULT CKluImageDocument::TemporaryLayer_InitAsFloatingText(EditTransaction* transaction) {
  return InitTemporaryLayer(transaction, [&] { return engine_->TemporaryLayer_InitAsFloatingText(); });
}
HRESULT CKluImageDocument::TemporaryLayer_InitAsFloatingSymbol(EditTransaction* transaction) {
  return InitTemporaryLayer(transaction, [&] { return engine_->TemporaryLayer_InitAsFloatingSymbol(); });
}
HRESULT CKluImageDocument::TemporaryLayer_InitAsGradualFilter(EditTransaction* transaction) {
  return InitTemporaryLayer(transaction, [&] { return engine_->TemporaryLayer_InitAsGradualFilter(); });
}

HRESULT CKluImageDocument::TemporaryLayer_SetGradient(EditTransaction* transaction,
                                                      const STIELayer_GradualFilter_GradientInfo& info) {
  return Guarded(transaction, KluChange_TemporaryLayer, nullptr,
                 [&] { return engine_->TemporaryLayer_GradualFilter_UpdateGradientInfo(info); });
}

HRESULT CKluImageDocument::TemporaryLayer_InitAsBrushTool(EditTransaction* transaction,
                                                          const STIEBrushToolConfig& config) {
  return InitTemporaryLayer(transaction, [&] { return engine_->TemporaryLayer_InitAsBrushTool(config); });
}

HRESULT CKluImageDocument::TemporaryLayer_DrawCirclesIntoAlpha(EditTransaction* transaction, ETIEBrushShape shape,
                                                               const STIEBrushDrawer_DrawCircles_Circle* dabs,
                                                               int count, int opacityVaries) {
  return Guarded(transaction, KluChange_TemporaryLayer, nullptr, [&] {
    return engine_->TemporaryLayer_DrawCirclesIntoAlpha(shape, dabs, count, opacityVaries);
  });
}

HRESULT CKluImageDocument::Selection_DrawCircles(EditTransaction* transaction, ETIEBrushShape shape,
                                                 const STIEBrushDrawer_DrawCircles_Circle* dabs, int count) {
  return Guarded(transaction, KluChange_Selection, nullptr,
                 [&] { return engine_->Selection_DrawCircles(shape, dabs, count); });
}

HRESULT CKluImageDocument::TemporaryLayer_SetOpacity(EditTransaction* transaction, float opacity) {
  return Guarded(transaction, KluChange_TemporaryLayer, nullptr,
                 [&] { return engine_->TemporaryLayer_SetOpacity(opacity); });
}

HRESULT CKluImageDocument::TemporaryLayer_SetImageBlendMode(EditTransaction* transaction, ETIEImageBlendMode mode) {
  return Guarded(transaction, KluChange_TemporaryLayer, nullptr,
                 [&] { return engine_->TemporaryLayer_SetImageBlendMode(mode); });
}

HRESULT CKluImageDocument::TemporaryLayer_SetEffectsInfo(EditTransaction* transaction,
                                                         const STIELayer_EffectsInfo& info) {
  return Guarded(transaction, KluChange_TemporaryLayer, nullptr,
                 [&] { return engine_->TemporaryLayer_SetEffectsInfo(info); });
}

HRESULT CKluImageDocument::TemporaryLayer_FloatingImage_UpdateWarpInfo(EditTransaction* transaction,
                                                                    const STIELayer_FloatingImage_WarpInfo& info) {
  return Guarded(transaction, KluChange_TemporaryLayer, nullptr,
                 [&] { return engine_->TemporaryLayer_FloatingImage_UpdateWarpInfo(info); });
}

HRESULT CKluImageDocument::TemporaryLayer_FloatingImage_ResetWarpInfo(EditTransaction* transaction) {
  return Guarded(transaction, KluChange_TemporaryLayer, nullptr,
                 [&] { return engine_->TemporaryLayer_FloatingImage_ResetWarpInfo(); });
}

HRESULT CKluImageDocument::TemporaryLayer_FloatingText_UpdateTextInfo(EditTransaction* transaction,
                                                                     const STIELayer_FloatingText_TextInfo& info) {
  return Guarded(transaction, KluChange_TemporaryLayer, nullptr,
                 [&] { return engine_->TemporaryLayer_FloatingText_UpdateTextInfo(info); });
}

HRESULT CKluImageDocument::TemporaryLayer_FloatingText_UpdateTextInfoFromCurrentSize(EditTransaction* transaction,
                                                                                    int draw) {
  return Guarded(transaction, KluChange_TemporaryLayer, nullptr,
                 [&] { return engine_->TemporaryLayer_FloatingText_UpdateTextInfoFromCurrentSize(draw); });
}

HRESULT CKluImageDocument::TemporaryLayer_FloatingImage_SetAlphaBlur(EditTransaction* transaction, int radius) {
  return Guarded(transaction, KluChange_TemporaryLayer, nullptr,
                 [&] { return engine_->TemporaryLayer_FloatingImage_SetAlphaBlur(radius); });
}

HRESULT CKluImageDocument::TemporaryLayer_UpdateImageAndAlpha(EditTransaction* transaction,
                                                              STIEImageDataBufferEx* image,
                                                              STIEImageDataBufferEx* alpha) {
  return Guarded(transaction, KluChange_TemporaryLayer, nullptr,
                 [&] { return engine_->TemporaryLayer_UpdateImageAndAlpha(image, alpha); });
}

HRESULT CKluImageDocument::TemporaryLayer_Discard(EditTransaction* transaction) {
  return Guarded(transaction, KluChange_TemporaryLayer, nullptr, [&] { return engine_->TemporaryLayer_Discard(); });
}

HRESULT CKluImageDocument::SelectionOperation(EditTransaction* transaction, ETIESelectionOperation operation) {
  // No mask is passed: the operation number alone says what to do. SelectNone, SelectAll and
  // InvertSelection come here with 6, 5 and 4, outside the 0 to 3 that CombineSelectionWithMask
  // takes along with a mask.
  return Guarded(transaction, KluChange_Selection, nullptr,
                 [&] { return engine_->Selection_Operation(nullptr, operation); });
}

HRESULT CKluImageDocument::SelectNone(EditTransaction* transaction) {
  return SelectionOperation(transaction, static_cast<ETIESelectionOperation>(6));
}
HRESULT CKluImageDocument::SelectAll(EditTransaction* transaction) {
  return SelectionOperation(transaction, static_cast<ETIESelectionOperation>(5));
}
HRESULT CKluImageDocument::InvertSelection(EditTransaction* transaction) {
  return SelectionOperation(transaction, static_cast<ETIESelectionOperation>(4));
}

HRESULT CKluImageDocument::SetSelectionOpacity(EditTransaction* transaction, float opacity) {
  // The claim is the image and not the selection: the selection is merely read as a weight, and
  // what changes is the background's alpha.
  return Guarded(transaction, KluChange_Image, nullptr, [&] {
    engine_->Document_BeginUpdate();
    TIEImageBufferType type{};
    int hasAlpha = 0;
    HRESULT status = engine_->Document_GetType(type, hasAlpha);
    // The fill works on alpha, so a document without it is converted first, keeping its type. The
    // engine is called directly, so the image flag waits for the result of the whole sequence.
    if (SUCCEEDED(status) && !hasAlpha) status = engine_->Document_ConvertToType(type, 1);
    if (SUCCEEDED(status)) {
      // An empty alpha replacing the background's, weighted by the selection and 1 - opacity.
      STIEFillConfig fill{};
      // The fill's weight is the share of alpha taken away: an opacity of 0.25 gives 0.75, and an
      // opacity of 1 gives 0.
      fill.fOpacity = 1.0f - opacity;
      fill.nCompositionMode = 1;
      status = engine_->Selection_Fill(fill);
    }
    if (SUCCEEDED(status)) SyncSourceImage();
    engine_->Document_EndUpdate();
    return status;
  });
}

// Without an owner, or with a feather of 0 or less, the mask is passed on as it is. A null mask
// goes the same way and is refused there with E_INVALIDARG.
HRESULT CKluImageDocument::CombineSelectionWithFeather(EditTransaction* transaction, int mode, HIMAGE mask) {
  const int feather = owner_ != nullptr ? owner_->MaskFeather() : 0;
  if (feather <= 0 || !mask) return CombineSelectionWithMask(transaction, mode, mask, POINT{0, 0});
  // The blur goes into a copy: the window reads its neighbours from the picture it writes.
  const BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(mask);
  if (header == nullptr) return E_INVALIDARG;
  // A bitmap header gives a negative height for top-down rows, so the sign is dropped for the size
  // of the copy.
  KimImageRef blurred(KIMCreateGrayScaleImage(header->biWidth, std::abs(header->biHeight)));
  if (!blurred) return E_OUTOFMEMORY;
  if (!IPLBlurCenter(mask, blurred.Get(), 2 * feather)) return E_FAIL;
  return CombineSelectionWithMask(transaction, mode, blurred.Get(), POINT{0, 0});
}

// Combines a grey mask with the selection. The mask's corner lies at the given point, in the same
// coordinates as the selection's own position, and mode must be 0 to 3.
HRESULT CKluImageDocument::CombineSelectionWithMask(EditTransaction* transaction, int mode, HIMAGE mask, POINT at) {
  return Guarded(transaction, KluChange_Selection, nullptr, [&] {
    if (mode < 0 || mode > 3 || !mask) return E_INVALIDARG;
    STIEImageDataBufferEx described;
    // The row copy below takes nWidth bytes a row, which holds for one byte a pixel, so other
    // buffer types are turned away here.
    if (!MakeBufferDescriptor(mask, described) || described.eType != TIEImageBufferType_Gray8) return E_FAIL;
    // The mask operations read their rows top-down only, so the bitmap's rows are turned
    // around into a packed copy first.
    std::vector<uint8_t> rows;
    try {
      // The width is widened before the multiplication so that the product is not formed in int.
      // An allocation failure becomes an HRESULT instead of an exception passing through the
      // callers.
      rows.resize(static_cast<size_t>(described.nWidth) * described.nHeight);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    // The stride is signed and may be negative. With a width of 5 and a stride of -8, row 2 is
    // read 16 bytes before pData and written 10 bytes into rows.
    for (int y = 0; y < described.nHeight; ++y) {
      memcpy(rows.data() + static_cast<size_t>(y) * described.nWidth,
             static_cast<const uint8_t*>(described.pData) + static_cast<ptrdiff_t>(y) * described.nStride,
             static_cast<size_t>(described.nWidth));
    }
    STIEImageDataBufferEx buffer = described;
    // From here the descriptor points into rows, which must therefore live until
    // Selection_Operation has returned.
    buffer.pData = rows.data();
    buffer.nStride = described.nWidth;
    POINT position{};
    if (const HRESULT status = engine_->Selection_GetPosition(position); FAILED(status)) return status;
    // The engine takes the mask's place relative to the selection: a mask at (10, 10) with the
    // selection at (4, 6) is passed as (6, 4).
    buffer.ptPosition = POINT{at.x - position.x, at.y - position.y};
    return engine_->Selection_Operation(&buffer, static_cast<ETIESelectionOperation>(mode));
  });
}

HRESULT CKluImageDocument::Selection_Replace(EditTransaction* transaction, ITIEAlpha* alpha, POINT origin) {
  return Guarded(transaction, KluChange_Selection, nullptr, [&] {
    return alpha ? engine_->Selection_Replace(alpha, origin) : E_INVALIDARG;
  });
}

HRESULT CKluImageDocument::Selection_SetPosition(EditTransaction* transaction, POINT position) {
  return Guarded(transaction, KluChange_Selection, nullptr, [&] { return engine_->Selection_SetPosition(position); });
}

HRESULT CKluImageDocument::Selection_Align(EditTransaction* transaction) {
  return Guarded(transaction, KluChange_Selection, nullptr, [&] { return engine_->Selection_Align(); });
}

HRESULT CKluImageDocument::Selection_Modify(EditTransaction* transaction, ITIEAlpha* alpha, POINT origin, int grow,
                                            int innerWidth, int outerWidth, int feather, int smooth) {
  return Guarded(transaction, KluChange_Selection, nullptr, [&] {
    return engine_->Selection_Modify(alpha, origin, grow, innerWidth, outerWidth, feather, smooth);
  });
}

// The engine paints into the background; the page follows it.
HRESULT CKluImageDocument::PaintThroughEngine(const std::function<HRESULT()>& paint) {
  // The page is synchronised inside the update bracket and after success only. The update is ended
  // whether or not paint succeeded, so paint must report failure by its result.
  engine_->Document_BeginUpdate();
  const HRESULT status = paint();
  if (SUCCEEDED(status)) SyncSourceImage();
  engine_->Document_EndUpdate();
  return status;
}

HRESULT CKluImageDocument::Selection_Fill(EditTransaction* transaction, const STIEFillConfig& config) {
  return Guarded(transaction, KluChange_Image, nullptr,
                 [&] { return PaintThroughEngine([&] { return engine_->Selection_Fill(config); }); });
}

HRESULT CKluImageDocument::Selection_Stroke(EditTransaction* transaction, int innerWidth, int outerWidth, int feather,
                                            const STIEFillConfig& config) {
  return Guarded(transaction, KluChange_Image, nullptr, [&] {
    // Negative widths must be stopped before the casts: -1 would become 4294967295 as an unsigned
    // width.
    if (innerWidth < 0 || outerWidth < 0 || feather < 0) return E_INVALIDARG;
    return PaintThroughEngine([&] {
      return engine_->Selection_Stroke(static_cast<unsigned>(innerWidth), static_cast<unsigned>(outerWidth),
                                       static_cast<unsigned>(feather), config);
    });
  });
}

// The extended data become a new image of their own, so that the steps keep theirs.
HRESULT CKluImageDocument::WriteExtendedData(EditTransaction* transaction, HIMAGE* image) {
  // Takes over the caller's image: once past the checks, *image is set to 0 and the reference in
  // given releases it on every return. When the transaction or the argument is refused, the caller
  // still owns the image.
  return Guarded(transaction, KluChange_ExtendedData, nullptr, [&] {
    if (!image || !*image) return E_INVALIDARG;
    const KimImageRef given(*image);
    *image = 0;
    const KimImageRef data(KIMCreateEmptyImage());
    if (!data || !KimTransferExtendedData(given.Get(), data.Get(), 0, 0, 0, 0, 0)) return E_OUTOFMEMORY;
    return SetExtendedData(data.Get());
  });
}

HRESULT CKluImageDocument::SetExtendedDataFromImage(EditTransaction* transaction, HIMAGE* image) {
  return WriteExtendedData(transaction, image);
}

HRESULT CKluImageDocument::CopyExtendedDataFrom(EditTransaction* transaction, HIMAGE source) {
  // WriteExtendedData does not take the image when its check fails, so a copy made for a refused
  // transaction would be left without an owner. Checking first means that the same check passes
  // there.
  if (const HRESULT status = CheckEdit(transaction, KluChange_ExtendedData); FAILED(status)) return status;
  if (!source) return E_INVALIDARG;
  HIMAGE copy = KIMCreateImageFrom(source, 1);
  if (!copy) return E_OUTOFMEMORY;
  return WriteExtendedData(transaction, &copy);
}

HRESULT CKluImageDocument::ReplaceImage(EditTransaction* transaction, HIMAGE image, bool keepType) {
  // Guarded is not used because the two flags are set at different moments, as the steps that earn
  // them succeed.
  if (const HRESULT status = CheckEdit(transaction, KluChange_Image); FAILED(status)) return status;
  STIEImageDataBufferEx buffer;
  if (!image || !MakeBufferDescriptor(image, buffer)) return E_INVALIDARG;
  SIZE size{};
  TIEImageBufferType type{};
  int has_alpha = 0;
  if (const HRESULT status = engine_->Document_GetSize(size); FAILED(status)) return status;
  if (const HRESULT status = engine_->Document_GetType(type, has_alpha); FAILED(status)) return status;
  const bool transparent = KIMIsImageTransparent(image) != 0;
  const bool resize = size.cx != buffer.nWidth || size.cy != buffer.nHeight;
  // A new size affects the selection too, so it needs that claim as well. It is tested before the
  // update begins, while nothing has been changed.
  if (resize && !(transaction->kinds & KluChange_Selection)) return E_ACCESSDENIED;
  HRESULT status = engine_->Document_BeginUpdate();
  if (FAILED(status)) return status;
  if (resize) {
    status = engine_->Document_SetSize(SIZE{buffer.nWidth, buffer.nHeight});
    // Noted at once: the resize has happened even if a later step fails.
    if (SUCCEEDED(status)) transaction->selectionChanged = 1;
    // Forgetting the old type makes the comparison below differ for an image with a real type, so
    // that the type is set again after a resize. With keepType the type is not set at all.
    type = TIEImageBufferType_None;
  }
  if (SUCCEEDED(status) && !keepType && (type != buffer.eType || (has_alpha != 0) != transparent)) {
    status = engine_->Document_SetType(buffer.eType, transparent);
  }
  if (SUCCEEDED(status)) status = engine_->BackgroundImage_Update(&buffer);
  if (SUCCEEDED(status)) transaction->imageChanged = 1;
  if (SUCCEEDED(status) && transparent) {
    int owned = 0;
    const HIMAGE alpha = KimGetTransparencyAsAlpha(image, buffer.eType == TIEImageBufferType_BGR16, &owned);
    // The alpha may be a new image or one that belongs to the source. The reference takes it over
    // only when owned says so, and keeps it until the engine has read it.
    const KimImageRef made(owned ? alpha : 0);
    STIEImageDataBufferEx alpha_buffer;
    if (alpha && MakeBufferDescriptor(alpha, alpha_buffer)) status = engine_->BackgroundAlpha_Update(&alpha_buffer);
  }
  if (SUCCEEDED(status)) SyncSourceImage();
  engine_->Document_EndUpdate();
  return status;
}

void CKluImageDocument::SyncSourceImage() {
  SIZE size{};
  TIEImageBufferType type{};
  int has_alpha = 0;
  // Failure is silent: without an engine, or when a query fails, the page image keeps its present
  // shape.
  if (!engine_ || FAILED(engine_->Document_GetSize(size)) || FAILED(engine_->Document_GetType(type, has_alpha))) return;
  ReshapePageImage(size, type, has_alpha);
}

HRESULT CKluImageDocument::ShowImageAsFilterResult(EditTransaction* transaction, HIMAGE image, float opacity,
                                                   ETIEImageBlendMode mode) {
  if (const HRESULT status = CheckEdit(transaction, KluChange_TemporaryLayer); FAILED(status)) return status;
  STIEImageDataBufferEx buffer;
  if (!image || !MakeBufferDescriptor(image, buffer)) return E_INVALIDARG;
  int owned = 0;
  const HIMAGE alpha = KIMIsImageTransparent(image) ? KimGetTransparencyAsAlpha(image, KIMbpp(image) > 24, &owned) : 0;
  const KimImageRef made(owned ? alpha : 0);
  STIEImageDataBufferEx alpha_buffer;
  const bool with_alpha = alpha && MakeBufferDescriptor(alpha, alpha_buffer);
  HRESULT status = engine_->Document_BeginUpdate();
  if (FAILED(status)) return status;
  // The order matters: a layer cannot be created while one exists, and opacity, blend mode and
  // pixels need the new layer. These are the guarded methods, so they note the layer change
  // themselves, and the first failure skips the rest.
  status = TemporaryLayer_Discard(transaction);
  if (SUCCEEDED(status)) status = TemporaryLayer_InitAsFilterResult(transaction);
  if (SUCCEEDED(status)) status = TemporaryLayer_SetOpacity(transaction, opacity);
  if (SUCCEEDED(status)) status = TemporaryLayer_SetImageBlendMode(transaction, mode);
  if (SUCCEEDED(status)) {
    status = TemporaryLayer_UpdateImageAndAlpha(transaction, &buffer, with_alpha ? &alpha_buffer : nullptr);
  }
  engine_->Document_EndUpdate();
  return status;
}

// Puts a finished image into the document. At an equal size it goes through a temporary layer that
// is committed, which needs the image and layer claims. At another size ReplaceImage does the
// work, which needs the image and selection claims.
HRESULT CKluImageDocument::ApplyImage(EditTransaction* transaction, HIMAGE image, bool keepType) {
  if (!image || !transaction) return E_INVALIDARG;
  if (!IsOpen()) return E_UNEXPECTED;
  SIZE size{};
  if (const HRESULT status = engine_->Document_GetSize(size); FAILED(status)) return status;
  if (KIMWidth(image) != size.cx || KIMHeight(image) != size.cy) return ReplaceImage(transaction, image, keepType);
  if (!keepType) {
    TIEImageBufferType type{};
    int has_alpha = 0;
    STIEImageDataBufferEx buffer;
    if (!MakeBufferDescriptor(image, buffer)) return E_INVALIDARG;
    if (const HRESULT status = engine_->Document_GetType(type, has_alpha); FAILED(status)) return status;
    const bool transparent = KIMIsImageTransparent(image) != 0;
    // The document takes the image's type and transparency before the layer is made, so that the
    // commit lands in a document of the right type. An opaque image therefore also removes an
    // alpha the document had.
    if (type != buffer.eType || (has_alpha != 0) != transparent) {
      if (const HRESULT status = Document_ConvertToType(transaction, buffer.eType, transparent); FAILED(status)) {
        return status;
      }
    }
  }
  if (const HRESULT status = ShowImageAsFilterResult(transaction, image, 1.0f, static_cast<ETIEImageBlendMode>(0));
      FAILED(status)) {
    return status;
  }
  return CommitTemporaryLayer(transaction);
}
