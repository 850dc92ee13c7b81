// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/document_views.h"

#include "vexport/model/document.h"
#include "vexport/view/paint_server.h"

namespace vexport {

// Holds the views off while a change lasts: the constructor takes a reference to the paint server,
// if there is one, and the destructor restores the views and releases it.
view::CPaintServer* CKWDoc::ExistingPaintServer() {
  if (paint_server_ != nullptr) paint_server_->AddRef();
  return paint_server_;
}

CViewsHandsOff::CViewsHandsOff(CKWDoc* document, Repaint repaint)
    : views_(document->ExistingPaintServer()), repaint_(repaint) {
  if (views_ == nullptr) return;
  views_->DisableRedraw();
  // Marks the selection's old area; the destructor repeats this after the change for the new one.
  if (repaint_ == kSelectionArea) views_->InvalidateSelection();
  views_->HandsOffDB(nullptr, 0);
}

CViewsHandsOff::~CViewsHandsOff() {
  if (views_ == nullptr) return;
  if (repaint_ == kLayerLists) views_->RebuildViews();
  views_->RestoreDB(nullptr);
  if (repaint_ == kSelectionArea) views_->InvalidateSelection();
  views_->EnableRedraw();
  views_->Release();
}

}  // namespace vexport
