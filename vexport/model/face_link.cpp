// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/face_link.h"

#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"

namespace vexport {

// Looks the document up through the owner's storage and caches it, trying again on later calls
// while none is found.
CKWDoc* CFaceLink::Document() {
  if (document_ == nullptr && owner_ != nullptr && owner_->Storage() != nullptr)
    document_ = owner_->Storage()->GetDocument();
  return document_;
}

}  // namespace vexport
