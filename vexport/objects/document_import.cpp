// SPDX-License-Identifier: GPL-3.0-or-later
// A stored document read into a document object of its own and merged into a page of this one.
#include "vexport/model/document.h"
#include "vexport/model/document_views.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"

namespace vexport {

int32_t CDoc_IUnknown::ImportDocumentFromStorage(IStorage* storage, const tagORVPOSITION* target, int32_t into_layer,
                                                 const POINT* point, const void*) {
  if (storage == nullptr || storage_ == nullptr || storage_->GetDocument() == nullptr || target == nullptr ||
      target->page == nullptr)
    return 0;
  CKWDoc* document = storage_->GetDocument();
  auto* loaded = new (std::nothrow) CDoc_IUnknown(nullptr);
  if (loaded == nullptr) return 0;
  loaded->AddRef();
  int32_t merged = 0;
  if (loaded->storage_ != nullptr && loaded->storage_->Load(storage) == S_OK) {
    // The views let go while the objects come in and repaint them where they land.
    const CViewsHandsOff views(document, CViewsHandsOff::kSelectionArea);
    loaded->storage_->GetDocument()->MergeDocument(document, target->page, nullptr, into_layer, target->layer);
    if (point != nullptr && document->GetSelectionCount(target->page) != 0) {
      const tagBOUNDRECT& geometry = document->Selection().geometry;
      document->MoveSelection(POINT{point->x - geometry.left, point->y - geometry.top}, 0, 0);
    }
    merged = 1;
  }
  loaded->Release();
  return merged;
}

}  // namespace vexport
