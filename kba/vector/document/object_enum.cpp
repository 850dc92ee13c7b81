// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/document/object_enum.h"

#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"

// Walks a layer's objects from the first node, taken here, until the list gives null. Next fills
// the record from the current node before stepping on; after the end it keeps answering S_FALSE
// with a cleared record.
CKvdObjectEnum::CKvdObjectEnum(COrvDocument* document, CStdNode* page, CStdNode* layer)
    : document_(document),
      list_(static_cast<CKWLayer*>(layer->Data())->Objects()),
      layer_(layer),
      page_(page),
      current_(list_->GetFirst()) {
  document_->BeginViewChange();
}

CKvdObjectEnum::~CKvdObjectEnum() { document_->EndViewChange(); }

HRESULT CKvdObjectEnum::Next(tagOBJECTDATA* out) {
  const bool ended = current_ == nullptr;
  if (out) {
    *out = ended ? tagOBJECTDATA{} : tagOBJECTDATA{layer_, page_, current_, CKWDoc::HolderOf(current_)};
  }
  if (ended) return S_FALSE;
  current_ = list_->GetNext(current_);
  return S_OK;
}
