// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/document.h"

#include "vexport/model/bitmap_manager.h"

namespace vexport {

CKWDoc::~CKWDoc() { SetBitmapManager(nullptr); }

CBitmapManager* CKWDoc::GetBitmapManager() {
  if (bitmaps_ != nullptr) bitmaps_->AddRef();
  return bitmaps_;
}

void CKWDoc::SetBitmapManager(CBitmapManager* store) {
  if (store != nullptr) store->AddRef();
  if (bitmaps_ != nullptr) bitmaps_->Release();
  bitmaps_ = store;
}

}  // namespace vexport
