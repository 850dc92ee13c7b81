// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/document_notify.h"

#include <new>

#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/objects/document_identity.h"

namespace vexport {

// Ties a document to the layer and page events of its owner. AttachToOwner creates and registers
// the two listeners, DetachFromOwner removes and releases them, and in between a deletion reported
// by the owner clears the document's undo and redo lists.
void CDocLayerNotify::OnLayerDeleting(const char* name) {
  CLayerNotify::OnLayerDeleting(name);
  document_->ClearUndo();
  document_->ClearRedo();
}

void CDocPageNotify::OnPageDeleting(CNode* page) {
  CPageNotify::OnPageDeleting(page);
  document_->ClearUndo();
  document_->ClearRedo();
}

void CKWDoc::SetParent(CObjBase* parent) {
  // A CDocOwnerLink only carries the owner: the owner is taken out of it and the base parent is
  // set to null, so the link itself never becomes the parent.
  if (auto* link = dynamic_cast<CDocOwnerLink*>(parent)) {
    SetOwner(link->Owner());
    CObjBase::SetParent(nullptr);
    return;
  }
  CObjBase::SetParent(parent);
}

int32_t CKWDoc::AttachToOwner() {
  if (owner_ == nullptr) return 1;
  // Attaching again first drops the earlier listeners, so the owner doesn't notify two sets.
  DetachFromOwner();
  layer_listener_ = new (std::nothrow) CDocLayerNotify(this);
  page_listener_ = new (std::nothrow) CDocPageNotify(this);
  if (layer_listener_ != nullptr) owner_->AddLayerNotify(layer_listener_);
  if (page_listener_ != nullptr) owner_->AddPageNotify(page_listener_);
  // A default style is made only for an empty style manager; an id of 0 means there is none to
  // set.
  if (text_styles_ != nullptr && text_styles_->GetCount() == 0) {
    if (const uint32_t first = CreateDefaultTextStyle(); first != 0) SetTextStyles(first, {first});
  }
  SetDisplayMode(3);
  return 1;
}

void CKWDoc::SetDisplayMode(int32_t mode) {
  // The views take the mode's flags from the view server once the document has views.
  display_mode_ = mode;
}

void CKWDoc::DetachFromOwner() {
  if (owner_ != nullptr) {
    if (layer_listener_ != nullptr) owner_->RemoveLayerNotify(layer_listener_);
    if (page_listener_ != nullptr) owner_->RemovePageNotify(page_listener_);
  }
  // The listeners are released only after the owner has been told to remove them, so it isn't left
  // calling released objects.
  objRelease(layer_listener_);
  objRelease(page_listener_);
  layer_listener_ = nullptr;
  page_listener_ = nullptr;
}

}  // namespace vexport
