// SPDX-License-Identifier: GPL-3.0-or-later
// What the view gives tools over the document's pixels and selection: the selection's outline
// on a tool's context, whether a point is selected, a blank mask of the document's size to draw
// a selection into, and a region copied out in 24 bits.
#include <algorithm>

#include "kba/image_scaling.h"
#include "kba/kim.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/selection_outline.h"

HRESULT CKluEditorView::DrawOutline(IrDrawContext* context, bool animate) {
  const RECT image = GetImageRectInclusive(DocumentSize(), nullptr);
  return DrawSelectionOutline(outlineMask_, document_->Engine(), context, InclusiveRect(ClientRect()), image,
                              EffectiveZoom(), animate);
}

bool CKluEditorView::DrawSelectionOutlineOn(IrDrawContext* context) {
  if (context == nullptr || !document_->IsOpen() || !outlineToggle_) return false;
  if (!IsSelectionNonEmpty(document_->Engine())) return false;
  return DrawOutline(context, false) == S_OK;
}

bool CKluEditorView::SelectionHitTest(POINT point) {
  return document_->IsOpen() && IsPointSelected(document_->Engine(), point);
}

HIMAGE CKluEditorView::MakeBlankMask() {
  SIZE size{};
  if (!document_->IsOpen() || FAILED(document_->GetSize(size))) return 0;
  return KIMCreateGrayScaleImage(size.cx, size.cy);
}

HIMAGE CKluEditorView::CopyRegionAsRgb(RECT& rect, int* left, int* top, int* copied) {
  SIZE size{};
  if (!document_->IsOpen() || FAILED(document_->GetSize(size))) return 0;
  rect.left = std::max<LONG>(rect.left, 0);
  rect.top = std::max<LONG>(rect.top, 0);
  rect.right = std::min<LONG>(rect.right, size.cx - 1);
  rect.bottom = std::min<LONG>(rect.bottom, size.cy - 1);
  if (rect.left >= rect.right || rect.top >= rect.bottom || rect.right < 0 || rect.bottom < 0) return 0;
  if (left != nullptr) *left = rect.left;
  if (top != nullptr) *top = rect.top;
  if (copied != nullptr) *copied = 1;
  HIMAGE region = 0;
  if (FAILED(document_->CopyOutRegion(&region, rect, 0))) return 0;
  const BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(region);
  if (header != nullptr && header->biBitCount == 24) return region;
  const HIMAGE rgb = KimMakeTrueColor(region, -1);
  KIMDeleteImage(region);
  return rgb;
}
