// SPDX-License-Identifier: GPL-3.0-or-later
// `CKvdObjectEnum`, a walk over the objects of one layer of one page. While it lives the views
// stay off the document (the view commands 8 at its making and 9 at its end).
#pragma once

#include "kba/node_server.h"
#include "kba/orv_document.h"
#include "kba/orv_unknown.h"

class COrvDocument;

class CKvdObjectEnum final : public COrvUnknown<IOrvObjectEnum, IID_IOrvObjectEnum> {
 public:
  // The document must outlive the walk.
  CKvdObjectEnum(COrvDocument* document, CStdNode* page, CStdNode* layer);
  ~CKvdObjectEnum() override;

  HRESULT Next(tagOBJECTDATA* out) override;

 private:
  COrvDocument* const document_;  // not counted
  CStdServer* list_;
  CStdNode* layer_;
  CStdNode* page_;
  CStdNode* current_;
};
