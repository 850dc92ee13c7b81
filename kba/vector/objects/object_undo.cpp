// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/object_undo.h"

#include <atomic>

namespace {

// Passes undo requests on to a table of function pointers installed at run time and held in one
// atomic pointer. Calls that use the table load the pointer into a local and test that copy, so a
// replacement in between cannot turn it null. The table is not copied and must outlive its use.
std::atomic<const ObjectUndoMakers*> g_makers{nullptr};

}  // namespace

void SetObjectUndoMakers(const ObjectUndoMakers* makers) { g_makers.store(makers); }

HRESULT ObjectUndoData(IUnknown* document, const tagOBJECTDATA* object, int no_styles) {
  const ObjectUndoMakers* makers = g_makers.load();
  return makers && makers->data ? makers->data(document, object, no_styles) : S_FALSE;
}

HRESULT ObjectUndoFourPoint(IUnknown* document, const tagOBJECTDATA* object, const POINT* frame) {
  const ObjectUndoMakers* makers = g_makers.load();
  return makers && makers->four_point ? makers->four_point(document, object, frame) : S_FALSE;
}

ObjectUndoStep::ObjectUndoStep(IUnknown* document, uint32_t name) : document_(document) {
  const ObjectUndoMakers* makers = g_makers.load();
  // Requires stop before it tries start, since a step opened without it could not be closed.
  open_ = makers && makers->start && makers->stop && makers->start(document_, name) == S_OK;
}

ObjectUndoStep::~ObjectUndoStep() {
  const ObjectUndoMakers* makers = g_makers.load();
  if (open_ && makers) makers->stop(document_);
}

ObjectUndoSuspended::ObjectUndoSuspended(IUnknown* document) : document_(document) {
  const ObjectUndoMakers* makers = g_makers.load();
  if (makers && makers->disable) makers->disable(document_);
}

ObjectUndoSuspended::~ObjectUndoSuspended() {
  const ObjectUndoMakers* makers = g_makers.load();
  if (makers && makers->enable) makers->enable(document_);
}
