// SPDX-License-Identifier: GPL-3.0-or-later
// One part of a page document (its selection, virtual layers, styles, ...) held for a call.
#pragma once

#include "kba/orv_document.h"
#include "kba/orv_unknown.h"

// The part `get` hands out, holding its reference; empty when the document has none.
template <typename Interface>
COrvSmartPtr<Interface> KvdDocumentPart(HRESULT (IOrvDocument::*get)(Interface**), IOrvDocument& document) {
  Interface* part = nullptr;
  (document.*get)(&part);
  COrvSmartPtr<Interface> held;
  held.Attach(part);
  return held;
}
