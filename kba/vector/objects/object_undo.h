// SPDX-License-Identifier: GPL-3.0-or-later
// The undo records the drawing objects make before they change: a data record (the object's
// packed record, so that undo reloads it) and a four-point record (the old frame). The
// document's undo history installs its record makers here; without an installed history no
// record is made and the calls answer S_FALSE, as the makers answer while nothing is tracked.
#pragma once

#include <cstdint>

#include "kba/orv_object.h"
#include "platform/com/hresult.h"

struct ObjectUndoMakers {
  HRESULT (*data)(IUnknown* document, const tagOBJECTDATA* object, int no_styles);
  HRESULT (*four_point)(IUnknown* document, const tagOBJECTDATA* object, const POINT* frame);
  // Suspends and resumes recording for the document (nesting as the history counts them).
  void (*disable)(IUnknown* document);
  void (*enable)(IUnknown* document);
  // Opens a step named by a string id of the engine (nesting into an open one): S_OK when it
  // opened one, which `stop` closes.
  HRESULT (*start)(IUnknown* document, uint32_t name);
  void (*stop)(IUnknown* document);
};

// Null takes the makers out again.
void SetObjectUndoMakers(const ObjectUndoMakers* makers);

HRESULT ObjectUndoData(IUnknown* document, const tagOBJECTDATA* object, int no_styles);
HRESULT ObjectUndoFourPoint(IUnknown* document, const tagOBJECTDATA* object, const POINT* frame);

// One named undo step for a scope.
class ObjectUndoStep {
 public:
  ObjectUndoStep(IUnknown* document, uint32_t name);
  ~ObjectUndoStep();
  ObjectUndoStep(const ObjectUndoStep&) = delete;
  ObjectUndoStep& operator=(const ObjectUndoStep&) = delete;

 private:
  IUnknown* document_;
  bool open_ = false;
};

// Recording suspended for one scope.
class ObjectUndoSuspended {
 public:
  explicit ObjectUndoSuspended(IUnknown* document);
  ~ObjectUndoSuspended();
  ObjectUndoSuspended(const ObjectUndoSuspended&) = delete;
  ObjectUndoSuspended& operator=(const ObjectUndoSuspended&) = delete;

 private:
  IUnknown* document_;
};
