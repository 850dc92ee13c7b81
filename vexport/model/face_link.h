// SPDX-License-Identifier: GPL-3.0-or-later
// What every face embedded in the document object holds: the object its IUnknown calls go to,
// the document object, and the document, fetched from the storage face on first use and kept
// without a reference (the storage face owns it and outlives the faces).
#pragma once

#include "platform/com/unknown.h"

namespace vexport {

class CDoc_IUnknown;
class CKWDoc;

class CFaceLink {
 public:
  CFaceLink(IUnknown* outer, CDoc_IUnknown* owner) : outer_(outer), owner_(owner) {}

  HRESULT QueryInterface(REFIID iid, void** object) { return outer_->QueryInterface(iid, object); }
  ULONG AddRef() { return outer_->AddRef(); }
  ULONG Release() { return outer_->Release(); }
  CDoc_IUnknown* Owner() const { return owner_; }
  // Null while the storage face holds no document.
  CKWDoc* Document();

 private:
  IUnknown* outer_;
  CDoc_IUnknown* owner_;
  CKWDoc* document_ = nullptr;
};

}  // namespace vexport
